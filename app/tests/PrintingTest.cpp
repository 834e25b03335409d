// Kaviro.exe prints through the test printer of the prefix (Wine's PostScript driver writing
// C:\kaviro-test-printer.ps): "/print" without a dialog, telling the notify window of each page,
// cancelled from the progress dialog, and ending also when the document does not open.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AppTestSupport.h"
#include "app/tests/PrintedSheets.h"
#include "tests/support/PdfFixture.h"

namespace {

const wchar_t kPrinter[] = L"Kaviro Test PostScript";
const wchar_t kPrinterFile[] = L"C:\\kaviro-test-printer.ps";
const UINT kPrintNotify = WM_USER + 112;

std::vector<std::pair<int, int>> g_seen;
// When set, the progress dialog's Cancel is pressed as the second (2, 0) arrives.
bool g_cancelOnSecondTwo = false;
bool g_cancelDelivered = false;
DWORD g_viewerProcess = 0;

LRESULT CALLBACK NotifyProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kPrintNotify) {
    g_seen.push_back({static_cast<int>(w), static_cast<int>(l)});
    int twos = 0;
    for (const auto& s : g_seen) twos += s == std::make_pair(2, 0);
    if (g_cancelOnSecondTwo && twos == 2 && static_cast<int>(l) == 0 && g_seen.size() == 3) {
      if (HWND progress = apptest::findDialog(g_viewerProcess)) {
        // The dialog's Cancel button, pressed as the user would; the viewer takes it in its
        // abort procedure after the page.
        DWORD_PTR result = 0;
        g_cancelDelivered = SendMessageTimeoutW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                                reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)),
                                                SMTO_BLOCK, 60000, &result) != 0;
      }
    }
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

HWND MakeNotifyWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = NotifyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KaviroPrintNotifyTest";
  RegisterClassW(&wc);
  return CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

// Rows of the slow page's grid (of 100 boxes each).
const int kSlowRows = 100;

std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// Three pages with a mark each (a box at a page's own place). With a slow second page, that
// page also holds a grid of small boxes that takes the printer a good while, so that a Cancel
// pressed as it starts arrives while it prints.
std::wstring WriteThreePages(std::wstring path = TempFile(L"kv_print_three.pdf"),
                             bool slowSecondPage = false) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  for (int i = 0; i < 3; ++i) {
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                     std::to_string(bodies.size() + 2) + " 0 R >>");
    std::string content = "0 0 0 rg " + std::to_string(72 + 150 * i) + " 600 100 100 re f";
    if (slowSecondPage && i == 1)
      for (int y = 0; y < kSlowRows; ++y)
        for (int x = 0; x < 100; ++x)
          content += "\n" + std::to_string(x % 2) + " 0 0 rg " + std::to_string(56 + 5 * x) + " " +
                     std::to_string(80 + 5 * y) + " 4 4 re f";
    bodies.push_back(streamObject(content));
  }
  const std::string pdf = makePdf(bodies);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, pdf.data(), static_cast<DWORD>(pdf.size()), &written, nullptr);
  CloseHandle(f);
  return path;
}

int PrintedPages() {
  HANDLE f = CreateFileW(kPrinterFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -1;
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(f);
  int pages = 0;
  for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1)) ++pages;
  return pages;
}

// Runs Kaviro.exe with the arguments, handling this thread's messages as they come until it
// ends; with answerBoxes, a message box of the viewer is answered with OK.
int RunViewer(const std::wstring& arguments, bool answerBoxes = false, DWORD timeoutMs = 60000) {
  apptest::Started viewer(L"\"" + apptest::kaviroPath() + L"\" " + arguments);
  if (!viewer.ok()) return -2;
  g_viewerProcess = viewer.info.dwProcessId;
  const DWORD deadline = GetTickCount() + timeoutMs;
  while (GetTickCount() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (answerBoxes)
      if (HWND box = apptest::findDialog(viewer.info.dwProcessId)) PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (MsgWaitForMultipleObjects(1, &viewer.info.hProcess, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) break;
  }
  const int code = viewer.wait(1000);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return code;
}

class Printing : public ::testing::Test {
protected:
  void SetUp() override {
    HDC dc = CreateDCW(L"WINSPOOL", kPrinter, nullptr, nullptr);
    if (!dc) GTEST_SKIP() << "no test printer in this prefix (tools/wine-prefix registers it)";
    DeleteDC(dc);
    ASSERT_TRUE(SetDefaultPrinterW(kPrinter));
    DeleteFileW(kPrinterFile);
    g_seen.clear();
    g_cancelOnSecondTwo = false;
    notify = MakeNotifyWindow();
    ASSERT_NE(notify, nullptr);
  }
  void TearDown() override {
    if (notify) DestroyWindow(notify);
  }
  std::wstring Arguments(const std::wstring& file) {
    return L"\"" + file + L"\" /page:2 /print /prnnotifyee:" +
           std::to_wstring(static_cast<long long>(reinterpret_cast<INT_PTR>(notify)));
  }
  HWND notify = nullptr;
};

}  // namespace

