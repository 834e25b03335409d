/*
 * Connects the preference rules to the registry, a skin's INI file, the screen and the engine.
 * Each public function builds short-lived adapters around a store and passes them with the shared
 * global record to the matching rule function. The engine is reached through two function pointers
 * that stay null until installed.
 */
#include "services/settings/ViewerPreferences.h"

#include "platform/os/OsVersion.h"
#include "services/settings/CIniFile.h"
#include "services/settings/CRegistryKey.h"

kv::settings::ViewerPreferenceRecord g_viewerPreferences;
// Start-up replaces it with the profile's key; anything read before that reads this one.
CString g_strViewerSettingsKey = L"SOFTWARE\\BRENNIX\\TavroReader3.0\\Settings";
OSVERSIONINFOW g_osVersionInfo;
bool (*g_pfnGetEngineAntialias)() = nullptr;
void (*g_pfnSetEngineAntialias)(const char* yesOrNo) = nullptr;

namespace {

// One adapter serves both directions, as source for the load and sink for the save. It only refers
// to the key, which must outlive it.
class RegistrySource : public kv::settings::PreferenceValueSource, public kv::settings::PreferenceValueSink
{
public:
    explicit RegistrySource(CRegistryKey& key) : m_key(key) {}
    bool hasValue(const wchar_t* name) const override { return m_key.HasValue(name); }
    bool readDWord(const wchar_t* name, uint32_t& value) const override
    {
        DWORD v = 0;
        DWORD type = 0;
        DWORD size = 0;
        // GetDWord returns nothing, so the presence and type are checked here first. On false the
        // caller's value stays untouched, which the load needs to fall back on the current
        // setting.
        if (!m_key.m_hKey ||
            ::RegQueryValueExW(m_key.m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return false;
        m_key.GetDWord(name, v);
        value = v;
        return true;
    }
    bool readString(const wchar_t* name, std::wstring& text) const override
    {
        CString value;
        m_key.QueryString(name, value);
        // QueryString leaves the text empty for a missing value or another type, so empty means
        // not found.
        if (value.IsEmpty())
            return false;
        text.assign(value, value.GetLength());
        return true;
    }
    void writeDWord(const wchar_t* name, uint32_t value) override
    {
        // Without an open key the write is dropped silently.
        if (m_key.m_hKey)
            ::RegSetValueExW(m_key.m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof(value));
    }

private:
    CRegistryKey& m_key;
};

class Environment : public kv::settings::PreferenceEnvironment
{
public:
    int osMajorVersion() const override { return static_cast<int>(g_osVersionInfo.dwMajorVersion); }
    int screenDpiX() const override
    {
        HDC dc = ::GetDC(nullptr);
        // Falls back to 96 when no screen device context is available.
        const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
        if (dc)
            ::ReleaseDC(nullptr, dc);
        return dpi;
    }
    // Both pointers must be set, since the two calls below use them without a check of their own.
    bool hasAntialias() const override { return g_pfnGetEngineAntialias && g_pfnSetEngineAntialias; }
    bool antialias() const override { return g_pfnGetEngineAntialias(); }
    void setAntialias(const char* yesOrNo) override { g_pfnSetEngineAntialias(yesOrNo); }
};

class IniSource : public kv::settings::PreferenceIniSource
{
public:
    // The section is asked once which of the many preference keys it holds (a skin names few).
    explicit IniSource(const CIniFile& ini) : m_section(ini, L"Preferences") {}
    int getInt(const wchar_t* key, int defaultValue) const override
    {
        return m_section.GetInt(key, defaultValue);
    }
    std::wstring getString(const wchar_t* key) const override
    {
        const CString text = m_section.GetString(key, L"");
        return std::wstring(text, text.GetLength());
    }

private:
    CIniSection m_section;
};

}  // namespace

// The record is not reset first, so most preferences absent from the key keep their present value.
void LoadViewerPreferences()
{
    // Must come before the rules run: a major version still at zero is below 5 and would turn the
    // full-screen scroller off.
    osVersionRecord(&g_osVersionInfo);
    // Opened for read and write (3), which creates the key if it is missing. If that fails, every
    // value looks absent and the load still runs.
    CRegistryKey key(HKEY_CURRENT_USER, g_strViewerSettingsKey, 3);
    RegistrySource source(key);
    Environment env;
    kv::settings::loadViewerPreferences(g_viewerPreferences, source, env);
}

void ApplyIniPreferences(const CIniFile& ini)
{
    // The temporary adapter lives until the call returns, which is as long as the rules use it.
    kv::settings::applyIniPreferences(g_viewerPreferences, IniSource(ini));
}

void ApplyIniPreferences(LPCWSTR skinIniPath)
{
    // A null or empty path or a missing file leaves the record as it is.
    if (!skinIniPath || !*skinIniPath || ::GetFileAttributesW(skinIniPath) == INVALID_FILE_ATTRIBUTES)
        return;
    const CIniFile ini(skinIniPath);
    ApplyIniPreferences(ini);
}

void SaveViewerPreferences()
{
    CRegistryKey key(HKEY_CURRENT_USER, g_strViewerSettingsKey, 3);
    RegistrySource sink(key);
    kv::settings::saveViewerPreferences(g_viewerPreferences, sink);
}
