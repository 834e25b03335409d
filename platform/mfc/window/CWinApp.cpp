/*
 * Runs the application object from construction to exit. The constructor registers it in the
 * module state and thread hooks, so that AfxWinMain can find it and drive InitApplication,
 * InitInstance and Run. File commands and the command line lead to OpenDocumentFile, which lets
 * the registered templates compete for a path. Profile calls go to the registry once
 * SetRegistryKey has set m_pszRegistryKey, and to an INI file before that, so the key belongs
 * ahead of the first read. The printer handles, templates, recent-file list and copied names are
 * owned here and released by the destructor.
 */
#include "platform/mfc/window/CWinApp.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/AfxModuleState.h"
#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/window/AfxWndState.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDocTemplate.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/AfxRes.h"

#include <cwchar>
#include <iterator>
#include <vector>

// The map holds exit and the recent files only. OnFileNew and OnFileOpen are not in it, so a
// derived class that wants them on its menu maps them itself.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {

// Installed as a thread hook. The application is looked up at each call, so a box can still be
// shown, without title or default icon, when there is no application object.
int AppMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->DoMessageBox(lpszPrompt, nType, nIDPrompt)
                : ::MessageBoxW(::GetActiveWindow(), lpszPrompt, L"", nType);
}

// Gives an empty string, not null, when there is no application or it has no name.
LPCWSTR AppName()
{
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_pszAppName ? pApp->m_pszAppName : L"";
}

// The executable's name without folder and extension.
LPWSTR ExeBaseName(HINSTANCE hInstance)
{
    // Room for 1040 characters. A result that fills the buffer means the path was cut off, and the
    // name is then left empty rather than wrong.
    wchar_t path[MAX_PATH * 4] = {};
    DWORD n = ::GetModuleFileNameW(hInstance, path, DWORD(std::size(path)));
    if (n == 0 || n >= std::size(path))
        return _wcsdup(L"");
    wchar_t* name = path;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    // Only the last dot is cut: "C:\Tools\Edit.v2.exe" gives "Edit.v2". The result is a heap copy
    // that the caller releases with free.
    if (wchar_t* dot = wcsrchr(name, L'.'))
        *dot = 0;
    return _wcsdup(name);
}

}  // namespace

// Usually runs before AfxWinMain, for a static object. The instance and command line set here are
// therefore first values that AfxWinMain replaces.
CWinApp::CWinApp(LPCWSTR lpszAppName)
    : m_hInstance(::GetModuleHandleW(nullptr)), m_lpCmdLine(::GetCommandLineW()), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(nullptr), m_pszExeName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr),
      m_pRecentFileList(nullptr), m_pCmdInfo(nullptr), m_hDevMode(nullptr), m_hDevNames(nullptr),
      m_nWaitCursorCount(0), m_hcurWaitCursorRestore(nullptr), m_ownedAppName(nullptr),
      m_ownedExeName(nullptr), m_ownedRegistryKey(nullptr), m_ownedProfileName(nullptr)
{
    m_ownedExeName = ExeBaseName(m_hInstance);
    m_pszExeName = m_ownedExeName;
    // Without a name m_pszAppName stays null. Its readers here test for that and use an empty
    // title, or the executable's name for the profile.
    if (lpszAppName) {
        m_ownedAppName = _wcsdup(lpszAppName);
        m_pszAppName = m_ownedAppName;
    }
    m_bAutoDelete = FALSE;  // a static or stack object, never deleted by the thread code
    m_nThreadID = ::GetCurrentThreadId();
    AFX_MODULE_STATE& state = AfxModuleState();
    state.pApp = this;
    state.pAppThread = this;
    // An instance handle that is already set is kept; AfxWinMain sets it again through
    // AfxSetInstanceHandle.
    if (!state.hInstance)
        state.hInstance = m_hInstance;
    AFX_THREAD_HOOKS& hooks = AfxThreadHooks();
    hooks.pfnMessageBox = AppMessageBox;
    hooks.pfnAppName = AppName;
    AfxInstallWindowHooks();
}

