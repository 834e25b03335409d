/*
 * Reads and writes single DWORD values under the viewer's settings key of the current user; each
 * call opens the key itself, so callers need no set-up or order.
 */
#include "book/BookRegistry.h"

#include "services/settings/CRegistryKey.h"
#include "services/settings/SettingsRules.h"
#include "services/settings/ViewerPreferences.h"

bool ReadSettingsDWord(LPCWSTR name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, g_strViewerSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD read = 0;
  DWORD size = sizeof(read);
  // A value longer than four bytes makes this call fail; a shorter one, or one of another type, is
  // caught by the check below.
  const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(read)) return false;
  *value = read;
  return true;
}

void WriteSettingsDWord(LPCWSTR name, DWORD value) {
  CRegistryKey key(HKEY_CURRENT_USER, g_strViewerSettingsKey,
                   kv::settings::kRegistryRead | kv::settings::kRegistryWrite);
  // Without the key the value is dropped silently.
  if (!key.m_hKey) return;
  RegSetValueExW(key.m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}
