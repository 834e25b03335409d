/*
 * Builds and throws archive exceptions, and turns the stored cause and archive name into a
 * readable message.
 */
#include "platform/mfc/base/CArchiveException.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCWSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Indexed by the cause, so the texts must stay in the order of the enum, from none (0) to
    // badSchema (7).
    static const wchar_t* const kTexts[] = {
        L"No error occurred.",
        L"An unexpected error occurred while reading %s.",
        L"Tried to write to %s while it was open for reading.",
        L"Unexpected end of file while reading %s.",
        L"Tried to read from %s while it was open for writing.",
        L"%s has an invalid format.",
        L"%s contains an unexpected object.",
        L"%s contains an incorrect schema.",
    };
    // A cause outside the enum, such as 8 or -1, gets the text of genericException instead of an
    // index past the table.
    int cause = m_cause >= none && m_cause <= badSchema ? m_cause : genericException;
    CString text;
    text.Format(kTexts[cause], m_strFileName.IsEmpty() ? L"an unnamed file" : m_strFileName.GetString());
    return CopyErrorMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName)
{
    // Thrown by pointer, so a handler has to catch a pointer type.
    throw new CArchiveException(cause, lpszArchiveName);
}