CWinApp::~CWinApp()
{
    // The application owns the templates given to AddDocTemplate. GetNext moves pos on before the
    // template is deleted, so the walk does not depend on the deleted object.
    POSITION pos = m_templateList.GetHeadPosition();
    while (pos)
        delete static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    m_templateList.RemoveAll();
    delete m_pRecentFileList;
    // Null handles with bFreeOld set free both printer blocks and leave none selected.
    SelectPrinter(nullptr, nullptr, TRUE);
    AFX_MODULE_STATE& state = AfxModuleState();
    // The module state is cleared only if it still names this object, so that another registered
    // application is not unhooked.
    if (state.pApp == this) {
        state.pApp = nullptr;
        state.pAppThread = nullptr;
    }
    free(m_ownedAppName);
    free(m_ownedExeName);
    free(m_ownedRegistryKey);
    free(m_ownedProfileName);
    m_hThread = nullptr;  // the main thread's handle is not ours to close
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    if (!m_pMainWnd)
        ::PostQuitMessage(0);  // nothing to show: end at once rather than wait forever
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

// An override has to call this one, or the recent-file list is not written at the end. The exit
// code is the wParam of the last message, which for WM_QUIT is the value given to PostQuitMessage.
int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return int(m_msgCur.wParam);
}

UINT CWinApp::WithDefaultIcon(UINT nType)
{
    // A caller's own icon is kept. Otherwise MB_YESNO (4) becomes 0x24 with the question icon and
    // MB_OK (0) becomes 0x30 with the exclamation icon. Other button sets, such as Retry/Cancel,
    // are left without one.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    return nType;
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT)
{
    // The owner is the window active at the time of the call; with none active it is null and the
    // box has no owner.
    HWND owner = ::GetActiveWindow();
    DoWaitCursor(0);
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName ? m_pszAppName : L"", WithDefaultIcon(nType));
}

// Adds nCode to the nesting count and shows the cursor that the new count calls for. Begin, begin,
// end, end takes the count through 1, 2, 1, 0, and the old cursor returns only at the last step.
// Code 0 leaves the count alone and just sets the cursor again.
void CWinApp::DoWaitCursor(int nCode)
{
    m_nWaitCursorCount += nCode;
    // An end without a begin must not leave the count at -1, or the next begin would only reach 0
    // and show no wait cursor.
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // Only the outermost begin saves the old cursor. A nested one would save the wait cursor
        // itself, and the last end would then restore that.
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = old;
    } else {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorW(nullptr, IDC_ARROW));
    }
}

// ---- documents --------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // From here on the application deletes the template, so it must come from new and be added
    // once.
    if (pTemplate)
        m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR lpszFileName)
{
    return OpenDocumentFile(lpszFileName, TRUE);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR lpszFileName, BOOL bAddToMRU)
{
    // A null path is refused here; OnFileNew asks its template directly for a new document.
    if (m_templateList.IsEmpty() || !lpszFileName)
        return nullptr;
    // The template that knows the file best; an already open document is shown again.
    CDocTemplate* pBest = nullptr;
    CDocTemplate::Confidence best = CDocTemplate::noAttempt;
    CDocument* pOpen = nullptr;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pMatch = nullptr;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pMatch);
        // The comparison is strict, so of two templates with equal confidence the one added first
        // wins. A file that no template rates above noAttempt leaves pBest null, and nothing is
        // opened.
        if (match > best) {
            best = match;
            pBest = pTemplate;
            pOpen = pMatch;
        }
    }
    // An open document is not loaded again: the frame of its first view is activated and the same
    // object returned. A document without views is returned as it is.
    if (best == CDocTemplate::yesAlreadyOpen && pOpen) {
        POSITION vpos = pOpen->GetFirstViewPosition();
        if (vpos) {
            CView* pView = pOpen->GetNextView(vpos);
            if (CFrameWnd* pFrame = pView->GetParentFrame())
                pFrame->ActivateFrame();
        }
        return pOpen;
    }
    return pBest ? pBest->OpenDocumentFile(lpszFileName, bAddToMRU, TRUE) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCWSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

// Stops at the first template that answers FALSE, so later templates are not asked. Documents
// saved before that stay saved.
BOOL CWinApp::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount()
{
    int n = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION dpos = pTemplate->GetFirstDocPosition();
        while (dpos) {
            pTemplate->GetNextDoc(dpos);
            ++n;
        }
    }
    return n;
}

