/*
 * Starts the viewer's process, keeps its application-wide settings and ends it again. InitInstance
 * reads the command line in four passes, with registry, language and skin settings loaded between
 * them, gathers the outcome in one CommandLineValues and publishes it to the globals through
 * copyValues before the shell command makes the window. OnIdle finishes a library load that
 * start-up put off, and ExitInstance releases what the flags and handles set at start-up say was
 * made. DoMessageBox depends on the language id chosen at start-up, while the menu handlers work
 * on the running application.
 */
#include "app/QuorrelApp.h"

// Before the window headers: the shell header they bring renames ExtractIcon.
// clang-format off
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
// clang-format on

#include <commctrl.h>
#include <gdiplus.h>
#include <objbase.h>
#include <ole2.h>
#include <psapi.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"
#include "shell/AppSettings.h"
#include "app/CommandLineRules.h"
#include "shell/EngineSetup.h"
#include "shell/EngineSetupRules.h"
#include "book/CUserPasswdDlg.h"
#include "shell/FileAssociation.h"
#include "app/MainFrame.h"
#include "app/QuorrelDoc.h"
#include "app/QuorrelView.h"
#include "app/QuorrelViewPrint.h"
#include "shell/StartupTrace.h"
#include "shell/WindowHelpers.h"
#include "engine/rasterizer/RasterImageLimits.h"
#include "platform/os/FileExists.h"
#include "media/MP3Object.h"
#include "media/MediaProbe.h"
#include "panels/AboutDlg.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CSingleDocTemplate.h"
#include "app/ReaderBookServices.h"
#include "reader/ReaderFrameParts.h"
#include "reader/skin/SkinFiles.h"
#include "resources/resource.h"
#include "services/files/FileUtils.h"
#include "services/settings/CIniFile.h"
#include "services/settings/ViewerPreferences.h"

namespace {

// A window that keeps its own help context answers this message with the context's address.
const UINT kHelpPromptAddressMessage = 0x0376;
const DWORD kPromptHelpContextBase = 0x30000;

// Nonzero also means that GDI+ is running: InitInstance starts it only while this is 0, and
// ExitInstance sets it back to 0 after the shutdown.
ULONG_PTR gGdiplusToken = 0;
bool gEngineGlobalsMade = false;
bool gMediaProbeStarted = false;

// The arguments as Windows splits them, the program's own name first. If the split fails the
// result is empty. The strings are copied because the array and its texts are one block, released
// by a single LocalFree.
std::vector<std::wstring> argumentVector() {
  std::vector<std::wstring> args;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  for (int i = 0; argv && i < argc; ++i) args.emplace_back(argv[i]);
  if (argv) ::LocalFree(argv);
  return args;
}

// The part after the last slash of either kind; a path without one comes back whole.
std::wstring baseName(const wchar_t* path) {
  std::wstring p(path);
  const size_t slash = p.find_last_of(L"\\/");
  return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

// A viewer started with "/single" closes the one before it. The stored handle may be stale or
// reused by another program's window, so only a main frame of this program, owned by another
// process of the same image, gets WM_CLOSE, and never by a send that could block start-up.
void closeSingleInstanceWindow(DWORD stored) {
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(stored));
  if (!window || !::IsWindow(window)) return;
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  if (lstrcmpW(className, kMainFrameClassName) != 0) return;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  // A reused handle value could name a window of this very process, which must not be closed by
  // its own start-up.
  if (processId == 0 || processId == ::GetCurrentProcessId()) return;
  // The limited query right is enough to read the image path and is granted in more cases than
  // full query access.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return;
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  const BOOL named = ::QueryFullProcessImageNameW(process, 0, image, &size);
  ::CloseHandle(process);
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Only the file names are compared, ignoring case, so a copy of the program started from another
  // folder still counts as the same viewer.
  if (!named || _wcsicmp(baseName(image).c_str(), baseName(self).c_str()) != 0) return;
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result);
}

