/*
 * Brings the engine up and down for the viewer and carries its reports and texts across.
 * InitEngineGlobals and FreeEngineGlobals are counted: the first call builds the settings and
 * installs the callbacks, and the last release saves the preferences and removes them. Reports can
 * arrive on any thread; they pass through a locked queue and a message-only window to the thread
 * that shows the boxes. The text helpers below serve both this set-up and other callers.
 */
#include "shell/EngineSetup.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "shell/EngineSetupRules.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/EngineStrings.h"
#include "engine/core/base/ErrorReport.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"

namespace {

int gEngineUseCount = 0;

// The program's string table as the engine reads it; texts are kept so that the pointers
// handed out stay valid.
class ResourceEngineStrings : public EngineStrings {
public:
  // Answers null for a missing or empty entry, which is not cached and so is looked up again next
  // time. The pointers stay good because a std::map does not move its nodes on insertion and
  // nothing is erased. The cast relies on wchar_t being 16 bits wide on Windows.
  const char16_t* getText(int id) override {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_texts.find(id);
    if (it == m_texts.end()) {
      const CString text = LoadResString(static_cast<UINT>(id));
      if (text.IsEmpty()) return nullptr;
      it = m_texts
               .emplace(id,
                        std::u16string(reinterpret_cast<const char16_t*>(text.GetString()), text.GetLength()))
               .first;
    }
    return it->second.c_str();
  }

private:
  std::mutex m_lock;
  std::map<int, std::u16string> m_texts;
};

ResourceEngineStrings gResourceStrings;

// Reports waiting for the user-interface thread. A worker only queues and posts, so it never
// waits on a box (or on anything) while it may hold a lock of its own.
constexpr UINT kShowReports = WM_APP + 1;
// Further reports are dropped while this many wait, so a failing document cannot pile up boxes
// without end.
constexpr size_t kMaxPendingReports = 8;
// Guards the queue, gShownReport and gShowingReport.
std::mutex gReportLock;
std::deque<std::string> gPendingReports;
std::string gShownReport;
bool gShowingReport = false;
HWND gReportWindow = nullptr;

LRESULT CALLBACK reportWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowReports) {
    ShowPendingEngineReports();
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Windows delivers a window's posted messages on the thread that created it, so the first
// InitEngineGlobals call must come from the user-interface thread. HWND_MESSAGE makes the window
// invisible and message-only.
void createReportWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = reportWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroEngineReports";
  ::RegisterClassW(&wc);
  gReportWindow = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
}

// The target must hold 1025 bytes: up to 1024 of text plus the terminator.
void copyFolder(char* target, const std::string& utf8) {
  const size_t n = utf8.size() < 1024 ? utf8.size() : 1024;
  memcpy(target, utf8.data(), n);
  target[n] = '\0';
}

// The preferences code reaches the engine through these two hooks; the null checks cover the time
// before the settings exist or after they are deleted.
bool engineAntialias() { return gEngineSettings && gEngineSettings->getAntialias(); }
void setEngineAntialias(const char* yesOrNo) {
  if (gEngineSettings) gEngineSettings->setAntialias(yesOrNo);
}

}  // namespace

