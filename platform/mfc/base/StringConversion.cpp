/*
 * Converts text into a malloc buffer owned by the temporary object, measuring first and converting
 * second. The pointer it hands out is valid until the destructor frees the buffer.
 */
#include "platform/mfc/base/StringConversion.h"

#include "platform/mfc/base/CException.h"

#include <cstdlib>

CW2A::CW2A(LPCWSTR psz, UINT nCodePage) : m_psz(nullptr)
{
    // Null input leaves m_psz null, so the result is null and not an empty string.
    if (!psz)
        return;
    // Length -1 makes the count include the terminator.
    int n = ::WideCharToMultiByte(nCodePage, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    // If measuring fails, one element is still allocated, so that the fallback below can store an
    // empty string.
    if (n <= 0)
        n = 1;
    m_psz = static_cast<LPSTR>(std::malloc(size_t(n)));
    if (!m_psz)
        AfxThrowMemoryException();
    if (::WideCharToMultiByte(nCodePage, 0, psz, -1, m_psz, n, nullptr, nullptr) <= 0)
        m_psz[0] = 0;
}

CW2A::~CW2A()
{
    std::free(m_psz);
}

CA2W::CA2W(LPCSTR psz, UINT nCodePage) : m_psz(nullptr)
{
    if (!psz)
        return;
    int n = ::MultiByteToWideChar(nCodePage, 0, psz, -1, nullptr, 0);
    if (n <= 0)
        n = 1;
    m_psz = static_cast<LPWSTR>(std::malloc(size_t(n) * sizeof(wchar_t)));
    if (!m_psz)
        AfxThrowMemoryException();
    if (::MultiByteToWideChar(nCodePage, 0, psz, -1, m_psz, n) <= 0)
        m_psz[0] = 0;
}

CA2W::~CA2W()
{
    std::free(m_psz);
}