// Publishes the parsed values to the globals that the rest of the program reads. InitInstance
// calls it twice, since values still change after pass 3; a value changed after the second call
// would not reach its global.
void copyValues(const kv::app::CommandLineValues& v) {
  gSingleInstanceMode = v.singleInstanceMode;
  gLauncherArgument = v.launcherArgument.c_str();
  gLaunchMode = v.launchMode.c_str();
  gInitialSearchText = v.initialSearchText.c_str();
  gStartPage = v.startPage;
  gPendingDocument = v.pendingDocument.c_str();
  gDocumentTitle = v.documentTitle.c_str();
  // Built with an explicit length, so a null character inside the cookie does not cut it short.
  gCookie = CString(v.cookie.c_str(), static_cast<int>(v.cookie.size()));
  gUrlKey1 = v.urlKey1.c_str();
  gUrlKey2 = v.urlKey2.c_str();
  gFastOpenMode = v.fastOpenMode;
  gTempDocumentMode = v.tempDocumentMode;
  gPrintOnOpen = v.printOnOpen;
  gPrintNotifyWindow = v.printNotifyWindow;
  gPrinterDevMode = v.printerDevMode.c_str();
  gOpenInMemory = v.openInMemory;
  for (int i = 0; i < kv::app::kPanelCount; ++i) gPanelRequest[i] = v.panelRequest[i];
}

// The content folder's course title: the running application object's.
CString courseTitleOfApp() {
  auto* app = dynamic_cast<CQuorrelApp*>(AfxGetApp());
  return app ? app->m_strCourseTitle : CString();
}

typedef BOOL(WINAPI* SetPreferredLanguagesFn)(DWORD, PCZZWSTR, PULONG);
typedef BOOL(WINAPI* GetPreferredLanguagesFn)(DWORD, PULONG, PZZWSTR, PULONG);

// The preferred-language functions of newer systems, looked up once and kept encoded.
PVOID gSetPreferredLanguages = nullptr;
PVOID gGetPreferredLanguages = nullptr;
// A flag of its own is needed because the encoded form of a null pointer is not itself null: the
// stored pointers cannot show whether the lookup ran, and must be decoded before they are tested.
bool gLanguageFunctionsLooked = false;

void lookUpLanguageFunctions() {
  if (gLanguageFunctionsLooked) return;
  gLanguageFunctionsLooked = true;
  // kernel32 is loaded in every Windows process, so its handle can be had without loading it or
  // releasing it later.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  gSetPreferredLanguages =
      ::EncodePointer(reinterpret_cast<PVOID>(::GetProcAddress(kernel, "SetProcessPreferredUILanguages")));
  gGetPreferredLanguages =
      ::EncodePointer(reinterpret_cast<PVOID>(::GetProcAddress(kernel, "GetProcessPreferredUILanguages")));
}

