// Reads values of one INI file through the system's profile-string functions. Nothing
// is cached: every call reads the file again. A missing file, section or key gives the
// default; no errors are reported.
#pragma once

#include "platform/mfc/base/CString.h"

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
