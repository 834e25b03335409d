// The book's values under the viewer's settings key (HKEY_CURRENT_USER).
#pragma once

#include "platform/mfc/base/Afx.h"

// True and the value when the key holds a 4-byte DWORD under the name; else value unchanged.
bool ReadSettingsDWord(LPCWSTR name, DWORD* value);
void WriteSettingsDWord(LPCWSTR name, DWORD value);
