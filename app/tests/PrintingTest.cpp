// Kaviro.exe prints through the test printer of the prefix (Wine's PostScript driver writing
// C:\kaviro-test-printer.ps): "/print" without a dialog, telling the notify window of each page,
// cancelled from the progress dialog, and ending also when the document does not open.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/AppTestSupport.h"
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
                                                SMTO_BLOCK, 5000, &result) != 0;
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

std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// Three pages with a mark each (a box at a page's own place).
std::wstring WriteThreePages() {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  for (int i = 0; i < 3; ++i) {
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                     std::to_string(bodies.size() + 2) + " 0 R >>");
    bodies.push_back(streamObject("0 0 0 rg " + std::to_string(72 + 150 * i) + " 600 100 100 re f"));
  }
  const std::string pdf = makePdf(bodies);
  const std::wstring path = TempFile(L"kv_print_three.pdf");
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
int RunViewer(const std::wstring& arguments, bool answerBoxes = false) {
  apptest::Started viewer(L"\"" + apptest::kaviroPath() + L"\" " + arguments);
  if (!viewer.ok()) return -2;
  g_viewerProcess = viewer.info.dwProcessId;
  const DWORD deadline = GetTickCount() + 60000;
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

TEST_F(Printing, CancelInTheProgressDialogEndsTheSequenceEarly) {
  const std::wstring file = WriteThreePages();
  g_cancelOnSecondTwo = true;
  g_cancelDelivered = false;
  EXPECT_NE(RunViewer(Arguments(file)), -1) << "the viewer did not end";
  // (MainWindowPrinting cancels within a page in process, where the timing is the test's.)
  if (!g_cancelDelivered) GTEST_SKIP() << "the print ended before Cancel could be pressed";
  ASSERT_GE(g_seen.size(), 4u);
  EXPECT_EQ((std::vector<std::pair<int, int>>(g_seen.begin(), g_seen.begin() + 3)),
            (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {2, 0}}));
  // The print stops at the page during which Cancel arrived: page 2 when printing it takes the
  // test's reaction time, page 3 when the stand-in page printer outran the notification. The
  // end says the print stopped early at that page, and nothing comes after it.
  const std::pair<int, int> last = g_seen.back(), before = g_seen[g_seen.size() - 2];
  EXPECT_EQ(last.second, -1);
  EXPECT_EQ(last.first, before.first);
  EXPECT_GE(last.first, 2);
  EXPECT_LE(g_seen.size(), 5u);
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