// Builds the filter from one template, or from all of them when pTemplate is null, then runs the
// dialog. fileName supplies the initial name and is changed only when the user confirms.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    CString filter;
    CString defExt;
    auto addTemplate = [&](CDocTemplate* t) {
        CString name;
        CString ext;
        // A template that lacks either the filter name or the extension gets no line in the
        // filter.
        if (t->GetDocString(name, CDocTemplate::filterName) &&
            t->GetDocString(ext, CDocTemplate::filterExt)) {
            CString pattern;
            int start = 0;
            // "ext1;ext2" becomes "*ext1;*ext2".
            while (start <= ext.GetLength()) {
                // With ".drw;.dxf" the first pass takes ".drw" and the second ".dxf", giving the
                // pattern "*.drw;*.dxf". Empty parts, as in ";;", are skipped.
                int semi = ext.Find(L';', start);
                CString one = semi < 0 ? ext.Mid(start) : ext.Mid(start, semi - start);
                if (!one.IsEmpty()) {
                    if (!pattern.IsEmpty())
                        pattern += L";";
                    pattern += L"*";
                    pattern += one;
                    // The first extension found becomes the default for names typed without one.
                    // The dialog expects it without its dot, so ".drw" is passed as "drw".
                    if (defExt.IsEmpty())
                        defExt = one.Left(1) == L"." ? one.Mid(1) : one;
                }
                if (semi < 0)
                    break;
                start = semi + 1;
            }
            filter += name + L"|" + pattern + L"|";
        }
    };
    if (pTemplate) {
        addTemplate(pTemplate);
    } else {
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos)
            addTemplate(GetNextDocTemplate(pos));
    }
    // The double bar ends the filter list.
    filter += L"All Files (*.*)|*.*||";
    CFileDialog dlg(bOpenFileDialog, defExt.IsEmpty() ? nullptr : defExt.GetString(), fileName.GetString(),
                    lFlags | OFN_ENABLESIZING, filter.GetString(), nullptr);
    // Declared outside the condition because m_ofn keeps only a pointer to the text, which must
    // live until DoModal returns.
    CString title;
    if (nIDSTitle && title.LoadString(nIDSTitle))
        dlg.m_ofn.lpstrTitle = title.GetString();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}

void CWinApp::OnFileNew()
{
    if (m_templateList.IsEmpty())
        return;
    // The first template added serves as the default type; the null path asks it for a new
    // document.
    auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    pTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString newName;
    if (!DoPromptFileName(newName, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(newName.GetString());
}

void CWinApp::OnAppExit()
{
    // Closing through WM_CLOSE lets the main window run its usual closing steps, including a
    // refusal, instead of ending the message loop directly.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        ::SendMessageW(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

// FALSE means that the command was not handled here and may go on along the route. The first ID of
// the range stands for entry 0.
BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    int nIndex = int(nID - ID_FILE_MRU_FILE1);
    if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize())
        return FALSE;
    CString path = (*m_pRecentFileList)[nIndex];
    if (path.IsEmpty())
        return FALSE;
    // A file that does not open is dropped from the list. The command still counts as handled.
    if (!OpenDocumentFile(path.GetString()))
        m_pRecentFileList->Remove(nIndex);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    // LoadStdProfileSettings creates the list. Until then the menu item is greyed.
    if (!m_pRecentFileList) {
        pCmdUI->Enable(FALSE);
        return;
    }
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

// ---- command line -------------------------------------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Splits the full command line of the process, not m_lpCmdLine, so the loop begins at 1 to
    // pass over the program's name.
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv)
        return;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* pszParam = argv[i];
        BOOL bFlag = FALSE;
        BOOL bLast = (i + 1 == argc);
        // One leading dash or slash marks a flag and is removed: "/p" reaches ParseParam as "p"
        // with bFlag set. A file name arrives unchanged with bFlag clear.
        if (pszParam[0] == L'-' || pszParam[0] == L'/') {
            bFlag = TRUE;
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, bLast);
    }
    ::LocalFree(argv);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command route goes first, so a program's own handler for ID_FILE_NEW takes
        // precedence. Success is then judged by whether a main window exists, not by the handler's
        // result.
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName.GetString()) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Set before the document is opened, so that a main window shown with m_nCmdShow stays
        // hidden during a print run.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(rCmdInfo.m_strFileName.GetString()) && m_pMainWnd) {
            m_pCmdInfo = &rCmdInfo;
            // The message must be sent, not posted: m_pCmdInfo is valid only until the call
            // returns.
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
            m_pCmdInfo = nullptr;
        }
        return FALSE;  // printed (or not): the program ends
    default:
        // Registration and DDE are not supported here.
        return FALSE;
    }
}