TEST_F(Printing, PrintPrintsEveryPageWithoutADialogTellsTheNotifyWindowAndExits) {
  const std::wstring file = WriteThreePages();
  EXPECT_NE(RunViewer(Arguments(file)), -1) << "the viewer did not end";
  EXPECT_EQ(g_seen, (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(PrintedPages(), 3);
}

#ifdef KAVIRO_APP_PRINTED
// Every page that "/print" prints, kept with its place for kv_app_print_peer_check, which
// compares Ghostscript's rendering of each sheet with mutool's drawing of the page: the
// fixture's boxes and a corpus textbook.
TEST_F(Printing, PrintedSheetsAreKeptForTheComparisonWithMutool) {
  const std::string folder = KAVIRO_APP_PRINTED;
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  const std::string textbook =
      "Z:" + std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") +
      "/camlidl--camlidl-1.04.doc.pdf";
  const std::string three = folder + "/three.pdf";
  WriteThreePages(printedsheets::Wide(three));
  for (const auto& c : {std::make_pair(three, "kaviro-three-vector.ps"),
                        std::make_pair(textbook, "kaviro-textbook-vector.ps")}) {
    std::wstring file = printedsheets::Wide(c.first);
    std::replace(file.begin(), file.end(), L'/', L'\\');
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
      ADD_FAILURE() << "missing: " << c.first;
      continue;
    }
    DeleteFileW(kPrinterFile);
    EXPECT_NE(RunViewer(L"\"" + file + L"\" /print", false, 240000), -1)
        << "the viewer did not end: " << c.first;
    const int sheets = printedsheets::Record(folder, kPrinterFile, c.second, c.first);
    EXPECT_GT(sheets, 0) << c.first;
    EXPECT_EQ(PrintedPages(), sheets) << c.first;
  }
}
#endif

TEST_F(Printing, CancelInTheProgressDialogEndsTheSequenceEarly) {
  // Page 2 prints for long enough that Cancel, pressed as its (2, 0) arrives, always reaches
  // the progress dialog before the page ends: the abort procedure after the page takes it.
  const std::wstring file = WriteThreePages(TempFile(L"kv_print_slow.pdf"), true);
  g_cancelOnSecondTwo = true;
  g_cancelDelivered = false;
  EXPECT_NE(RunViewer(Arguments(file), false, 240000), -1) << "the viewer did not end";
  EXPECT_TRUE(g_cancelDelivered) << "the progress dialog was not there to cancel";
  EXPECT_EQ(g_seen, (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {2, 0}, {2, -1}}));
}

TEST_F(Printing, ADocumentThatFailsToOpenStillEndsThePrintRun) {
  const std::wstring missing = TempFile(L"kv_print_no_such_file.pdf");
  DeleteFileW(missing.c_str());
  EXPECT_NE(RunViewer(Arguments(missing), true), -1) << "the viewer did not end";
  EXPECT_TRUE(g_seen.empty());
  // A notify value that is no window only loses the messages.
  const std::wstring file = WriteThreePages();
  EXPECT_NE(RunViewer(L"\"" + file + L"\" /print /prnnotifyee:12345"), -1) << "the viewer did not end";
  EXPECT_EQ(PrintedPages(), 3);
}

namespace {

std::string PrinterFileText() {
  HANDLE f = CreateFileW(kPrinterFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(f);
  return text;
}

// The test printer's DEVMODE turned to landscape, written whole or cut to `keep` bytes.
std::wstring WriteLandscapeDevMode(const wchar_t* name, size_t keep) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr)) return L"";
  const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
  std::vector<BYTE> bytes(size > 0 ? size : 0);
  auto* mode = reinterpret_cast<DEVMODEW*>(bytes.data());
  const bool ok = size > 0 && DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), mode,
                                                  nullptr, DM_OUT_BUFFER) == IDOK;
  ClosePrinter(printer);
  if (!ok) return L"";
  mode->dmFields |= DM_ORIENTATION;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  const size_t whole = static_cast<size_t>(mode->dmSize) + mode->dmDriverExtra;
  const std::wstring path = TempFile(name);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(std::min(keep, whole)), &written, nullptr);
  CloseHandle(f);
  return path;
}

}  // namespace

