// Kaviro.exe over a corpus textbook, driven by WM_COMMAND from outside and read back through the
// view's zoom and scroll queries: the zoom and fit commands with the zoom ladder, layouts,
// rotations and pages, the page keys and the wheel, the history commands, and the book's
// notifications that carry no pointer. (Menus cannot be read from another process under Wine:
// their ticks are checked in process.)
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

const UINT kBookNotify = WM_USER + 100;
const WPARAM kQueryScroll = 2048;
const WPARAM kQueryScrollX = 2049;
const WPARAM kQueryScrollY = 2050;
const WPARAM kQueryZoom = 2051;
const int kViewPane = 0xE900;

std::wstring textbook() {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  std::string folder = corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev";
  std::string path = "Z:" + folder + "/r--R-intro.pdf";
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

// A viewer over the textbook; commands go to its frame as the menu sends them.
class CommandViewer : public apptest::Started {
public:
  explicit CommandViewer(const std::wstring& file)
      : Started(L"\"" + apptest::kaviroPath() + L"\" \"" + file + L"\"") {
    frame = apptest::waitForWindow(info.dwProcessId, L"KaviroMainFrame", 60000);
    if (!frame) return;
    for (int i = 0; i < 600 && !(view = GetDlgItem(frame, kViewPane)); ++i) Sleep(50);
    for (int i = 0; i < 600 && zoom() <= 0; ++i) Sleep(50);
  }
  ~CommandViewer() {
    if (frame) PostMessageW(frame, WM_CLOSE, 0, 0);
    wait(20000);
  }
  bool ready() { return frame && view && zoom() > 0; }
  // Sends the command and waits until what it posted (the book's page notifications) is handled.
  void command(UINT id) {
    SendMessageW(frame, WM_COMMAND, id, 0);
    Sleep(150);
    SendMessageW(view, WM_NULL, 0, 0);
  }
  // Sends a book notification to the view as another process can (no pointers), and waits until
  // what it posted is handled. Messages sent to this thread's windows meanwhile (a change of the
  // active window) are answered while it waits.
  LRESULT notify(WPARAM code, LPARAM value) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(view, kBookNotify, code, value, SMTO_NORMAL, 30000, &answer);
    Sleep(150);
    SendMessageW(view, WM_NULL, 0, 0);
    return static_cast<LRESULT>(answer);
  }
  int zoom() { return view ? static_cast<int>(SendMessageW(view, kBookNotify, kQueryZoom, 0)) : 0; }
  int scrollX() { return static_cast<int>(SendMessageW(view, kBookNotify, kQueryScrollX, 0)); }
  int scrollY() { return static_cast<int>(SendMessageW(view, kBookNotify, kQueryScrollY, 0)); }
  // Posts input to the view and waits until its thread has taken it.
  void post(UINT message, WPARAM w, LPARAM l) {
    PostMessageW(view, message, w, l);
    Sleep(200);
    SendMessageW(view, WM_NULL, 0, 0);
  }
  // The view records a history entry once a view has settled on the screen.
  void settle() { Sleep(1500); }

  HWND frame = nullptr;
  HWND view = nullptr;
};

