/*
 * Reads and writes single registry values and fills the process-wide settings from them at
 * start-up. The key path comes from gSettingsKey on each call, so that variable must be set before
 * the first read or write. LoadAppSettings drives the typed readers through a table and then
 * replaces unusable numbers. The variables' own contents serve as defaults, so a missing value
 * leaves its setting as it was.
 */
#include "shell/AppSettings.h"

#include "platform/os/OsVersion.h"
#include "shell/AppGlobals.h"
#include "shell/EngineSetup.h"
#include "services/settings/CRegistryKey.h"

namespace {

// Read and write: the key is created when it is missing.
constexpr DWORD kReadWrite = 3;

}  // namespace

bool ReadRegistryDWord(LPCWSTR name, DWORD& value) {
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  if (!key.HasValue(name)) return false;
  key.GetDWord(name, value);
  return true;
}

bool ReadRegistryString(LPCWSTR name, LPWSTR buffer, int max) {
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  if (!key.HasValue(name) || max <= 0) return false;
  const CString text = key.GetString(name);
  // One character is reserved for the terminator: with max 4, "abcdef" is stored as "abc". When
  // the function returns false, the buffer is left untouched.
  const int n = text.GetLength() < max - 1 ? text.GetLength() : max - 1;
  wmemcpy(buffer, text.GetString(), n);
  buffer[n] = L'\0';
  return true;
}

bool WriteRegistryDWord(LPCWSTR name, DWORD value) {
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  if (key.m_hKey)
    ::RegSetValueExW(key.m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  return true;
}

bool WriteLanguageSetting(LPCWSTR text) {
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  // A null text is stored as an empty string, which chooseLanguage treats as no language chosen.
  key.SetString(L"Lang", text ? text : L"");
  return true;
}

bool WriteLanguageSetting(UINT stringId) { return WriteLanguageSetting(LoadResString(stringId).GetString()); }

int GetRegistryBool(LPCWSTR name, int defaultValue) {
  DWORD value = 0;
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  DWORD type = 0;
  // The type is queried first so that a missing value or one of another type gives the default
  // unchanged. A REG_DWORD is reduced to 0 or 1.
  if (!key.m_hKey ||
      ::RegQueryValueExW(key.m_hKey, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return defaultValue;
  key.GetDWord(name, value);
  return value != 0;
}

int GetRegistryInt(LPCWSTR name, int defaultValue) {
  // The default is loaded beforehand because GetDWord leaves the variable alone unless it finds a
  // REG_DWORD. Values from 0x80000000 up come back negative.
  DWORD value = static_cast<DWORD>(defaultValue);
  CRegistryKey key(HKEY_CURRENT_USER, gSettingsKey, kReadWrite);
  key.GetDWord(name, value);
  return static_cast<int>(value);
}

COLORREF ReadBackgroundColor(COLORREF color) {
  // A component outside 0-255 keeps the current one rather than wrapping into another colour.
  auto component = [](LPCWSTR name, int current) {
    const int value = GetRegistryInt(name, current);
    return value >= 0 && value <= 255 ? value : current;
  };
  return RGB(component(L"BKColorR", GetRValue(color)), component(L"BKColorG", GetGValue(color)),
             component(L"BKColorB", GetBValue(color)));
}

// Stores one DWORD for each component: the prefix "BKColor" gives BKColorR, BKColorG and BKColorB,
// the names ReadBackgroundColor reads.
void WriteColorSetting(LPCWSTR prefix, COLORREF color) {
  const BYTE parts[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  const wchar_t* suffixes[3] = {L"R", L"G", L"B"};
  for (int i = 0; i < 3; ++i) {
    CString name(prefix);
    name += suffixes[i];
    WriteRegistryDWord(name, parts[i]);
  }
}

void LoadAppSettings() {
  osVersionRecord(&gOsVersion);
  gBackgroundColor = ReadBackgroundColor(gBackgroundColor);

  static const struct {
    const wchar_t* name;
    int* value;
    bool boolean;
  } kValues[] = {
      {L"FullScreenToolBar", &gFullScreenToolBar, true},
      {L"FullScreenScroller", &gFullScreenScroller, true},
      {L"ShowSplash", &gShowSplash, true},
      {L"ScrollSize", &gScrollSize, false},
      {L"ScrollDelay", &gScrollDelay, false},
      {L"PageTurnByScroller", &gPageTurnByScroller, true},
      {L"SlideShowInterval", &gSlideShowInterval, false},
      {L"SlideShowRepeat", &gSlideShowRepeat, true},
      {L"ApplySkin", &gApplySkin, true},
      {L"AutoSaveBookmark", &gAutoSaveBookmark, true},
      {L"AutoSaveAnnotation", &gAutoSaveAnnotation, true},
      {L"InitialFitSingle", &gInitialFitSingle, false},
      {L"InitialFitDouble", &gInitialFitDouble, false},
  };
  // The current content of each variable is its default, so this must run before the bounds below
  // are applied.
  for (const auto& v : kValues)
    *v.value = v.boolean ? GetRegistryBool(v.name, *v.value) != 0 : GetRegistryInt(v.name, *v.value);
  // Zero and negative values are replaced, not clamped to 1. A stored ScrollSize of 0 becomes 10,
  // while a missing one keeps the initial 20.
  if (gScrollSize <= 0) gScrollSize = 10;
  if (gScrollDelay <= 0) gScrollDelay = 100;
  if (gSlideShowInterval <= 0) gSlideShowInterval = 5000;
}
