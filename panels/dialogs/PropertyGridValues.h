// The makers with which the viewer's property dialogs build their grids: categories and text
// values named and described by string-table ids (a missing string is empty text).
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/base/CString.h"

class CSolPropertyCategory;
class CSolPropertyValue;

// The string-table text of id; empty when id is 0 or the string is missing.
CString LoadPropertyString(UINT id);
// A new category named by nameId, described by descriptionId (none for 0).
CSolPropertyCategory* MakePropertyCategory(UINT nameId, UINT descriptionId);
// A new text value holding text; read-only adds the cell style bits 0x20000001.
CSolPropertyValue* MakeTextProperty(UINT nameId, UINT descriptionId, LPCWSTR text, BOOL readOnly);

class CSolPropertyStore;
class CSolGridCellColor;

// A value's path: the category's name, and "\" with the sub-category's when subCategoryId is
// not 0.
CString BuildPropertyPath(UINT categoryId, UINT subCategoryId);
// The value named exactly valueName under path (each part a category of exactly that name,
// from the store down); null when any part is missing.
CSolPropertyValue* FindPropertyByPath(LPCWSTR path, LPCWSTR valueName, CSolPropertyStore* store);

// Value makers; read-only adds the cell style bit 0x20000000.
CSolPropertyValue* MakeBoolProperty(UINT nameId, UINT descriptionId, BOOL value, BOOL readOnly);
CSolPropertyValue* MakeIntProperty(UINT nameId, UINT descriptionId, int value, BOOL readOnly);
CSolPropertyValue* MakeColorProperty(UINT nameId, UINT descriptionId, COLORREF color, BOOL readOnly);
// The texts as entries; the entry at selected is chosen when it lies within them.
CSolPropertyValue* MakeListProperty(UINT nameId, UINT descriptionId, const std::vector<CString>& texts,
                                    int selected);

// Readers of the value named by nameId under path: 0 when it is not found.
BOOL ReadBoolProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId);
int ReadIntProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId);
COLORREF ReadColorProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId);
// The selected entry's index, -1 when none is selected.
int ReadListProperty(LPCWSTR path, CSolPropertyStore* store, UINT nameId);
// The colour cell's colour as a COLORREF, the system colour it names resolved.
COLORREF GridColorToColorref(const CSolGridCellColor* cell);