class ViewCommands : public ::testing::Test {
protected:
  void SetUp() override {
    if (GetFileAttributesW(textbook().c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no corpus textbook";
    viewer = std::make_unique<CommandViewer>(textbook());
    ASSERT_TRUE(viewer->ready());
  }
  std::unique_ptr<CommandViewer> viewer;
};

TEST_F(ViewCommands, ZoomCommandsFitTogglesAndTheLadder) {
  CommandViewer& v = *viewer;
  const struct {
    UINT id;
    int zoom;
  } zooms[] = {{32773, 25},  {32774, 50},  {32775, 100}, {32776, 125},
               {32777, 150}, {32778, 200}, {32785, 400}};
  for (const auto& z : zooms) {
    v.command(z.id);
    EXPECT_EQ(v.zoom(), z.zoom) << z.id;
  }
  v.command(32823);
  const int width = v.zoom();
  EXPECT_NE(width, 400);
  // The second Fit Width only clears the fit mode: the zoom stays, and a third fits again.
  v.command(32823);
  EXPECT_EQ(v.zoom(), width);
  v.command(32775);
  v.command(32823);
  EXPECT_EQ(v.zoom(), width);
  v.command(32779);
  const int page = v.zoom();
  EXPECT_LT(page, width);  // a portrait page in a wide window
  v.command(32851);
  EXPECT_EQ(v.zoom(), page);  // its height decides its fit page

  // The ladder passes the fits: one step in from fit width and one back lands on it again.
  v.command(32823);
  v.command(32786);
  const int above = v.zoom();
  EXPECT_GT(above, width);
  v.command(32787);
  EXPECT_EQ(v.zoom(), width);
  // Landing on fit width set the fit mode: Fit Width now only clears it.
  v.command(32775);
  v.command(32823);
  v.command(32823);
  EXPECT_EQ(v.zoom(), width);

  // The tool bars' short ids act exactly as the classic ones.
  v.command(32775);
  v.command(311);
  EXPECT_EQ(v.zoom(), width);
  v.command(310);
  EXPECT_EQ(v.zoom(), page);
  v.command(309);
  EXPECT_GT(v.zoom(), page);
  v.command(307);
  EXPECT_EQ(v.zoom(), page);
}

TEST_F(ViewCommands, LayoutsRotationsAndPages) {
  CommandViewer& v = *viewer;
  // Single page at fit page: a quarter turn shows the page sideways at another fit zoom, and
  // the turn back restores it; the short id turns as well.
  v.command(32804);
  v.command(32803);
  const int upright = v.zoom();
  v.command(32814);
  const int sideways = v.zoom();
  EXPECT_NE(sideways, upright);
  v.command(32815);
  EXPECT_EQ(v.zoom(), upright);
  v.command(324);
  EXPECT_EQ(v.zoom(), sideways);
  v.command(32815);

  // In one column at 100% the first and last page are the top and the end of the document.
  v.command(32859);
  v.command(32775);
  v.command(32772);
  v.command(32796);  // the first page's top at the top of the window
  const int top = v.scrollY();
  EXPECT_LT(top, 20);
  v.command(32797);
  const int last = v.scrollY();
  EXPECT_GT(last, top + 1000);
  v.command(32796);
  EXPECT_EQ(v.scrollY(), top);
  v.command(32772);
  const int second = v.scrollY();
  EXPECT_GT(second, top);
  v.command(314);
  EXPECT_GT(v.scrollY(), second);
  v.command(313);
  EXPECT_EQ(v.scrollY(), second);
  v.command(315);
  EXPECT_EQ(v.scrollY(), last);
  v.command(312);
  EXPECT_EQ(v.scrollY(), top);
}

TEST_F(ViewCommands, PageKeysDoNothingWhileTheirCommandsTurnAndTheWheelScrollsNothing) {
  CommandViewer& v = *viewer;
  v.command(32859);
  v.command(32775);
  v.command(32772);
  v.command(32796);  // the first page's top at the top of the window
  const int top = v.scrollY();
  for (WPARAM key : {VK_NEXT, VK_SPACE, VK_DOWN, VK_RIGHT}) {
    v.post(WM_KEYDOWN, key, 1);
    v.post(WM_KEYUP, key, 0xC0000001);
    EXPECT_EQ(v.scrollY(), top) << "key " << key << " moved the view";
  }
  v.command(32772);
  const int second = v.scrollY();
  EXPECT_GT(second, top);
  // From there the keys back up the document do nothing either.
  for (WPARAM key : {VK_PRIOR, VK_UP, VK_LEFT}) {
    v.post(WM_KEYDOWN, key, 1);
    v.post(WM_KEYUP, key, 0xC0000001);
    EXPECT_EQ(v.scrollY(), second) << "key " << key << " moved the view";
  }
  // Home and End are the first and last page.
  v.post(WM_KEYDOWN, VK_END, 1);
  EXPECT_GT(v.scrollY(), top + 1000);
  v.post(WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(v.scrollY(), top);

  // The wheel scrolls nothing, even where the view could scroll.
  RECT r;
  GetWindowRect(v.view, &r);
  v.post(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * 3),
         MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_EQ(v.scrollY(), top);
  // The arrow commands scroll 20 pixels on an axis with a scroll bar.
  v.command(32783);
  EXPECT_EQ(v.scrollY(), top + 20);
  v.command(32782);
  EXPECT_EQ(v.scrollY(), top);
}

TEST_F(ViewCommands, HistoryReturnsToRecordedViewsAndANewViewCutsForward) {
  CommandViewer& v = *viewer;
  v.settle();
  v.command(32775);
  v.settle();
  v.command(32778);
  v.settle();
  v.command(32831);
  EXPECT_EQ(v.zoom(), 100);
  v.command(32829);
  EXPECT_EQ(v.zoom(), 200);
  v.command(317);  // the short id of Back
  EXPECT_EQ(v.zoom(), 100);
  v.settle();
  v.command(32785);
  v.settle();
  v.command(32829);  // nothing ahead any more
  EXPECT_EQ(v.zoom(), 400);
  v.command(32831);
  EXPECT_EQ(v.zoom(), 100);
}

}  // namespace

namespace {

// Answers a file dialog of the viewer with a path, and an overwrite question with Yes.
void answerSaveDialog(DWORD pid, const std::wstring& path) {
  HWND dialog = apptest::waitForDialog(pid);
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  HWND edit = apptest::firstVisibleEdit(dialog);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) {
    Sleep(20);
    if (HWND question = apptest::findDialog(pid, dialog)) PostMessageW(question, WM_COMMAND, IDYES, 0);
  }
  // A dialog that did not take the path would leave the next save to run inside it.
  const bool open = IsWindow(dialog) && IsWindowVisible(dialog);
  if (open) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(open) << "the save dialog did not take " << std::string(path.begin(), path.end());
  Sleep(500);
}

FILETIME writeTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

std::string head(const std::wstring& path, size_t bytes) {
  std::string text(bytes, '\0');
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "";
  text.resize(fread(&text[0], 1, bytes, f));
  fclose(f);
  return text;
}

}  // namespace

TEST(ViewSaveCopy, ACopyIsWrittenAndNoSpellingOfTheOpenFileIsWrittenOver) {
  if (GetFileAttributesW(textbook().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no corpus textbook";
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  // The host-side check (save_copy_check.py) names a folder of its own, where it then reads the
  // copy with qpdf and mutool.
  wchar_t kept[MAX_PATH] = {};
  const std::wstring folder = GetEnvironmentVariableW(L"KAVIRO_SAVE_COPY_FOLDER", kept, MAX_PATH) > 0
                                  ? std::wstring(kept)
                                  : std::wstring(temp) + L"kv_save_copy";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring open = folder + L"\\Textbook Copy Source.pdf";
  const std::wstring target = folder + L"\\copy.pdf";
  ASSERT_TRUE(CopyFileW(textbook().c_str(), open.c_str(), FALSE));
  DeleteFileW(target.c_str());
  CommandViewer v(open);
  ASSERT_TRUE(v.ready());

  PostMessageW(v.frame, WM_COMMAND, 57611, 0);
  answerSaveDialog(v.info.dwProcessId, target);
  EXPECT_EQ(head(target, 5), "%PDF-");
  WIN32_FILE_ATTRIBUTE_DATA source = {}, copy = {};
  GetFileAttributesExW(open.c_str(), GetFileExInfoStandard, &source);
  GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &copy);
  EXPECT_GT(copy.nFileSizeLow, 1000u);

  // (This Wine's save dialog stays open on a path typed with forward slashes, so that spelling
  // is checked on the comparison itself: WindowHelpers.SpellingsOfOneFileAreTheSameFile.)
  wchar_t shortName[MAX_PATH] = {};
  GetShortPathNameW(open.c_str(), shortName, MAX_PATH);
  std::wstring upper = open;
  CharUpperW(&upper[0]);
  const FILETIME before = writeTime(open);
  for (const std::wstring& spelling : {open, upper, std::wstring(shortName)}) {
    PostMessageW(v.frame, WM_COMMAND, 57611, 0);
    answerSaveDialog(v.info.dwProcessId, spelling);
    const FILETIME after = writeTime(open);
    EXPECT_EQ(CompareFileTime(&before, &after), 0)
        << "written over through " << std::string(spelling.begin(), spelling.end());
  }
  EXPECT_TRUE(v.zoom() > 0);  // the book still reads its file
}

// A document whose annotations have no appearance streams (save_copy_check.py leaves it in its
// folder): the copy carries the appearances the load made, while the book counts as unchanged.
TEST(ViewSaveCopy, ACopyCarriesTheAppearancesMadeOnLoad) {
  wchar_t kept[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KAVIRO_SAVE_COPY_FOLDER", kept, MAX_PATH) == 0)
    GTEST_SKIP() << "run by save_copy_check.py";
  const std::wstring folder = kept;
  const std::wstring open = folder + L"\\annotations-no-ap.pdf";
  if (GetFileAttributesW(open.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no annotated document";
  const std::wstring target = folder + L"\\annotated-copy.pdf";
  DeleteFileW(target.c_str());
  CommandViewer v(open);
  ASSERT_TRUE(v.ready());
  PostMessageW(v.frame, WM_COMMAND, 57611, 0);
  answerSaveDialog(v.info.dwProcessId, target);
  EXPECT_EQ(head(target, 5), "%PDF-");
}

TEST_F(ViewCommands, TheSlideShowGoesOnFromTheFirstPageAfterTheLast) {
  CommandViewer& v = *viewer;
  v.command(32859);
  v.command(32775);
  v.command(32772);
  v.command(32796);
  const int top = v.scrollY();
  v.command(32797);
  v.command(32818);  // repetition is on by default
  DWORD_PTR y = 0;
  for (int i = 0; i < 100; ++i) {
    Sleep(100);
    ASSERT_TRUE(SendMessageTimeoutW(v.view, kBookNotify, kQueryScrollY, 0, SMTO_BLOCK, 5000, &y))
        << "no answer";
    if (static_cast<int>(y) <= top) break;
  }
  EXPECT_EQ(static_cast<int>(y), top);
  v.command(32912);
}

#ifdef KAVIRO_KVTOOL
namespace {

std::wstring clipboardText() {
  std::wstring text;
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// kvtool's text of one page (UTF-8, its lines ended by CR LF and the page by a form feed), as
// UTF-16 without the page's last line end.
std::wstring kvtoolPageText(const std::wstring& file, int page) {
  std::string out;
  const int code = apptest::run(
      L"\"" + std::wstring(KAVIRO_KVTOOL) + L"\" text \"" + file + L"\" --page " + std::to_wstring(page),
      &out, 120000);
  if (code != 0) return L"<kvtool failed: " + std::to_wstring(code) + L">";
  if (!out.empty() && out.back() == '\f') out.pop_back();
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  std::wstring wide(out.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), &wide[0],
                                  static_cast<int>(wide.size())));
  return wide;
}

}  // namespace

// Select All and Copy in the viewer leave on the clipboard the textbook's text of the page shown,
// as kvtool reads the same page: the lines apart by CR LF.
TEST_F(ViewCommands, SelectAllAndCopyGiveTheShownPagesTextAsKvtoolReadsIt) {
  CommandViewer& v = *viewer;
  v.command(32803);  // single page
  v.command(32796);
  int page = 1;
  for (const int next : {1, 4, 12}) {
    SCOPED_TRACE(next);
    for (; page < next; ++page) v.command(32772);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    v.command(57642);
    v.command(57634);
    const std::wstring wanted = kvtoolPageText(textbook(), page);
    ASSERT_GT(wanted.size(), 20u) << "page " << page << " has too little text to compare";
    const std::wstring copied = clipboardText();
    EXPECT_TRUE(copied == wanted) << "page " << page << ": " << copied.size()
                                  << " characters copied, kvtool reads " << wanted.size();
    EXPECT_NE(copied.find(L"\r\n"), std::wstring::npos);
  }
}
#endif

namespace {

const wchar_t kViewerSettings[] = L"SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";

// A value of the viewer's settings set for as long as this lives; what was there before comes
// back afterwards.
class SettingForTheRun {
public:
  SettingForTheRun(const wchar_t* name, DWORD value) : name(name) {
    DWORD size = sizeof(old);
    had = RegGetValueW(HKEY_CURRENT_USER, kViewerSettings, name, RRF_RT_REG_DWORD, nullptr, &old, &size) ==
          ERROR_SUCCESS;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kViewerSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      set = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
            ERROR_SUCCESS;
      RegCloseKey(key);
    }
  }
  ~SettingForTheRun() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kViewerSettings, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (had)
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof(old));
    else
      RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
  bool set = false;

private:
  const wchar_t* name;
  DWORD old = 0;
  bool had = false;
};

// Six tall pages: in one column each page's top is a scroll position of its own.
std::wstring writeSixPages() {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>"};
  for (int i = 0; i < 6; ++i) bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 1584] >>");
  const std::string pdf = makePdf(bodies);
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"kv_slide_show_six.pdf";
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return L"";
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  return path;
}

}  // namespace

// The interval and the repetition come from the viewer's settings: with 300 ms and no
// repetition the show turns the five pages after the first at that pace (the timer never comes
// early; the default of five seconds would take far longer) and then stops at the last page.
TEST(ViewSlideShow, TheSettingsIntervalPacesTheShowWhichEndsAtTheLastPage) {
  SettingForTheRun interval(L"SlideShowInterval", 300);
  SettingForTheRun repeat(L"SlideShowRepeat", 0);
  ASSERT_TRUE(interval.set && repeat.set);
  const std::wstring file = writeSixPages();
  ASSERT_FALSE(file.empty());
  CommandViewer v(file);
  ASSERT_TRUE(v.ready());
  v.command(32859);
  v.command(32775);
  v.command(32796);
  const DWORD start = GetTickCount();
  v.command(32818);
  std::vector<int> tops = {v.scrollY()};
  std::vector<DWORD> at;
  DWORD lastChange = GetTickCount();
  // Until nothing has moved for five intervals after the fifth turn (or for ten seconds).
  while (GetTickCount() - lastChange < (tops.size() > 5 ? 1500u : 10000u)) {
    Sleep(10);
    DWORD_PTR y = 0;
    ASSERT_TRUE(SendMessageTimeoutW(v.view, kBookNotify, kQueryScrollY, 0, SMTO_BLOCK, 5000, &y))
        << "no answer";
    if (static_cast<int>(y) != tops.back()) {
      tops.push_back(static_cast<int>(y));
      lastChange = GetTickCount();
      at.push_back(lastChange - start);
    }
  }
  ASSERT_EQ(tops.size(), 6u) << "turns seen: " << tops.size() - 1;
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i], tops[i - 1]) << i;
  // Five turns of 300 ms: not before 1.2 s after the start (timers round), and well before the
  // default interval's first turn.
  EXPECT_GE(at.back(), 1200u);
  EXPECT_LT(at.back(), 4500u);
}

