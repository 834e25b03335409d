/*
 * Reads INI values either one at a time or through a section object that first learns which keys
 * exist. The section object lists its key names once, in its constructor, then answers absent keys
 * itself and passes the others to the file object. It holds that file object by reference, so the
 * file object must outlive it. After a successful listing, keys added to the file later still give
 * the default.
 */
#include "services/settings/CIniFile.h"

#include "services/settings/SettingsRules.h"

#include <vector>

namespace {
constexpr DWORD kValueChars = 4096;
}

CIniFile::CIniFile(LPCWSTR path) : m_path(path ? path : L"") {}

CIniFile::~CIniFile()
{
    m_path.Empty();
}

CString CIniFile::GetString(LPCWSTR section, LPCWSTR key, LPCWSTR lpszDefault) const
{
    std::vector<wchar_t> buffer(kValueChars, L'\0');
    const DWORD n = ::GetPrivateProfileStringW(section, key, lpszDefault ? lpszDefault : L"", buffer.data(),
                                               kValueChars, m_path);
    return CString(buffer.data(), static_cast<int>(n < kValueChars ? n : kValueChars - 1));
}

int CIniFile::GetInt(LPCWSTR section, LPCWSTR key, int nDefault) const
{
    const CString text = GetString(section, key, L"");
    if (text.IsEmpty())
        return nDefault;
    return kv::settings::readDecimalInt(std::wstring_view(text, text.GetLength()));
}

namespace {

// Key names are plain ASCII here; ASCII letters compared without case.
bool SameAsciiKey(const CString& name, LPCWSTR key)
{
    int i = 0;
    for (; key[i]; ++i) {
        if (i >= name.GetLength())
            return false;
        wchar_t a = name[i], b = key[i];
        if (a >= L'A' && a <= L'Z')
            a = static_cast<wchar_t>(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z')
            b = static_cast<wchar_t>(b - L'A' + L'a');
        if (a != b)
            return false;
    }
    // The key has ended, so the name must end here too: key "Vol" against name "Volume" stops with
    // i at 3, not 6, and does not match.
    return i == name.GetLength();
}

}  // namespace

CIniSection::CIniSection(const CIniFile& ini, LPCWSTR section)
    : m_ini(ini), m_section(section ? section : L"")
{
    // The names come as a list of NUL-ended strings; a list that fills the buffer may be cut.
    constexpr DWORD kListChars = 32768;
    std::vector<wchar_t> list(kListChars, L'\0');
    const DWORD n =
        ::GetPrivateProfileStringW(m_section, nullptr, L"", list.data(), kListChars, ini.GetPath());
    if (n >= kListChars - 2)
        return;
    // For the names A and Bc, n is 5, counting the NUL after each, and at goes 0, 2, 5.
    for (DWORD at = 0; at < n;) {
        const DWORD length = static_cast<DWORD>(wcsnlen(list.data() + at, n - at));
        const CString name(list.data() + at, static_cast<int>(length));
        for (int i = 0; i < name.GetLength(); ++i)
            if (name[i] > 0x7F)
                return;
        m_keys.push_back(name);
        at += length + 1;
    }
    // Set only once every name has passed. The early returns leave it false, so MayHold ignores a
    // partly filled m_keys. A missing section gives n = 0 and arrives here with no keys, so every
    // key gets its default.
    m_listed = true;
}

bool CIniSection::MayHold(LPCWSTR key) const
{
    if (!m_listed)
        return true;
    for (const CString& name : m_keys)
        if (SameAsciiKey(name, key))
            return true;
    return false;
}

int CIniSection::GetInt(LPCWSTR key, int nDefault) const
{
    return MayHold(key) ? m_ini.GetInt(m_section, key, nDefault) : nDefault;
}

CString CIniSection::GetString(LPCWSTR key, LPCWSTR lpszDefault) const
{
    return MayHold(key) ? m_ini.GetString(m_section, key, lpszDefault)
                        : CString(lpszDefault ? lpszDefault : L"");
}