// Makes the locale the process's preferred interface language, then asks the system which language
// is really in force and returns that one's id. It returns 0 when the system lacks the query
// function or the query fails; DoMessageBox takes 0 as a sign to use the framework's own box.
LANGID preferInterfaceLanguage(const std::wstring& locale) {
  lookUpLanguageFunctions();
  auto setLanguages = reinterpret_cast<SetPreferredLanguagesFn>(::DecodePointer(gSetPreferredLanguages));
  auto getLanguages = reinterpret_cast<GetPreferredLanguagesFn>(::DecodePointer(gGetPreferredLanguages));
  if (setLanguages) {
    std::wstring names = locale;
    // The system expects a list of names closed by an empty one, so "ko-KR" has to be followed by
    // two null characters.
    names.push_back(L'\0');
    names.push_back(L'\0');
    ULONG count = 0;
    setLanguages(MUI_LANGUAGE_NAME, names.c_str(), &count);
  }
  if (!getLanguages) return 0;
  ULONG count = 0, length = 0;
  // The first call passes no buffer and only learns the length needed, in characters. An empty or
  // implausibly long answer counts as a failure.
  if (!getLanguages(MUI_LANGUAGE_ID, &count, nullptr, &length) || length == 0 || length > 4096) return 0;
  std::vector<wchar_t> buffer(length + 1, L'\0');
  if (!getLanguages(MUI_LANGUAGE_ID, &count, buffer.data(), &length)) return 0;
  // The ids come as hexadecimal text, one string after another. Parsing stops at the first null
  // character, so just the first language counts: "0412" gives 0x0412.
  return static_cast<LANGID>(wcstoul(buffer.data(), nullptr, 16));
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuorrelApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_OPEN_DOCUMENT, OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CQuorrelApp::CQuorrelApp()
    : CWinApp(nullptr), m_uiLanguageId(0), m_hSingleInstanceMutex(nullptr), m_hRichEditLibrary(nullptr) {
  // Hands over a function rather than the title itself, so the title is read from the application
  // object at the time of the call, not while it is still being constructed.
  SetCourseTitleSource(courseTitleOfApp);
}

CQuorrelApp::~CQuorrelApp() = default;

// The named mutex tells whether another viewer is running. Only the first one empties the
// temporary folder, since a later one could delete files the first still uses. The handle stays
// open until ExitInstance, because the name exists only as long as some handle to it does. The
// result is TRUE in either case, so a second viewer is not refused here. The profile name must be
// set before the call, as it is part of the mutex name.
BOOL CheckFirstInstance(CQuorrelApp* app) {
  CString name;
  name.Format(L"%s Should Only Run One Time!", app->m_pszProfileName ? app->m_pszProfileName : L"");
  app->m_hSingleInstanceMutex = ::CreateMutexW(nullptr, TRUE, name);
  if (app->m_hSingleInstanceMutex && ::GetLastError() != ERROR_ALREADY_EXISTS)
    DeleteFolderTree(GetTempFolder());
  return TRUE;
}

LOGFONTW InterfaceLogFont() {
  LOGFONTW font = {};
  if (!FindFontFamily(L"Segoe UI", &font))
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  // A negative height asks for a character height of 12 pixels, which is 9 points at 96 dpi. The
  // fields from here on are overwritten so that the size, weight or slant of the font found does
  // not carry over.
  font.lfHeight = -12;
  font.lfWidth = 0;
  font.lfWeight = 400;
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  font.lfItalic = FALSE;
  font.lfUnderline = FALSE;
  font.lfStrikeOut = FALSE;
  return font;
}

// Needs gCommandProfileName and the resource library in place, because it passes the first to the
// command manager and loads the menu face from the second. The paint manager has to be installed
// before its normal font can be fetched and replaced.
void InitToolkitFonts() {
  ::InitCommonControls();
  if (gUseSystemLanguage == 0) {
    // The interface language's own face for the toolkit's menus (the resource library may
    // name another than the program's table).
    CString face;
    if (face.LoadString(IDS_POPUP_FONT_FACE)) CSolPaintManager::SetPreferredFont(face.Left(32));
  }
  g_CmdManager->SetupProfile(gCommandProfileName, nullptr);
  g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CSolPaintManagerXP));
  const LOGFONTW font = InterfaceLogFont();
  CFont& normal = g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL);
  // A CFont may hold one GDI font at a time, so the old one is deleted before the new one is
  // created in the same object.
  if (normal.GetSafeHandle()) normal.DeleteObject();
  normal.CreateFontIndirect(&font);
  // Start-up switches the menus' options on; the main frame turns short menus and the shading
  // of rarely used items off again once it exists.
  CSolPopupMenuWnd::g_bWorkAreaLimits = TRUE;
  CSolPopupMenuWnd::g_bShowShadows = TRUE;
  CSolPopupMenuWnd::g_bShortMenus = TRUE;
  CSolPopupMenuWnd::g_bShadeRarelyUsed = TRUE;
  CSolPopupMenuWnd::g_bItemTips = TRUE;
  CSolPopupMenuWnd::g_bExpandEffect = TRUE;
  CSolPopupMenuWnd::g_nDefAnimationKind = 4;  // fade
}

