// Conversions between UTF-16 and narrow text in a named code page (CP_ACP by
// default, CP_UTF8 for UTF-8), as temporary objects:
//     CStringA utf8 = CW2A(text, CP_UTF8);
//     CString text(CA2W(bytes, CP_UTF8));
#pragma once

#include "platform/mfc/base/CString.h"

class CW2A
{
public:
    explicit CW2A(LPCWSTR psz, UINT nCodePage = CP_ACP);
    operator LPSTR() const { return m_psz; }
    ~CW2A();
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;

private:
    LPSTR m_psz;
};

class CA2W
{
public:
    explicit CA2W(LPCSTR psz, UINT nCodePage = CP_ACP);
    operator LPWSTR() const { return m_psz; }
    ~CA2W();
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;

private:
    LPWSTR m_psz;
};

// The application's text type is UTF-16, so these are the same conversions.
typedef CW2A CT2A;
typedef CA2W CA2T;