int InitEngineGlobals(LPCWSTR baseFolder, HINSTANCE resourceLibrary) {
  const CString temp = GetTempFolder();
  if (!temp.IsEmpty()) setTempDir(CStringToUtf8(temp).c_str());
  const std::string base = CStringToUtf8(baseFolder ? baseFolder : L"");
  if (!base.empty()) copyFolder(baseDirPath, base);

  // The settings are built only once; later calls refresh the folders above and raise the count.
  if (gEngineUseCount == 0 && !gEngineSettings) {
    const std::string text = kv::app::engineConfigurationText(base);
    const CString name =
        kv::app::engineConfigurationFileName(temp.GetString(), ::GetCurrentProcessId()).c_str();
    if (FILE* f = _wfopen(name, L"w")) {
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
    // EngineSettings takes its configuration from a file, so the text is written to a temporary
    // one, named with forward slashes for the engine, and deleted as soon as the constructor
    // returns.
    std::string engineName = CStringToUtf8(name);
    for (char& c : engineName) {
      if (c == '\\') c = '/';
    }
    gEngineSettings = new EngineSettings(engineName.c_str());
    ::DeleteFileW(name);
    if (gEngineSettings) {
      errorCallback = EngineErrorCallback;
      errorCallbackContext = nullptr;
      EngineStrings::install(&gResourceStrings);
      if (!gReportWindow) createReportWindow();
      gEngineSettings->setupBaseFonts(CStringToUtf8(CString(baseFolder) + L"\\Resource\\fonts").c_str());
      const CString program = ProgramFolder();
      // When the program runs from another folder than the base folder, its own fonts are added as
      // well. The comparison ignores case, as Windows paths do, so one folder is not set up twice.
      if (program.CompareNoCase(baseFolder ? baseFolder : L"") != 0)
        gEngineSettings->setupBaseFonts(CStringToUtf8(program + L"\\Resource\\fonts").c_str());
      // The hooks are installed before the preferences are loaded, so that loading can already
      // reach the engine's antialias setting.
      g_pfnGetEngineAntialias = engineAntialias;
      g_pfnSetEngineAntialias = setEngineAntialias;
      LoadViewerPreferences();
    }
    // From here on LoadResString looks in this library first.
    if (resourceLibrary) AfxSetResourceHandle(resourceLibrary);
  }
  ++gEngineUseCount;
  return 1;
}

int FreeEngineGlobals() {
  // A call without a matching InitEngineGlobals does nothing, since the count never falls below
  // zero.
  if (gEngineUseCount > 0 && --gEngineUseCount == 0) {
    // Saving comes first, while the settings and the antialias hooks still exist.
    SaveViewerPreferences();
    g_pfnGetEngineAntialias = nullptr;
    g_pfnSetEngineAntialias = nullptr;
    errorCallback = nullptr;
    EngineStrings::install(nullptr);
    delete gEngineSettings;
    gEngineSettings = nullptr;
    if (gReportWindow) {
      ::DestroyWindow(gReportWindow);
      gReportWindow = nullptr;
    }
  }
  return 1;
}

int EngineUseCount() { return gEngineUseCount; }

void EngineErrorCallback(void*, int category, int position, const char* message) {
  if (!kv::app::engineReportIsShown(category)) return;
  std::string text = kv::app::engineReportText(category, position, message ? message : "");
  HWND window = nullptr;
  {
    // This lock must end before the report is shown below: ShowPendingEngineReports takes the same
    // mutex, which is not recursive.
    std::lock_guard<std::mutex> guard(gReportLock);
    // A repeat of the report on screen or of one still queued is dropped, so an error raised in a
    // loop gives one box at a time.
    if (gShowingReport && text == gShownReport) return;
    for (const std::string& pending : gPendingReports) {
      if (pending == text) return;
    }
    if (gPendingReports.size() >= kMaxPendingReports) return;
    gPendingReports.push_back(std::move(text));
    window = gReportWindow;
  }
  // Posting returns at once, unlike sending, which would wait for the other thread. Without a
  // window, only the application's main thread may show the box directly; a report from another
  // thread stays queued.
  if (window)
    ::PostMessageW(window, kShowReports, 0, 0);
  else if (::GetCurrentThreadId() == (AfxGetApp() ? AfxGetApp()->m_nThreadID : 0))
    ShowPendingEngineReports();
}

// Takes one report at a time and shows it with the lock released, so workers can go on queuing.
// The message box runs its own message loop, which may call this function again; gShowingReport
// makes that inner call return, and the outer loop then picks up what was added.
void ShowPendingEngineReports() {
  for (;;) {
    std::string text;
    {
      std::lock_guard<std::mutex> guard(gReportLock);
      // A box is open further up this thread's stack: its loop comes back here when it ends.
      if (gShowingReport || gPendingReports.empty()) return;
      text = std::move(gPendingReports.front());
      gPendingReports.pop_front();
      gShownReport = text;
      gShowingReport = true;
    }
    // The length -1 makes the count include the terminator, which lets ReleaseBuffer find the end
    // of the text.
    const int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0);
    CString wide;
    if (n > 0) {
      LPWSTR buffer = wide.GetBuffer(n);
      ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, buffer, n);
      wide.ReleaseBuffer();
    }
    AfxMessageBox(wide, MB_OK);
    std::lock_guard<std::mutex> guard(gReportLock);
    gShowingReport = false;
    gShownReport.clear();
  }
}

CString LoadResString(UINT id) {
  CString text;
  HINSTANCE resources = AfxGetResourceHandle();
  if (resources && text.LoadString(resources, id)) return text;
  // The language library may lack an entry; the program's own table then serves.
  HINSTANCE program = ::GetModuleHandleW(nullptr);
  if (program != resources) text.LoadString(program, id);
  return text;
}

CString ByteStringToCString(const ByteString* text) {
  if (!text) return CString();
  // The length is passed along because PDF strings may hold zero bytes, as UTF-16 text does.
  const std::wstring wide = kv::app::byteStringToUtf16(reinterpret_cast<const unsigned char*>(text->data),
                                                       static_cast<size_t>(text->length));
  return CString(wide.c_str(), static_cast<int>(wide.size()));
}

CString Utf8ToCString(const char* bytes) {
  if (!bytes) return CString();
  const std::wstring wide = kv::app::utf8ToUtf16(bytes);
  return CString(wide.c_str(), static_cast<int>(wide.size()));
}

std::string CStringToUtf8(LPCWSTR text) {
  ByteString* utf8 = wideToUtf8(text ? text : L"");
  std::string out(utf8->data, static_cast<size_t>(utf8->length));
  // wideToUtf8 hands over a new object, so it is freed once its bytes are copied.
  delete utf8;
  return out;
}

int GetModuleVersionString(HMODULE module, LPWSTR buffer) {
  buffer[0] = L'\0';
  wchar_t path[MAX_PATH] = {};
  if (!::GetModuleFileNameW(module, path, MAX_PATH)) return 0;
  return GetFileVersionString(path, buffer);
}

int GetFileVersionString(LPCWSTR path, LPWSTR buffer) {
  // Cleared first, so each failing return leaves an empty string.
  buffer[0] = L'\0';
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return 0;
  std::string data(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // VerQueryValueW sets info to point into data, so data must live until the numbers are printed.
  if (!::GetFileVersionInfoW(path, 0, size, data.data()) ||
      !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
    return 0;
  // Each DWORD packs two 16-bit numbers: 0x00030001 and 0x0002000A print as "3,1,2,10".
  return swprintf(buffer, 100, L"%d,%d,%d,%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                  HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
}

CString ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(path, static_cast<int>(n));
  const int slash = folder.ReverseFind(L'\\');
  // "C:\App\viewer.exe" gives "C:\App"; a path without a backslash is returned whole.
  return slash >= 0 ? folder.Left(slash) : folder;
}