// Returning FALSE ends the program without a message loop. The steps build on one another, so
// moving one means checking which globals, registry values and resources it reads and which
// earlier step sets them.
BOOL CQuorrelApp::InitInstance() {
  StartupMark("InitInstance begins");
  // m_pszAppName points into m_appTitle's own buffer, so m_appTitle must stay unchanged for as
  // long as the name is in use.
  if (m_appTitle.LoadString(IDS_APP_TITLE)) m_pszAppName = m_appTitle.GetString();

  setApplicationImageLimits();
  INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
  ::InitCommonControlsEx(&controls);
  StartupMark("common controls");

  SetRegistryKey(L"BRENNIX");
  // MFC's SetRegistryKey sets the profile name from the application name, so the fixed name has to
  // be assigned after it. The mutex name and the recent-file list rely on it further down.
  m_pszProfileName = kAppProfileName;
  gSettingsKey = CString(L"SOFTWARE\\BRENNIX\\") + kAppProfileName + L"\\Settings";

  const std::vector<std::wstring> args = argumentVector();
  kv::app::CommandLineValues values;
  // The first pass comes this early because closing the previous viewer and leaving for the
  // launcher argument both happen before the mutex, OLE or any window exists.
  kv::app::readPass1(args, values);
  gSingleInstanceMode = values.singleInstanceMode;
  gLauncherArgument = values.launcherArgument.c_str();
  gLaunchMode = values.launchMode.c_str();
  if (gSingleInstanceMode) {
    DWORD stored = 0;
    if (ReadRegistryDWord(L"_SingleInstanceMainWnd_", stored) && stored != 0)
      closeSingleInstanceWindow(stored);
  }
  if (values.launcherArgument == kv::app::kLauncherArgument) return FALSE;

  CheckFirstInstance(this);
  StartupMark("first instance");

  ::CoInitialize(nullptr);
  if (FAILED(::OleInitialize(nullptr))) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  // Loads a recent-file list of up to four entries, from the registry key set above.
  LoadStdProfileSettings(4);
  StartupMark("OLE and recent files");

  const CString module = ProgramFolder();
  wchar_t lang[10] = {};
  ReadRegistryString(L"Lang", lang, 10);
  CString skinFolder = InitUserSkinFolder(module);
  StartupMark("skin folder");

  kv::app::readPass2(args, values);
  // A skin folder on the command line takes precedence over the user's folder, and whichever wins
  // is normalised before it is stored.
  if (values.hasSkinFolder) skinFolder = values.skinFolder.c_str();
  // The page face given on the command line goes into the registry, so it outlasts this run.
  if (values.hasPageFace) WriteRegistryDWord(L"DefaultViewMode", static_cast<DWORD>(values.pageFace));
  gSkinFolder = kv::app::normalizeSkinFolder(skinFolder.GetString()).c_str();
  // Books made from here on get the progress windows and skin files of the reader.
  SetBookManagerFactory(GetReaderBookManagerFactory());

  const kv::app::LanguageChoice language = kv::app::chooseLanguage(
      lang, values.languageOverride, ::GetSystemDefaultLangID(), gUseSystemLanguage != 0);
  gUseSystemLanguage = language.useSystemLanguage;
  // The id stays 0 when the system language is used, and message boxes then take the framework's
  // path.
  if (!language.useSystemLanguage) m_uiLanguageId = preferInterfaceLanguage(language.localeName);
  HINSTANCE resourceLibrary = nullptr;
  if (language.loadKoreanLibrary) {
    resourceLibrary = ::LoadLibraryW(module + L"\\TavroPlayerRes.kor");
    // From here on strings and dialogs come from this library, which is why it is set before
    // InitToolkitFonts loads the menu face. If the library cannot be loaded, the program's own
    // resources stay in use.
    if (resourceLibrary) AfxSetResourceHandle(resourceLibrary);
  }

  wchar_t version[100];
  GetModuleVersionString(nullptr, version);
  gCommandProfileName = kv::app::commandProfileName(version).c_str();
  StartupMark("language and version");

  InitToolkitFonts();
  StartupMark("toolkit fonts");

  if (!gGdiplusToken) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gGdiplusToken, &input, nullptr);
  }
  StartupMark("GDI+");

  if (!gEngineGlobalsMade) {
    // ExitInstance frees the engine only when this flag is set, so a start that ends earlier has
    // nothing of it to free. The resource pack is extracted before InitEngineGlobals, which is
    // given the same folder.
    gEngineGlobalsMade = true;
    gProgressSkinned = 1;
    const CString resources = GetAppDataResourceFolder(module);
    ExtractResourcePack(m_hInstance, resources);
    StartupMark("resource pack");
    InitEngineGlobals(resources, resourceLibrary);
    StartupMark("engine globals");
    // A document with a password asks for it through the book's dialog.
    InstallBookPasswordPrompt();
    LoadAppSettings();
    wchar_t skin[100] = {};
    if (ReadRegistryString(L"Skin", skin, 100)) SetSkinFile(skin);
    // These values are assigned after LoadAppSettings, so they replace whatever it may have loaded
    // for the same settings.
    gBackgroundColor = RGB(119, 119, 119);
    g_viewerPreferences.DrawVolumeEffect = 0;
    g_viewerPreferences.DrawCenterShadow = 0;
    g_viewerPreferences.AutoPageFace = 0;
    g_viewerPreferences.StartAtLeft = 2;
    g_viewerPreferences.ReadingOrder = 2;
    g_viewerPreferences.ShowPageTurnHandle = 0;
    if (!gMediaProbeStarted) {
      gMediaProbeStarted = true;
      // The probe runs on its own thread at the lowest priority, so start-up does not wait for it.
      AfxBeginThread(MediaProbeThread, nullptr, THREAD_PRIORITY_LOWEST);
    }
  }
  StartupMark("settings");
  gAutoDetectWebAddresses = 0;
  g_viewerPreferences.DefaultPageTurnMode = 0;
  g_viewerPreferences.DefaultViewMode = 1;

  // The template ties document, frame and view together and belongs to the application once added.
  // ProcessShellCommand needs it to make the main window, so it must be registered before that
  // call.
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuorrelDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CQuorrelView)));
  // The shell may hand a document to the running viewer over DDE.
  EnableShellOpen(m_pszExeName);

  CCommandLineInfo cmdInfo;
  // The framework's own reading of the command line runs beside the program's passes; the two are
  // joined below, before finishShellCommand.
  ParseCommandLine(cmdInfo);

  // With both switches given, the default-viewer one wins and the other is ignored.
  if (values.setDefaultViewer || values.setDefaultTavroViewer) {
    if (values.setDefaultViewer)
      RegisterPdfViewer();
    else
      RegisterTavroViewer();
    NotifyAssociationChanged();
    ::PostQuitMessage(0);  // served: the process ends without a window
    return TRUE;
  }

  if (!kv::app::readPass3(args, values)) return FALSE;
  // The first copy lets the skin step and pass 4 run with the globals already set. The second,
  // further down, adds the skin's panel requests and what pass 4 and finishShellCommand changed.
  copyValues(values);

  if (!gSkinFile.IsEmpty()) {
    ApplyIniPreferences(gSkinFolder + L"\\" + gSkinFile);
    if (CIniFile* ini = OpenSkinIniFile(gSkinFile)) {
      const CIniSection preferences(*ini, L"Preferences"), panels(*ini, L"Panel");
      // The current value is passed as the default, so a key missing from the skin leaves the
      // setting as it was.
      gAutoSaveBookmark = preferences.GetInt(L"AutoSaveBookmark", gAutoSaveBookmark) != 0;
      gAutoSaveAnnotation = preferences.GetInt(L"AutoSaveAnnotation", gAutoSaveAnnotation) != 0;
      gInitialFitSingle = preferences.GetInt(L"InitialFitSingle", gInitialFitSingle);
      gInitialFitDouble = preferences.GetInt(L"InitialFitDouble", gInitialFitDouble);
      // The order must match the indices of panelRequest, because the loop below uses one index
      // for both.
      static const wchar_t* const kPanelKeys[kv::app::kPanelCount] = {L"ShowOutline",    L"ShowBookmark",
                                                                      L"ShowPageThumb",  L"ShowSearch",
                                                                      L"ShowAnnotation", L"ShowEmbeddedFile"};
      for (int i = 0; i < kv::app::kPanelCount; ++i) {
        // -1 stands for a missing key. With a request of 1 from the command line, ShowSearch=0 in
        // the skin turns it into 0, while a skin without that key leaves it at 1.
        const int request = panels.GetInt(kPanelKeys[i], -1);
        if (request >= 0) values.panelRequest[i] = request;
      }
      CloseSkinIniFile(ini);
    }
  }
  StartupMark("skin settings");

  kv::app::readPass4(args, values);
  // Keeps the setting this run began with; ExitInstance saves gApplySkin itself, not this copy.
  gSkinAtStart = gApplySkin;

  // The framework's command and file name go into the values, finishShellCommand settles them
  // together with the program's own switches, and the result goes back into cmdInfo for
  // ProcessShellCommand.
  values.shellCommand = cmdInfo.m_nShellCommand;
  values.fileName = cmdInfo.m_strFileName.GetString();
  kv::app::finishShellCommand(values);
  copyValues(values);
  cmdInfo.m_nShellCommand = values.shellCommand;
  cmdInfo.m_strFileName = values.fileName.c_str();

  // What the reader reads of the application.
  gReaderApp.hasApplication = true;
  gReaderApp.textbookTitle = m_strCourseTitle;
  gReaderApp.courseDocument = m_strCourseDocument;
  // The lambda captures nothing and looks the application up on each call, so it answers false
  // when there is none.
  gReaderApp.isCourseDocument = [](LPCWSTR text) {
    auto* app = dynamic_cast<CQuorrelApp*>(AfxGetApp());
    return app && app->IsCourseDocument(text);
  };

  // Creates or opens the document, and with it the frame; on failure the program ends here.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  StartupMark("shell command");

  if (m_pMainWnd) {
    // The title replaces the window's text only when a document is waiting to be opened as well.
    if (!gPendingDocument.IsEmpty() && !gDocumentTitle.IsEmpty()) m_pMainWnd->SetWindowText(gDocumentTitle);
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowMainWindow();
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    StartupMark("main window shown");
  }
  if (gSingleInstanceMode) {
    const HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // Leaves this window for the next "/single" start to find. Window handles have 32 significant
    // bits even in a 64-bit process, so a DWORD holds one. Without a window 0 is stored, which the
    // reading side skips.
    WriteRegistryDWord(L"_SingleInstanceMainWnd_", static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(main)));
  }
  // The dialogs' rich-edit controls are not needed for the first screen: their library loads at
  // the first idle moment, after the window (and a document given to open) has been painted.
  m_richEditLoadDue = true;
  StartupMark("InitInstance ends");
  return TRUE;
}

