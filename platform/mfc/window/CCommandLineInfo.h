// What the command line asks the application to do, filled by CWinApp::ParseCommandLine
// one argument at a time and carried out by CWinApp::ProcessShellCommand.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    // pszParam without its leading '-' or '/' when bFlag; bLast for the last argument.
    virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast);

    enum { AppRegister, AppUnregister, FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, FileNothing = -1 };

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    int m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const wchar_t* pszParam);
    void ParseParamNotFlag(const wchar_t* pszParam);
    void ParseLast(BOOL bLast);
};