// ---- printer ------------------------------------------------------------------------

void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld)
{
    if (bFreeOld) {
        // A handle that is passed in again is kept, since freeing it would leave the new selection
        // pointing at released memory.
        if (m_hDevNames && m_hDevNames != hDevNames)
            ::GlobalFree(m_hDevNames);
        if (m_hDevMode && m_hDevMode != hDevMode)
            ::GlobalFree(m_hDevMode);
    }
    m_hDevNames = static_cast<HGLOBAL>(hDevNames);
    m_hDevMode = static_cast<HGLOBAL>(hDevMode);
}

void CWinApp::UpdatePrinterSelection(BOOL bForceDefaults)
{
    if (!bForceDefaults && m_hDevNames)
        return;
    // PD_RETURNDEFAULT fills in the default printer without showing a dialog and requires both
    // handles to be null on entry, which the zeroed structure provides. If the call fails, the
    // earlier selection stays.
    PRINTDLGW pd = {};
    pd.lStructSize = sizeof(pd);
    pd.Flags = PD_RETURNDEFAULT;
    if (::PrintDlgW(&pd))
        SelectPrinter(pd.hDevNames, pd.hDevMode, TRUE);
}

// Lends the application's handles to the caller's structure. They stay owned here and are valid
// until another printer is selected.
BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGW* pPrintDlg)
{
    UpdatePrinterSelection(m_hDevNames == nullptr);
    if (!m_hDevNames || !pPrintDlg)
        return FALSE;
    pPrintDlg->hDevNames = m_hDevNames;
    pPrintDlg->hDevMode = m_hDevMode;
    return TRUE;
}

// Lends the kept handles to the dialog and takes back whatever it leaves in the structure,
// whatever the result.
INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    UpdatePrinterSelection(FALSE);
    pPD->m_pd.hDevMode = m_hDevMode;
    pPD->m_pd.hDevNames = m_hDevNames;
    const INT_PTR result = pPD->DoModal();
    // The dialog may have replaced the handles it was given (and freed the old ones).
    SelectPrinter(pPD->m_pd.hDevNames, pPD->m_pd.hDevMode, FALSE);
    return result;
}

// ---- profile ------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey)
{
    // Switches later profile calls from the INI file to the registry. The profile name becomes the
    // application's name, or the executable's if there is none, replacing any m_pszProfileName set
    // earlier.
    free(m_ownedRegistryKey);
    m_ownedRegistryKey = _wcsdup(lpszRegistryKey ? lpszRegistryKey : L"");
    m_pszRegistryKey = m_ownedRegistryKey;
    free(m_ownedProfileName);
    m_ownedProfileName = _wcsdup(m_pszAppName ? m_pszAppName : (m_pszExeName ? m_pszExeName : L""));
    m_pszProfileName = m_ownedProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key.GetString());
}

// Opens the key of this program for the current user, creating the missing levels below Software.
// The caller closes the returned key; null means that no registry key is set or a step failed.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    HKEY hSoftware = nullptr;
    HKEY hCompany = nullptr;
    HKEY hApp = nullptr;
    DWORD dw;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_WRITE | KEY_READ, &hSoftware) ==
        ERROR_SUCCESS) {
        if (::RegCreateKeyExW(hSoftware, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE | KEY_READ, nullptr, &hCompany, &dw) == ERROR_SUCCESS) {
            ::RegCreateKeyExW(hCompany, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE | KEY_READ, nullptr, &hApp, &dw);
        }
    }
    // The outer keys can be closed now because an open subkey does not depend on its parent's
    // handle.
    if (hSoftware)
        ::RegCloseKey(hSoftware);
    if (hCompany)
        ::RegCloseKey(hCompany);
    return hApp;
}

