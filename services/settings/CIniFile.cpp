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
