/*
 * Implements the exception base class, its simple subclasses and the helpers that throw them by
 * pointer. A handler ends with Delete, which frees the object only when its auto-delete flag is
 * set, so heap exceptions and the one shared static object are handled alike. ReportError asks the
 * virtual GetErrorMessage for text first, then uses the caller's message ID, then a fixed
 * sentence.
 */
#include "platform/mfc/base/CException.h"

#include "platform/mfc/base/AfxApp.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // Leaves an empty string for callers that ignore the FALSE result.
    if (lpszError && nMaxError)
        *lpszError = 0;
    return FALSE;
}

BOOL CException::CopyErrorMessage(LPCWSTR text, LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || !nMaxError)
        return FALSE;
    std::wcsncpy(lpszError, text, nMaxError - 1);
    // wcsncpy adds no terminator when the text fills the count: with nMaxError 4, "Out of memory."
    // is cut to "Out" and ended here.
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    wchar_t text[512];
    if (GetErrorMessage(text, 512))
        return AfxMessageBox(text, nType);
    if (nMessageID)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox(L"An unsupported operation was attempted.", nType);
}

// Auto-delete is off because the thrown object is static and must survive Delete.
CMemoryException::CMemoryException() : CException(FALSE) {}

BOOL CMemoryException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyErrorMessage(L"Out of memory.", lpszError, nMaxError, pnHelpContext);
}

CNotSupportedException::CNotSupportedException() = default;
CInvalidArgException::CInvalidArgException() = default;
CResourceException::CResourceException() = default;
CUserException::CUserException() = default;

void AfxThrowMemoryException()
{
    // One shared object: allocating another one could fail for the same reason.
    static CMemoryException shared;
    throw &shared;
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

void AfxThrowResourceException()
{
    throw new CResourceException;
}

void AfxThrowUserException()
{
    throw new CUserException;
}