// The flag is cleared before the load, so a library that fails to load is not tried again at each
// idle moment.
BOOL CQuorrelApp::OnIdle(LONG lCount) {
  if (m_richEditLoadDue) {
    m_richEditLoadDue = false;
    if (!m_hRichEditLibrary) m_hRichEditLibrary = ::LoadLibraryW(L"Msftedit.dll");
  }
  return CWinApp::OnIdle(lCount);
}

// The engine is freed before GDI+ is shut down, because no GDI+ object may be used or deleted
// after the shutdown. Handles and flags are reset once released, so a second call would not
// release them twice.
int CQuorrelApp::ExitInstance() {
  WriteRegistryDWord(L"ApplySkin", static_cast<DWORD>(gApplySkin));
  if (gEngineGlobalsMade) {
    FreeEngineGlobals();
    gEngineGlobalsMade = false;
  }
  if (gGdiplusToken) {
    Gdiplus::GdiplusShutdown(gGdiplusToken);
    gGdiplusToken = 0;
  }
  WriteRegistryDWord(L"UITheme", 2);
  ::CoUninitialize();
  if (m_hSingleInstanceMutex) {
    ::CloseHandle(m_hSingleInstanceMutex);
    m_hSingleInstanceMutex = nullptr;
  }
  if (m_hRichEditLibrary) {
    ::FreeLibrary(m_hRichEditLibrary);
    m_hRichEditLibrary = nullptr;
  }
  // The framework's code is kept when it is nonzero: 3 stays 3 even after a failed direct print,
  // while 0 becomes 1.
  const int code = CWinApp::ExitInstance();
  // A print asked for on the command line that did not reach paper ends with a failure code.
  const int result = code == 0 && gDirectPrintFailed ? 1 : code;
  // A clip's render still stuck in the system's media framework would crash the library teardown.
  EndProcessIfRendersStuck(static_cast<unsigned>(result));
  return result;
}

