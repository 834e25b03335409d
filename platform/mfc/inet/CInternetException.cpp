/*
 * Turns a WinINet error number into readable text and throws it as a heap-allocated exception.
 * AfxThrowInternetException settles the number at the moment of the throw; GetErrorMessage later
 * tries its sources in order: the server's extended answer, the message table of wininet.dll, the
 * system's table, and last a text built from the number.
 */
#include "platform/mfc/inet/CInternetException.h"

#include <wininet.h>

#include <cwchar>

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD dwError) : m_dwContext(0), m_dwError(dwError) {}

BOOL CInternetException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || !nMaxError)
        return FALSE;
    *lpszError = 0;
    DWORD n = 0;
    if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0, length = nMaxError;
        if (InternetGetLastResponseInfoW(&code, lpszError, &length) && length > 0)
            return TRUE;
        *lpszError = 0;
    }
    HMODULE library = GetModuleHandleW(L"wininet.dll");
    // A number outside the library's range, such as 5, goes straight to the system's table below.
    if (library && m_dwError >= INTERNET_ERROR_BASE && m_dwError <= INTERNET_ERROR_LAST)
        n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, library, m_dwError, 0,
                           lpszError, nMaxError, nullptr);
    if (n == 0)
        n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, m_dwError, 0,
                           lpszError, nMaxError, nullptr);
    if (n == 0) {
        // Not every library carries its texts: the number still tells what happened.
        _snwprintf(lpszError, nMaxError, L"Internet error %lu", static_cast<unsigned long>(m_dwError));
        // _snwprintf leaves out the terminator when the text fills the buffer, so the last slot is
        // ended by hand.
        lpszError[nMaxError - 1] = 0;
    }
    // Messages end with a line break; callers put them into their own texts.
    size_t len = wcslen(lpszError);
    while (len > 0 &&
           (lpszError[len - 1] == L'\n' || lpszError[len - 1] == L'\r' || lpszError[len - 1] == L' '))
        lpszError[--len] = 0;
    return TRUE;
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // Read before the new below, because an allocation may change the thread's last error.
    if (dwError == 0)
        dwError = GetLastError();
    CInternetException* e = new CInternetException(dwError);
    e->m_dwContext = dwContext;
    throw e;
}