namespace {

// The screen under a window: how many colours it shows, and the pixels kept as a BMP file for a
// person to look at.
size_t colorsUnder(HWND window, const wchar_t* bmpPath) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  std::set<DWORD> colours(pixels, pixels + size_t(w) * h);
  if (FILE* f = _wfopen(bmpPath, L"wb")) {
    const DWORD image = DWORD(w) * h * 4;
    BITMAPFILEHEADER file = {0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + image), 0, 0,
                             DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    fwrite(&file, sizeof file, 1, f);
    fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
    fwrite(bits, image, 1, f);
    fclose(f);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return colours.size();
}

// Handles this thread's messages for the time given: Wine's window-system events for this
// process's windows are taken in while it does.
void pumpMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

std::string windowName(HWND w, HWND frame, HWND other) {
  if (!w) return "no window";
  if (w == frame) return "the viewer's frame";
  if (w == other) return "this process's window";
  if (w == GetDesktopWindow()) return "the desktop";
  char name[64];
  GetClassNameA(w, name, sizeof name);
  return std::string("a window of class ") + name;
}

void pressKey(WORD key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

}  // namespace

// The zoom tools' right button opens menu 143 in Kaviro.exe as the toolkit's popup menu (a
// painted window of its class, not the system's menu), whose Fit Width, chosen by its mnemonic,
// fits; with the hand tool nothing opens.
TEST_F(ViewCommands, TheZoomToolsMenuIsTheToolkitsPopupAndItsFitWidthFits) {
  CommandViewer& v = *viewer;
  v.command(32823);
  const int width = v.zoom();
  v.command(32775);
  ASSERT_NE(v.zoom(), width);
  SetForegroundWindow(v.frame);
  v.command(32842);  // the hand tool
  v.post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(80, 80));
  v.post(WM_RBUTTONUP, 0, MAKELPARAM(80, 80));
  EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, L"SolvanePopupMenuWnd", 1000), nullptr);
  EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, L"#32768", 0), nullptr);

  v.command(32826);  // zoom in
  v.post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(80, 80));
  v.post(WM_RBUTTONUP, 0, MAKELPARAM(80, 80));
  HWND menu = apptest::waitForWindow(v.info.dwProcessId, L"SolvanePopupMenuWnd", 5000);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, L"#32768", 0), nullptr);
  RECT r;
  GetWindowRect(menu, &r);
  POINT at = {80, 80};
  ClientToScreen(v.view, &at);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  // Fourteen items (two separators) of the toolkit's menu font: far taller than wide is wrong.
  EXPECT_GT(r.bottom - r.top, 200);
  Sleep(500);  // the fade-in
  EXPECT_GT(colorsUnder(menu, L"zoom-tool-menu.bmp"), 4u);
  pressKey('W');
  for (int i = 0; i < 100 && IsWindow(menu) && IsWindowVisible(menu); ++i) Sleep(50);
  EXPECT_FALSE(IsWindow(menu) && IsWindowVisible(menu));
  // The chosen command is posted to the frame: it may still wait in the viewer's queue.
  for (int i = 0; i < 60 && v.zoom() != width; ++i) Sleep(50);
  EXPECT_EQ(v.zoom(), width);
  v.command(32842);
}