// Shows the box with its buttons in the chosen interface language, which MessageBoxExW takes as an
// argument.
int CQuorrelApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  if (m_uiLanguageId == 0) return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
  // The box belongs to the window the user works in (the main window's last active popup). That
  // window may have been disabled by a modal loop under it: enabled again, it gets the focus back
  // when the box closes; the top-level window above it is enabled again at the end.
  HWND top = nullptr;
  // With no parent given, MFC disables the top-level window and reports it in top, or leaves top
  // null if it disabled nothing. That is why the end of this method enables top only when it is
  // set.
  CWnd* ownerWnd = CWnd::GetSafeOwner(nullptr, &top);
  HWND owner = ownerWnd ? ownerWnd->m_hWnd : nullptr;
  if (owner && owner != top) ::EnableWindow(owner, TRUE);
  // F1 in the box asks for the prompt's help topic: the owner keeps the context when it is a
  // window of this process that answers the context's address, else the application does.
  DWORD* context = &m_dwPromptContext;
  DWORD ownerProcess = 0;
  if (owner) ::GetWindowThreadProcessId(owner, &ownerProcess);
  // The answer to the message is a plain address, which has a meaning only inside the process that
  // gave it; one from another process must not be dereferenced.
  if (owner && ownerProcess == ::GetCurrentProcessId()) {
    if (const LRESULT address = ::SendMessageW(owner, kHelpPromptAddressMessage, 0, 0))
      context = reinterpret_cast<DWORD*>(address);
  }
  // The old context is put back after the box closes, so a box shown from within another returns
  // the outer prompt's help topic. Prompt id 0x0102, for instance, gives context 0x30102 while its
  // box is open.
  const DWORD previousContext = *context;
  if (nIDPrompt != 0) *context = kPromptHelpContextBase + nIDPrompt;
  const int result = ::MessageBoxExW(owner, lpszPrompt, m_pszAppName ? m_pszAppName : L"",
                                     WithDefaultIcon(nType), m_uiLanguageId);
  *context = previousContext;
  if (top) ::EnableWindow(top, TRUE);
  return result;
}

