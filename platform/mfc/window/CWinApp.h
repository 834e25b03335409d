// The application object: the main thread's CWinThread plus the program's identity
// (instance, name, command line), its document templates, profile settings (registry
// or INI file) and recent-file list. Exactly one exists while the program runs;
// AfxGetApp returns it. It is last on the command route (view, document, frame,
// application).
#pragma once

#include "platform/mfc/base/CPtrList.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CWinThread.h"

class CDocTemplate;
class CDocument;
class CCommandLineInfo;
class CRecentFileList;
class CPrintDialog;
struct tagPDW;

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    // Every AfxMessageBox ends here. The default adds a warning icon to OK and
    // OK/Cancel boxes and a question icon to Yes/No boxes that have none, and shows the
    // box owned by the active window with the application's name as its title.
    virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // nType with that default icon added where it has none.
    static UINT WithDefaultIcon(UINT nType);
    virtual void DoWaitCursor(int nCode);  // 1 begin, -1 end, 0 restore
    void BeginWaitCursor() { DoWaitCursor(1); }
    void EndWaitCursor() { DoWaitCursor(-1); }
    void RestoreWaitCursor() { DoWaitCursor(0); }

    // Documents.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszFileName);
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszFileName, BOOL bAddToMRU);
    virtual void AddToRecentFileList(LPCWSTR lpszPathName);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    // The open/save file dialog with the templates' filters; nIDSTitle 0 for the default.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    int GetOpenDocumentCount();

    // The command line. The shell's print commands (FilePrint, FilePrintTo) open the document,
    // send ID_FILE_PRINT_DIRECT to the main window with m_pCmdInfo naming the command line (the
    // view takes the print-to printer from it) and answer FALSE, so that the program ends.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // The application's printer: its DEVMODE and DEVNAMES (owned here), the system's default
    // printer until a print dialog or SelectPrinter chooses another. FALSE without any printer;
    // otherwise the structure's hDevMode and hDevNames are the application's (not to be freed).
    BOOL GetPrinterDeviceDefaults(tagPDW* pPrintDlg);
    // The print dialog over the application's printer; the printer chosen becomes the
    // application's.
    virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
    void SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld = TRUE);
    // Reads the default printer when none is kept (or when bForceDefaults).
    void UpdatePrinterSelection(BOOL bForceDefaults);
    // Whether the handle is the application's DEVMODE or DEVNAMES.
    BOOL IsPrinterSetting(HANDLE h) const { return h && (h == m_hDevMode || h == m_hDevNames); }

    // Profile settings: HKEY_CURRENT_USER\Software\<key>\<profile name>\<section> once
    // SetRegistryKey was called, else the INI file m_pszProfileName.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCWSTR lpszSection);
    virtual UINT GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    virtual BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    virtual CString GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
    // A null entry deletes the section, a null value the entry.
    virtual BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);
    // *ppData is allocated with new[]; the caller deletes it.
    virtual BOOL GetProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    virtual BOOL WriteProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE pData, UINT nBytes);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    LPCWSTR m_pszExeName;
    LPCWSTR m_pszRegistryKey;
    LPCWSTR m_pszProfileName;
    CRecentFileList* m_pRecentFileList;
    // The command line while ProcessShellCommand carries out a print command, else null.
    CCommandLineInfo* m_pCmdInfo;
    HGLOBAL m_hDevMode;
    HGLOBAL m_hDevNames;

protected:
    CPtrList m_templateList;
    int m_nWaitCursorCount;
    HCURSOR m_hcurWaitCursorRestore;

    DECLARE_MESSAGE_MAP()

private:
    LPWSTR m_ownedAppName;
    LPWSTR m_ownedExeName;
    LPWSTR m_ownedRegistryKey;
    LPWSTR m_ownedProfileName;
};

// The program's entry: the application object's InitInstance and Run (the executable's
// wWinMain calls it; the layer provides a wWinMain that does).
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