// Creates the section if it is missing, so even a read leaves an empty key behind. The caller
// closes the result.
HKEY CWinApp::GetSectionKey(LPCWSTR lpszSection)
{
    HKEY hApp = GetAppRegistryKey();
    if (!hApp)
        return nullptr;
    HKEY hSection = nullptr;
    DWORD dw;
    ::RegCreateKeyExW(hApp, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                      &hSection, &dw);
    ::RegCloseKey(hApp);
    return hSection;
}

namespace {

// The INI file of the profile: a bare name lives in the Windows folder, as the system's
// profile functions expect.
CString ProfileFile(LPCWSTR name, LPCWSTR exeName)
{
    if (name && *name)
        return CString(name);
    // Without a profile name, an executable called Edit uses "Edit.INI".
    CString file = exeName ? exeName : L"";
    file += L".INI";
    return file;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey) {
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return UINT(nDefault);
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof(value);
        LONG r =
            ::RegQueryValueExW(hSection, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        ::RegCloseKey(hSection);
        // A value of another type or size counts as missing and gives the default.
        if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
            return UINT(nDefault);
        return UINT(value);
    }
    return ::GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault,
                                   ProfileFile(m_pszProfileName, m_pszExeName).GetString());
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey) {
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return FALSE;
        // Negative numbers keep their bits: -1 is stored as 0xFFFFFFFF, which GetProfileInt
        // returns as a UINT and a cast to int turns back into -1. The INI file holds the text "-1"
        // instead.
        DWORD value = DWORD(nValue);
        LONG r = ::RegSetValueExW(hSection, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof(value));
        ::RegCloseKey(hSection);
        return r == ERROR_SUCCESS;
    }
    CString text;
    text.Format(L"%d", nValue);
    return ::WritePrivateProfileStringW(lpszSection, lpszEntry, text.GetString(),
                                        ProfileFile(m_pszProfileName, m_pszExeName).GetString());
}

CString CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault)
{
    CString fallback = lpszDefault ? lpszDefault : L"";
    if (m_pszRegistryKey) {
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return fallback;
        DWORD type = 0;
        DWORD size = 0;
        // The first query asks only for type and size, so that the buffer can be fitted before the
        // text is read.
        LONG r = ::RegQueryValueExW(hSection, lpszEntry, nullptr, &type, nullptr, &size);
        CString value = fallback;
        // A string larger than any sane setting is not read.
        if (r == ERROR_SUCCESS && type == REG_SZ && size <= 1024 * 1024) {
            // Registry text may be stored without a terminator, so the last element is held back
            // from the query and stays zero. "abc" stored with its terminator takes 8 bytes: the
            // buffer gets 6 characters, of which 10 bytes are offered.
            std::vector<wchar_t> buf(size / sizeof(wchar_t) + 2, L'\0');
            DWORD got = DWORD((buf.size() - 1) * sizeof(wchar_t));
            if (::RegQueryValueExW(hSection, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()),
                                   &got) == ERROR_SUCCESS)
                value = buf.data();
        }
        ::RegCloseKey(hSection);
        return value;
    }
    // INI text has room for 4095 characters and the terminator.
    std::vector<wchar_t> buf(4096, L'\0');
    ::GetPrivateProfileStringW(lpszSection, lpszEntry, fallback.GetString(), buf.data(), DWORD(buf.size()),
                               ProfileFile(m_pszProfileName, m_pszExeName).GetString());
    return CString(buf.data());
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue)
{
    if (m_pszRegistryKey) {
        // Deletes the section with everything below it. This works from the application's key,
        // because GetSectionKey would first create the section that is to go.
        if (!lpszEntry) {
            HKEY hApp = GetAppRegistryKey();
            if (!hApp)
                return FALSE;
            LONG r = ::RegDeleteTreeW(hApp, lpszSection);
            ::RegCloseKey(hApp);
            // A section that did not exist counts as deleted, as does a missing value below.
            return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return FALSE;
        LONG r;
        if (!lpszValue) {
            r = ::RegDeleteValueW(hSection, lpszEntry);
            if (r == ERROR_FILE_NOT_FOUND)
                r = ERROR_SUCCESS;
        } else {
            // The size is in bytes and includes the terminator: "abc" is written as 8 bytes.
            r = ::RegSetValueExW(hSection, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                 DWORD((wcslen(lpszValue) + 1) * sizeof(wchar_t)));
        }
        ::RegCloseKey(hSection);
        return r == ERROR_SUCCESS;
    }
    // The system function gives null the same meaning: a null entry removes the section, a null
    // value the entry.
    return ::WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue,
                                        ProfileFile(m_pszProfileName, m_pszExeName).GetString());
}

