/*
 * Turns command-line arguments, taken one at a time, into a shell command, file and printer names
 * and the automation flags. ParseParam sends switches and plain words to separate helpers, then
 * ParseLast settles what depends on the whole line. The final argument must therefore come with
 * bLast set, or a lone file name leaves the command at FileNew.
 */
#include "platform/mfc/window/CCommandLineInfo.h"

#include <cwchar>

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const wchar_t* pszParam)
{
    // The whole word must match, in either case, and an unknown switch changes nothing. A later
    // command switch replaces an earlier one, while Embedding and Automation leave the command
    // alone.
    if (_wcsicmp(pszParam, L"pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (_wcsicmp(pszParam, L"p") == 0)
        m_nShellCommand = FilePrint;
    else if (_wcsicmp(pszParam, L"Register") == 0 || _wcsicmp(pszParam, L"Regserver") == 0)
        m_nShellCommand = AppRegister;
    else if (_wcsicmp(pszParam, L"Unregister") == 0 || _wcsicmp(pszParam, L"Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (_wcsicmp(pszParam, L"dde") == 0)
        m_nShellCommand = FileDDE;
    else if (_wcsicmp(pszParam, L"Embedding") == 0)
        m_bRunEmbedded = TRUE;
    else if (_wcsicmp(pszParam, L"Automation") == 0)
        m_bRunAutomated = TRUE;
}

void CCommandLineInfo::ParseParamNotFlag(const wchar_t* pszParam)
{
    // Names fill by position: after the pt switch, the words a.txt, P, D and T become file,
    // printer, driver and port. The switch must come before the second name, which is otherwise
    // dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast)
        return;
    // Only the default command turns into FileOpen, so p with a.txt stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}