// The book's notifications that carry no pointer, sent from this process as any sender outside
// the viewer can, each read back from outside: the page codes through the scroll queries, the
// hand tool through the right button, bring-to-front through the foreground window, and the
// document's close through the zoom query.
TEST_F(ViewCommands, NotificationsFromAnotherProcessReachTheView) {
  CommandViewer& v = *viewer;
  v.command(32859);  // one column: a continuous mode
  v.command(32775);
  v.command(32772);
  v.command(32796);  // the first page's top
  const int top = v.scrollY();
  v.command(32772);
  v.command(32772);
  const int third = v.scrollY();
  ASSERT_GT(third, top);
  v.command(32796);
  ASSERT_EQ(v.scrollY(), top);

  // 1 with a page scrolls to that page's top; the query 2048 packs both scroll positions.
  EXPECT_EQ(v.notify(1, 3), 1);
  EXPECT_EQ(v.scrollY(), third);
  EXPECT_EQ(v.notify(kQueryScroll, 0), (LRESULT(third) << 16) | (v.scrollX() & 0xFFFF));
  // 1 with page 0 only lays the pages out again, keeping the page under the window's top: a view
  // 20 pixels into page 3 comes back to that page's top, at the same zoom.
  const int zoom = v.zoom();
  v.command(32783);
  ASSERT_EQ(v.scrollY(), third + 20);
  EXPECT_EQ(v.notify(1, 0), 1);
  EXPECT_EQ(v.scrollY(), third);
  EXPECT_EQ(v.zoom(), zoom);

  // 3074 with no name reads both layer switches again (the view's own fields, checked in
  // process); the layers are not rebuilt and the view stays where it was.
  EXPECT_EQ(v.notify(3074, 0), 1);
  EXPECT_EQ(v.scrollY(), third);
  EXPECT_EQ(v.zoom(), zoom);

  // 48 turns to the page and brings the viewer to the front. This process first owns the
  // foreground with a window of its own, and the viewer takes its frame's deactivation in while a
  // zoom asked for at once keeps it drawing (the loss of focus then waits in its queue: taken in
  // after the frame has come forward, it would give the foreground away again). Then, as the
  // viewer's host does before asking, it lets the viewer take the foreground (this Wine keeps no
  // foreground lock, so the grant changes nothing here). The frame must become the foreground
  // window and stay so once the viewer has handled what came before and after; 48 answers 48.
  v.command(32785);  // 400%: where page 3's top is then
  EXPECT_EQ(v.notify(1, 3), 1);
  const int third400 = v.scrollY();
  v.command(32775);
  v.command(32796);
  HWND other = CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  PostMessageW(v.frame, WM_COMMAND, 32785, 0);
  const DWORD viewerThread = GetWindowThreadProcessId(v.frame, nullptr);
  GUITHREADINFO viewerInput = {sizeof(GUITHREADINFO)};
  for (int i = 0; i < 250; ++i) {
    pumpMessages(20);
    if (GetForegroundWindow() == other && GetGUIThreadInfo(viewerThread, &viewerInput) &&
        !viewerInput.hwndActive)
      break;
  }
  ASSERT_EQ(GetForegroundWindow(), other);
  ASSERT_EQ(viewerInput.hwndActive, nullptr);
  AllowSetForegroundWindow(v.info.dwProcessId);
  EXPECT_EQ(v.notify(48, 3), 48);
  HWND front = GetForegroundWindow();
  for (int i = 0; i < 100 && front != v.frame; ++i) {
    pumpMessages(50);
    front = GetForegroundWindow();
  }
  EXPECT_EQ(front, v.frame) << "the foreground is " << windowName(front, v.frame, other);
  HWND later = front;
  for (int i = 0; i < 20 && later == v.frame; ++i) {
    SendMessageW(v.view, WM_NULL, 0, 0);
    pumpMessages(50);
    later = GetForegroundWindow();
  }
  EXPECT_EQ(later, v.frame) << "the foreground went to " << windowName(later, v.frame, other);
  EXPECT_EQ(v.scrollY(), third400);
  DestroyWindow(other);
  v.command(32775);

  // 2304 selects the hand tool: after it the zoom-in tool's right-button menu no longer opens;
  // chosen again, the zoom-in tool opens it (its Fit Width taken to close it).
  SetForegroundWindow(v.frame);
  v.command(32826);
  EXPECT_EQ(v.notify(2304, 0), 1);
  v.post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(80, 80));
  v.post(WM_RBUTTONUP, 0, MAKELPARAM(80, 80));
  EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, L"SolvanePopupMenuWnd", 1000), nullptr);
  v.command(32826);
  v.post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(80, 80));
  v.post(WM_RBUTTONUP, 0, MAKELPARAM(80, 80));
  HWND menu = apptest::waitForWindow(v.info.dwProcessId, L"SolvanePopupMenuWnd", 5000);
  EXPECT_NE(menu, nullptr);
  if (menu) {
    Sleep(500);  // the fade-in
    pressKey('W');
    for (int i = 0; i < 100 && IsWindow(menu) && IsWindowVisible(menu); ++i) Sleep(50);
  }
  v.command(32842);

  // 19 with -1 closes the document and keeps the window: the view answers no zoom without a
  // book.
  ASSERT_GT(v.zoom(), 0);
  EXPECT_EQ(v.notify(19, -1), 1);
  for (int i = 0; i < 100 && v.zoom() != 0; ++i) Sleep(50);
  EXPECT_EQ(v.zoom(), 0);
  EXPECT_TRUE(IsWindow(v.frame) && IsWindow(v.view));
}
