// The makers with which the viewer's property dialogs build their grids: categories and text
// values named and described by string-table ids (a missing string is empty text).
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

class CSolPropertyCategory;
class CSolPropertyValue;

// The string-table text of id; empty when id is 0 or the string is missing.
CString LoadPropertyString(UINT id);
// A new category named by nameId, described by descriptionId (none for 0).
CSolPropertyCategory* MakePropertyCategory(UINT nameId, UINT descriptionId);
// A new text value holding text; read-only adds the cell style bits 0x20000001.
CSolPropertyValue* MakeTextProperty(UINT nameId, UINT descriptionId, LPCWSTR text, BOOL readOnly);
