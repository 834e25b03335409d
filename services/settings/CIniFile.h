// Reads values of one INI file through the system's profile-string functions. Nothing
// is cached: every call reads the file again. A missing file, section or key gives the
// default; no errors are reported.
#pragma once

#include "platform/mfc/base/CString.h"

#include <vector>

class CIniFile
{
public:
    explicit CIniFile(LPCWSTR path);
    ~CIniFile();

    // The default when the value is missing or empty; else the text read as a base-10
    // integer (0 when it does not start with a number, saturated at the 32-bit limits).
    int GetInt(LPCWSTR section, LPCWSTR key, int nDefault) const;
    // The value (at most 4095 characters); the default when the section or key is missing.
    CString GetString(LPCWSTR section, LPCWSTR key, LPCWSTR lpszDefault) const;

    const CString& GetPath() const { return m_path; }

private:
    CString m_path;
};

// One section of an INI file, asked once which keys it holds, so that reading many keys of which
// few are there costs one read of the file plus one for each key present (the system reads the
// whole file on every call). A key is read as CIniFile reads it; a key the section does not hold
// gives the default without a read. When the names cannot be listed whole, or one of them is
// not plain ASCII (the system matches names by a Unicode case rule), every key is read.
class CIniSection
{
public:
    CIniSection(const CIniFile& ini, LPCWSTR section);

    int GetInt(LPCWSTR key, int nDefault) const;
    CString GetString(LPCWSTR key, LPCWSTR lpszDefault) const;

private:
    bool MayHold(LPCWSTR key) const;

    const CIniFile& m_ini;
    CString m_section;
    bool m_listed = false;
    std::vector<CString> m_keys;
};