// Both outputs are cleared first, so a FALSE result leaves a null pointer and a length of 0 with
// nothing to delete.
BOOL CWinApp::GetProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    if (m_pszRegistryKey) {
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return FALSE;
        DWORD type = 0;
        DWORD size = 0;
        LONG r = ::RegQueryValueExW(hSection, lpszEntry, nullptr, &type, nullptr, &size);
        BOOL ok = FALSE;
        if (r == ERROR_SUCCESS && type == REG_BINARY && size <= 16 * 1024 * 1024) {
            // An empty value still gets a one-byte block, so success yields a pointer the caller
            // can delete.
            auto* data = new BYTE[size ? size : 1];
            if (::RegQueryValueExW(hSection, lpszEntry, nullptr, &type, data, &size) == ERROR_SUCCESS) {
                *ppData = data;
                *pBytes = size;
                ok = TRUE;
            } else {
                delete[] data;
            }
        }
        ::RegCloseKey(hSection);
        return ok;
    }
    // INI files keep binary values as hexadecimal text, two letters per byte ('A' + nibble).
    CString text = GetProfileString(lpszSection, lpszEntry, L"");
    int n = text.GetLength();
    // Two letters make a byte, so an odd length cannot be valid. A missing or empty value also
    // ends here with FALSE.
    if (n == 0 || (n % 2) != 0)
        return FALSE;
    auto* data = new BYTE[size_t(n / 2)];
    for (int i = 0; i < n / 2; ++i) {
        // The high half comes first: "DP" gives 3 and 15, which is 0x3F. Letters outside A to P,
        // lower case included, reject the whole value.
        int hi = text[2 * i] - L'A';
        int lo = text[2 * i + 1] - L'A';
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15) {
            delete[] data;
            return FALSE;
        }
        data[i] = BYTE((hi << 4) | lo);
    }
    *ppData = data;
    *pBytes = UINT(n / 2);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    if (m_pszRegistryKey) {
        HKEY hSection = GetSectionKey(lpszSection);
        if (!hSection)
            return FALSE;
        LONG r = ::RegSetValueExW(hSection, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(hSection);
        return r == ERROR_SUCCESS;
    }
    CString text;
    for (UINT i = 0; i < nBytes; ++i) {
        // The reverse of the decoding in GetProfileBinary: 0x3F is written as "DP". Both sides
        // must change together or stored values become unreadable.
        text.AppendChar(wchar_t(L'A' + (pData[i] >> 4)));
        text.AppendChar(wchar_t(L'A' + (pData[i] & 0x0F)));
    }
    return WriteProfileString(lpszSection, lpszEntry, text.GetString());
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // With 0 no list is created, and the recent-file handlers then do nothing but grey the menu
    // item. A later call with another size replaces the list and reads it again.
    if (nMaxMRU == 0)
        return;
    delete m_pRecentFileList;
    m_pRecentFileList = new CRecentFileList(0, L"Recent File List", L"File%d", int(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

// ---- the program's entry ----------------------------------------------------------------

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    // The application object must already exist, normally as a static object constructed before
    // the entry point runs.
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    // Set before the Init calls so that overrides can use them, for instance m_nCmdShow when
    // showing the main window.
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    AfxSetInstanceHandle(hInstance);
    int nReturnCode = -1;
    // A failure here returns -1 without calling ExitInstance.
    if (!pApp->InitApplication())
        return nReturnCode;
    // FALSE also covers a normal early end, as after a shell print. A main window that was already
    // created is destroyed, and ExitInstance still saves the settings and supplies the exit code.
    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd)
            ::DestroyWindow(pApp->m_pMainWnd->m_hWnd);
        return pApp->ExitInstance();
    }
    nReturnCode = pApp->Run();
    AfxDeleteTempMaps();
    return nReturnCode;
}
