/*
 * Wraps the Win32 registry calls around one handle that can be moved between keys. Opening and
 * moving all end in OpenCurrent, which opens the current path under the stored root with the
 * stored flags; the moves first close the old handle, since OpenCurrent overwrites it. A failed
 * open clears root, paths and flags together, and the later calls test the root or the handle and
 * return early. The readers ask for type and size before data and write to the caller's variable
 * only on success, so a default placed there beforehand survives.
 */
#include "services/settings/CRegistryKey.h"

#include "services/settings/SettingsRules.h"

#include <string>
#include <vector>

CRegistryKey::CRegistryKey(HKEY root, LPCWSTR path, DWORD flags)
{
    Open(root, path, flags);
}

CRegistryKey::~CRegistryKey()
{
    Close();
}

void CRegistryKey::Close()
{
    if (m_hKey) {
        ::RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

void CRegistryKey::OpenCurrent()
{
    HKEY hKey = nullptr;
    const REGSAM access = kv::settings::registryAccessMask(m_flags);
    // Creates the key when it is missing, so moving to a mistyped name adds a key instead of
    // failing.
    LONG rc = ::RegCreateKeyExW(m_hRoot, m_currentPath, 0, nullptr, 0, access, nullptr, &hKey, nullptr);
    if (rc != ERROR_SUCCESS) {
        // A null root is what makes Reopen, OpenSubKey and OpenParent return early after a
        // failure.
        m_hRoot = nullptr;
        m_basePath.Empty();
        m_currentPath.Empty();
        m_hKey = nullptr;
        m_flags = 0;
        return;
    }
    m_hKey = hKey;
}

void CRegistryKey::Open(HKEY root, LPCWSTR path, DWORD flags)
{
    Close();
    m_hRoot = root;
    m_basePath = path ? path : L"";
    m_currentPath = m_basePath;
    m_flags = flags;
    OpenCurrent();
}

void CRegistryKey::SetPath(LPCWSTR path)
{
    Open(HKEY_CLASSES_ROOT, path, m_flags);
}

void CRegistryKey::Reopen()
{
    if (!m_hRoot)
        return;  // a failed open left nothing to reopen
    Close();
    m_currentPath = m_basePath;
    m_flags = kv::settings::kRegistryRead | kv::settings::kRegistryWrite;
    OpenCurrent();
}

void CRegistryKey::OpenSubKey(LPCWSTR name)
{
    // A wrapper without a key, an empty current path or an empty name would make a path
    // that starts or ends with a backslash; such calls are refused.
    if (!m_hRoot || m_currentPath.IsEmpty() || !name || !*name)
        return;
    Close();
    m_currentPath += L'\\';
    m_currentPath += name;
    OpenCurrent();
}

void CRegistryKey::OpenParent()
{
    if (!m_hRoot)
        return;
    std::wstring parent;
    // Worked out before Close, so a refused climb leaves the present key open. With base A\B,
    // current A\B\C climbs to A\B and the next call is refused.
    if (!kv::settings::registryParentPath(std::wstring_view(m_currentPath, m_currentPath.GetLength()),
                                          std::wstring_view(m_basePath, m_basePath.GetLength()), parent))
        return;
    Close();
    m_currentPath = parent.c_str();
    OpenCurrent();
}

bool CRegistryKey::HasValue(LPCWSTR name) const
{
    if (!m_hKey)
        return false;
    return ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegistryKey::HasSubKey(LPCWSTR name) const
{
    if (!m_hKey)
        return false;
    HKEY hProbe = nullptr;
    // Opens without creating, unlike OpenSubKey. The probe asks for the wrapper's own access, so a
    // sub-key that exists but denies that access counts as absent.
    if (::RegOpenKeyExW(m_hKey, name, 0, kv::settings::registryAccessMask(m_flags), &hProbe) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(hProbe);
    return true;
}

void CRegistryKey::GetDWord(LPCWSTR name, DWORD& value) const
{
    if (!m_hKey)
        return;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return;
    DWORD read = 0;
    size = sizeof(read);
    // The value may change between the two queries, so type and size are checked again before the
    // caller's variable is touched.
    if (::RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(read))
        value = read;
}

void CRegistryKey::QueryString(LPCWSTR name, CString& text) const
{
    if (!m_hKey)
        return;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size == 0)
        return;
    // The stored data need not end with a NUL nor have an even size: read into a buffer
    // of the even size plus one terminator and cut there.
    const DWORD even = size & ~1u;
    // For 7 stored bytes, even is 6 and the buffer holds 4 characters: 3 of data and the
    // terminator at index 3.
    std::vector<wchar_t> buffer(even / 2 + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return;  // changed between the two queries
    buffer[even / 2] = L'\0';
    text = buffer.data();
}

CString CRegistryKey::GetString(LPCWSTR name) const
{
    CString text;
    QueryString(name, text);
    return text;
}

void CRegistryKey::SetString(LPCWSTR name, LPCWSTR text)
{
    if (!m_hKey)
        return;
    const wchar_t* data = text ? text : L"";
    // The byte count includes the terminator: "ab" is stored as 6 bytes, and a null text as an
    // empty string of 2 bytes.
    const DWORD bytes = static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t));
    ::RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
}
