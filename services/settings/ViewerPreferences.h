// The process-wide viewer preferences, bound to the application's settings key under
// HKEY_CURRENT_USER and to a skin's INI file. Fields are read directly from the record.
#pragma once

#include "platform/mfc/base/CString.h"
#include "services/settings/ViewerPreferenceRules.h"

class CIniFile;

extern kv::settings::ViewerPreferenceRecord g_viewerPreferences;
// The settings key below HKEY_CURRENT_USER (set by the application shell at start-up).
extern CString g_strViewerSettingsKey;
// Filled by every load; its major version drives the full-screen scroller rule.
extern OSVERSIONINFOW g_osVersionInfo;
// The engine's anti-aliasing setting, installed by the application once the engine
// settings exist; while they are null the "Antialias" value is not applied.
extern bool (*g_pfnGetEngineAntialias)();
extern void (*g_pfnSetEngineAntialias)(const char* yesOrNo);

void LoadViewerPreferences();
// Applies the "Preferences" section of the skin INI file at that path; nothing when the
// file does not exist.
void ApplyIniPreferences(LPCWSTR skinIniPath);
void ApplyIniPreferences(const CIniFile& ini);
void SaveViewerPreferences();
