// Single values of the settings key (HKEY_CURRENT_USER\ + gSettingsKey) and the application
// settings read at start-up. Every function opens the key (creating it when missing) and
// closes it again; write failures are not reported.
#pragma once

#include "platform/mfc/base/CString.h"

// True when the value exists; only a REG_DWORD changes value.
bool ReadRegistryDWord(LPCWSTR name, DWORD& value);
// True when the value exists; its text cut to fit max characters with the terminator.
bool ReadRegistryString(LPCWSTR name, LPWSTR buffer, int max);
bool WriteRegistryDWord(LPCWSTR name, DWORD value);
// The REG_SZ "Lang": the text, or the string-table entry of a resource identifier.
bool WriteLanguageSetting(LPCWSTR text);
bool WriteLanguageSetting(UINT stringId);
int GetRegistryBool(LPCWSTR name, int defaultValue);
int GetRegistryInt(LPCWSTR name, int defaultValue);
COLORREF ReadBackgroundColor(COLORREF color);
void WriteColorSetting(LPCWSTR prefix, COLORREF color);
// The application settings into their process-wide values, with the lower bounds applied.
void LoadAppSettings();
