// A failed call of the system's internet library: its error number (ERROR_INTERNET_* or a
// system error) and the context value of the object that failed. Thrown by pointer like
// every exception of the layer.
#pragma once

#include "platform/mfc/base/CException.h"

class CInternetException : public CException
{
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD dwError);

    // The library's text for the error (with the server's extended answer for
    // ERROR_INTERNET_EXTENDED_ERROR), or the system's.
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    DWORD_PTR m_dwContext;
    DWORD m_dwError;
};

// Throws the error; 0 takes the calling thread's last error.
[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
