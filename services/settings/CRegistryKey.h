// One open registry key: the root and the path it was opened with, and a current path
// that moves down into sub-keys and back up (never above the opening path). Keys are
// always opened with create semantics, so a missing path is created. Nothing reports an
// error but the true/false probes: after a failed open the wrapper holds no key, reads
// find nothing and writes do nothing.
#pragma once

#include "platform/mfc/base/CString.h"

class CRegistryKey
{
public:
    // flags: 1 read, 2 write, 3 both (see kv::settings::registryAccessMask).
    CRegistryKey(HKEY root, LPCWSTR path, DWORD flags);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    void Open(HKEY root, LPCWSTR path, DWORD flags);
    // Opens `path` under HKEY_CLASSES_ROOT with the wrapper's flags.
    void SetPath(LPCWSTR path);
    // Opens the base path again with read and write access.
    void Reopen();
    void OpenSubKey(LPCWSTR name);
    void OpenParent();

    bool HasValue(LPCWSTR name) const;
    bool HasSubKey(LPCWSTR name) const;
    // Reads only a REG_DWORD; otherwise `value` is unchanged.
    void GetDWord(LPCWSTR name, DWORD& value) const;
    // Reads only a non-empty REG_SZ; otherwise `text` is unchanged.
    void QueryString(LPCWSTR name, CString& text) const;
    CString GetString(LPCWSTR name) const;
    void SetString(LPCWSTR name, LPCWSTR text);

    HKEY m_hRoot = nullptr;
    CString m_basePath;
    HKEY m_hKey = nullptr;
    CString m_currentPath;
    DWORD m_flags = 0;

private:
    void Close();
    // Opens m_currentPath under m_hRoot with m_flags; empties the wrapper on failure.
    void OpenCurrent();
};