TEST_F(Printing, TheShellsPrintCommandsPrintAndExitAndPrintToTakesAWholeDevMode) {
  const std::wstring file = WriteThreePages();
  const std::wstring landscape = WriteLandscapeDevMode(L"kv_landscape.devmode", size_t(-1));
  const std::wstring damaged = WriteLandscapeDevMode(L"kv_damaged.devmode", 100);
  ASSERT_FALSE(landscape.empty());
  const std::wstring printTo =
      L" /pt \"" + file + L"\" \"" + kPrinter + L"\" wineps.drv \"" + kPrinterFile + L"\"";
  const struct {
    std::wstring arguments;
    const char* orientation;
  } cases[] = {
      {L"/p \"" + file + L"\"", "%%Orientation: Portrait"},
      {L"/devmode:" + landscape + printTo, "%%Orientation: Landscape"},
      // A DEVMODE file that does not hold the whole structure is ignored.
      {L"/devmode:" + damaged + printTo, "%%Orientation: Portrait"},
  };
  for (const auto& c : cases) {
    DeleteFileW(kPrinterFile);
    const std::string shown(c.arguments.begin(), c.arguments.end());
    EXPECT_NE(RunViewer(c.arguments), -1) << "the viewer did not end: " << shown;
    EXPECT_EQ(PrintedPages(), 3) << shown;
    EXPECT_NE(PrinterFileText().find(c.orientation), std::string::npos) << shown;
  }
}

namespace {

// The text of a message box: its static control's.
std::wstring BoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (lstrcmpiW(cls, L"Static") != 0) return TRUE;
        wchar_t buffer[512] = {};
        GetWindowTextW(child, buffer, 512);
        if (!*buffer) return TRUE;
        *reinterpret_cast<std::wstring*>(out) = buffer;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// Wine takes the default printer from the user's "Device" value; naming a printer that does not
// exist leaves the session without one until the next SetUp chooses the test printer again.
bool ForgetDefaultPrinter() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", 0,
                    KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const wchar_t value[] = L"Kaviro No Such Printer,winspool,FILE:";
  const bool done = RegSetValueExW(key, L"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                   sizeof(value)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return done;
}

}  // namespace

// "/print" with no printer to print on says so, and the program ends with a failure code when the
// message is answered instead of ending in silence as if the pages were printed; a document that
// does not open ends with a failure code too.
TEST_F(Printing, WithoutAPrinterPrintSaysSoAndEndsWithAFailureCode) {
  const std::wstring file = WriteThreePages();
  ASSERT_TRUE(ForgetDefaultPrinter());
  struct Restore {
    ~Restore() { SetDefaultPrinterW(kPrinter); }
  } restore;

  apptest::Started viewer(L"\"" + apptest::kaviroPath() + L"\" \"" + file + L"\" /print");
  ASSERT_TRUE(viewer.ok());
  const HWND box = apptest::waitForDialog(viewer.info.dwProcessId);
  ASSERT_NE(box, nullptr) << "no message";
  EXPECT_EQ(BoxText(box), L"Could not start print job.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  const int code = viewer.wait(20000);
  EXPECT_NE(code, -1) << "the viewer did not end";
  EXPECT_NE(code, 0);
  EXPECT_EQ(PrintedPages(), -1);  // nothing spooled

  SetDefaultPrinterW(kPrinter);
  const std::wstring missing = TempFile(L"kv_print_missing.pdf");
  DeleteFileW(missing.c_str());
  EXPECT_NE(RunViewer(L"\"" + missing + L"\" /print", true), 0);
  EXPECT_EQ(RunViewer(L"\"" + file + L"\" /print"), 0);  // a print that reached paper
  EXPECT_EQ(PrintedPages(), 3);
}

// The application's Print Setup command (57606) opens the system's printer set-up over the
// application's printer, and Cancel leaves the program running.
TEST_F(Printing, PrintSetUpOpensTheSystemsDialog) {
  apptest::Started viewer(L"\"" + apptest::kaviroPath() + L"\"");
  ASSERT_TRUE(viewer.ok());
  const HWND frame = apptest::waitForWindow(viewer.info.dwProcessId, L"KaviroMainFrame", 60000);
  ASSERT_NE(frame, nullptr);
  PostMessageW(frame, WM_COMMAND, 57606, 0);
  const HWND dialog = apptest::waitForDialog(viewer.info.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no printer set-up";
  // The set-up's printer list names the test printer.
  std::wstring names;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        *reinterpret_cast<std::wstring*>(out) += std::wstring(text) + L"\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&names));
  EXPECT_NE(names.find(kPrinter), std::wstring::npos);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(50);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindow(frame));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.wait(20000), 0);
}