// TRUE asks for the printer set-up dialog instead of the print dialog; DoPrintDialog keeps the
// chosen printer with the application.
void CQuorrelApp::OnFilePrintSetup() {
  CPrintDialog dialog(TRUE);
  DoPrintDialog(&dialog);
}

void CQuorrelApp::OnAppAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}

void CQuorrelApp::OnFileOpen() {
  CString title = LoadResString(IDS_OPEN_TITLE);
  CString filter = LoadResString(IDS_SAVE_COPY_FILTER);
  // Used when the resources in force have no filter text, so the dialog still offers a file type.
  if (filter.IsEmpty()) filter = L"All Dorvan Files(*.dorvan;*.DORVAN)|*.dorvan;*.DORVAN|";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_HIDEREADONLY, filter, m_pMainWnd);
  // m_ofn stores only the pointer, so the title string has to live until DoModal returns. The
  // filter index below counts from 1.
  dialog.m_ofn.lpstrTitle = title.GetString();
  dialog.m_ofn.nFilterIndex = 1;
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  if (FileExists(path))
    OpenDocumentFile(path);
  else
    ::MessageBoxW(nullptr,
                  L"\uC874\uC7AC\uD558\uC9C0 \uC54A\uB294 \uD30C\uC77C\uC785\uB2C8\uB2E4. \uB2E4\uC2DC "
                  L"\uD655\uC778\uD574 \uC8FC\uC138\uC694!",
                  L"\uD30C\uC77C \uC5C6\uC74C", MB_ICONWARNING);
}

// Searches the documents of lessons and of their parts, and stops at the first match. The text
// needs to be only a portion of the stored name, in the same case: "unit1" matches
// "books/unit1.pdf". A null text matches nothing.
bool CQuorrelApp::IsCourseDocument(LPCWSTR text) const {
  if (!text) return false;
  for (const Group& group : m_courseTable) {
    for (const Section& section : group.sections) {
      for (const Lesson& lesson : section.lessons) {
        if (lesson.document.Find(text) >= 0) return true;
        for (const LessonPart& part : lesson.parts) {
          if (part.document.Find(text) >= 0) return true;
        }
      }
    }
  }
  return false;
}
