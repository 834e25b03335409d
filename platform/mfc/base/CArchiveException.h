// A failure while reading or writing an archive.
#pragma once

#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CString.h"

class CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        genericException,
        readOnly,   // storing into an archive opened for loading
        endOfFile,  // the data ended in the middle of a value
        writeOnly,  // loading from an archive opened for storing
        badIndex,   // an object or class reference to nothing read so far
        badClass,   // an unknown class, or an object of an unexpected class
        badSchema   // a stored schema the class does not read
    };

    explicit CArchiveException(int cause = none, LPCWSTR lpszArchiveName = nullptr);

    BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName = nullptr);
