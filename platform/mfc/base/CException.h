// Exceptions of the class library. They are heap objects thrown by pointer; the
// handler that catches one calls Delete():
//     try { ... } catch (CException* e) { e->Delete(); }
#pragma once

#include "platform/mfc/base/CObject.h"

class CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    ~CException() override;

    // Frees a heap exception; a stack exception (auto-delete FALSE) is left alone.
    void Delete();
    // Copies a message for the user into the buffer; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
    // Shows the message through AfxMessageBox.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;

protected:
    // A GetErrorMessage answer: text copied into the buffer (cut to fit); FALSE without one.
    static BOOL CopyErrorMessage(LPCWSTR text, LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext);
};

class CMemoryException : public CException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException();
    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CException
{
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException();
};

class CInvalidArgException : public CException
{
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException();
};

class CResourceException : public CException
{
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException();
};

// Thrown after the user has already been told (a cancelled operation).
class CUserException : public CException
{
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException();
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
