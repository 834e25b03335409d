// Kaviro.exe started with the switches that start-up itself acts on, checked from outside: its
// windows, its registry values (through reg.exe) and its folders.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AppTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFixture.h"

namespace {

const wchar_t kSettings[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";
const wchar_t kFrameClass[] = L"KaviroMainFrame";

std::wstring quotedArg(const std::wstring& s) { return L"\"" + s + L"\""; }

std::wstring appData() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
  return path;
}

// The program's temporary folder: the user's temporary path and the program's title.
std::wstring programTemp() {
  wchar_t path[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, path);
  std::wstring folder = path;
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder + L"Tavro Player";
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring writeFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

std::wstring testFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"kv_app_" + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// A viewer started with arguments; its main window once it is shown.
struct Viewer : apptest::Started {
  explicit Viewer(const std::wstring& args) : Started(quotedArg(apptest::kaviroPath()) + L" " + args) {}
  HWND window(DWORD timeoutMs = 60000) {
    return apptest::waitForWindow(info.dwProcessId, kFrameClass, timeoutMs);
  }
  int close(HWND w) {
    PostMessageW(w, WM_CLOSE, 0, 0);
    return wait(30000);
  }
};

COLORREF centreColour(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return c;
}

// Polls until the window's centre shows the colour (its first paint), up to 10 s.
COLORREF waitForColour(HWND window, COLORREF wanted) {
  COLORREF c = CLR_INVALID;
  for (int i = 0; i < 1000 && (c = centreColour(window)) != wanted; ++i) Sleep(10);
  return c;
}

std::string query(const wchar_t* key, const wchar_t* name) {
  return apptest::reg(L"query " + quotedArg(key) + L" /v " + name);
}

std::string hexHandle(HWND w) {
  char text[32];
  snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(w)));
  return text;
}

}  // namespace

TEST(Startup, WithoutAFileShowsTheMaximisedWindowInTheForcedGrey) {
  Viewer v(L"");
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 500 && !IsZoomed(w); ++i) Sleep(10);  // shown first, then maximised
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_EQ(apptest::windowText(w), L"Kaviro");
  EXPECT_EQ(waitForColour(w, RGB(119, 119, 119)), RGB(119, 119, 119));
  EXPECT_EQ(v.close(w), 0);
  // What exit writes.
  EXPECT_NE(query(kSettings, L"UITheme").find("REG_DWORD    0x2"), std::string::npos);
  EXPECT_NE(query(kSettings, L"ApplySkin").find("REG_DWORD    0x0"), std::string::npos);
}

TEST(Startup, LauncherAndRegisterEndWithoutAWindow) {
  const std::wstring resource = appData() + L"\\TavroPlayer3.0.Dorvan\\Resource";
  {
    Viewer v(L"\uB7F0\uCC98 x");
    EXPECT_NE(v.wait(60000), -1);
    EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, nullptr, 0), nullptr);
  }
  {
    Viewer v(L"/register");
    EXPECT_NE(v.wait(60000), -1);
    EXPECT_EQ(apptest::waitForWindow(v.info.dwProcessId, nullptr, 0), nullptr);
  }
  // The pack was unpacked and nothing of the unpacking is left.
  EXPECT_TRUE(exists(resource + L"\\KOPUBDOTUMMEDIUM.TTF"));
  WIN32_FILE_ATTRIBUTE_DATA font = {};
  GetFileAttributesExW((resource + L"\\KOPUBDOTUMMEDIUM.TTF").c_str(), GetFileExInfoStandard, &font);
  // Two viewers unpacking at once over a folder without the font: each through its own archive.
  DeleteFileW((resource + L"\\KOPUBDOTUMMEDIUM.TTF").c_str());
  {
    Viewer first(L"/register"), second(L"/register");
    EXPECT_NE(first.wait(60000), -1);
    EXPECT_NE(second.wait(60000), -1);
  }
  WIN32_FILE_ATTRIBUTE_DATA again = {};
  ASSERT_TRUE(
      GetFileAttributesExW((resource + L"\\KOPUBDOTUMMEDIUM.TTF").c_str(), GetFileExInfoStandard, &again));
  EXPECT_EQ(again.nFileSizeLow, font.nFileSizeLow);
  EXPECT_TRUE(exists(resource + L"\\Resource\\CMap\\UniKS-UCS2-H"));
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((resource + L"\\*.zip").c_str(), &data);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  h = FindFirstFileW((programTemp() + L"\\tavro-*.cfg").c_str(), &data);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST(Startup, TitleOfADocumentIsTheCaptionAndTheFileIsRecent) {
  // Three pages, so that "/page:3" names one of them.
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>";
  const std::wstring doc =
      writeFile(testFolder(L"title") + L"\\lesson.pdf",
                makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page, page, page}));
  Viewer v(quotedArg(doc) + L" /page:3 /title:Lesson");
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  std::wstring caption;
  for (int i = 0; i < 500 && (caption = apptest::windowText(w)) != L"Lesson"; ++i) Sleep(10);
  EXPECT_EQ(caption, L"Lesson");
  Sleep(300);  // the pending document is opened after the first show
  EXPECT_EQ(apptest::windowText(w), L"Lesson");
  EXPECT_EQ(v.close(w), 0);
  const std::string recent =
      query(L"HKCU\\Software\\BRENNIX\\TavroPlayer3.0.Dorvan\\Recent File List", L"File1");
  EXPECT_NE(recent.find("lesson.pdf"), std::string::npos) << recent;
}

TEST(Startup, SkinFolderFromTheCommandLinePaintsItsBackground) {
  const std::wstring skins = testFolder(L"skin");
  writeFile(skins + L"\\TavroReader.skn", "[Preferences]\r\nBKColorR=200\r\nBKColorG=0\r\nBKColorB=0\r\n");
  Viewer v(L"/dirskin:" + quotedArg(skins + L"/"));
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(waitForColour(w, RGB(200, 0, 0)), RGB(200, 0, 0));
  v.close(w);
}

TEST(Startup, PageFaceIsWrittenForThePreferencesAndSavedBackAtExit) {
  Viewer v(L"/pageface:3");
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(query(kSettings, L"DefaultViewMode").find("REG_DWORD    0x3"), std::string::npos);
  v.close(w);
  // The viewer ran in view mode 1, which the save at exit writes.
  EXPECT_NE(query(kSettings, L"DefaultViewMode").find("REG_DWORD    0x1"), std::string::npos);
}

TEST(Startup, TheFirstViewerAloneEmptiesTheTemporaryFolder) {
  Viewer a(L"");
  HWND wa = a.window();
  ASSERT_NE(wa, nullptr);
  const std::wstring marker = writeFile(programTemp() + L"\\marker.txt", "x");
  {
    Viewer b(L"");
    HWND wb = b.window();
    ASSERT_NE(wb, nullptr);
    EXPECT_TRUE(exists(marker));
    b.close(wb);
  }
  a.close(wa);
  EXPECT_TRUE(exists(marker));
  Viewer c(L"");
  HWND wc = c.window();
  ASSERT_NE(wc, nullptr);
  EXPECT_FALSE(exists(marker));
  c.close(wc);
}

TEST(Startup, SingleClosesTheViewerBefore) {
  Viewer a(L"/single");
  HWND wa = a.window();
  ASSERT_NE(wa, nullptr);
  std::string stored;
  for (int i = 0; i < 100 && (stored = query(kSettings, L"_SingleInstanceMainWnd_")).find(hexHandle(wa)) ==
                                 std::string::npos;
       ++i)
    Sleep(50);
  EXPECT_NE(stored.find(hexHandle(wa)), std::string::npos) << stored;
  Viewer b(L"/SINGLE");
  HWND wb = b.window();
  ASSERT_NE(wb, nullptr);
  EXPECT_NE(a.wait(30000), -1) << "the first viewer did not end";
  for (int i = 0; i < 100 && (stored = query(kSettings, L"_SingleInstanceMainWnd_")).find(hexHandle(wb)) ==
                                 std::string::npos;
       ++i)
    Sleep(50);
  EXPECT_NE(stored.find(hexHandle(wb)), std::string::npos) << stored;
  b.close(wb);
}

TEST(Startup, SingleLeavesAForeignWindowAlone) {
  // A window of this program (another image) under the stored handle.
  HWND foreign = CreateWindowExW(0, L"STATIC", L"foreign", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(foreign, nullptr);
  wchar_t value[32];
  swprintf(value, 32, L"%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(foreign)));
  apptest::reg(L"add " + quotedArg(kSettings) + L" /v _SingleInstanceMainWnd_ /t REG_DWORD /d " + value +
               L" /f");
  Viewer v(L"/single");
  HWND w = v.window();  // start-up finished although nobody here answers messages
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindow(foreign));
  v.close(w);
  DestroyWindow(foreign);
}

namespace {

using apptest::waitForDialog;

BOOL CALLBACK collect(HWND child, LPARAM data) {
  auto* texts = reinterpret_cast<std::wstring*>(data);
  texts->append(apptest::windowText(child)).append(L"|");
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  if (lstrcmpW(cls, L"ComboBox") == 0) {
    const LRESULT n = SendMessageW(child, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n && i < 16; ++i) {
      wchar_t item[256] = {};
      if (SendMessageW(child, CB_GETLBTEXTLEN, i, 0) < 255)
        SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      texts->append(L"[").append(item).append(L"]");
    }
  }
  return TRUE;
}

}  // namespace

TEST(Startup, FileOpenOfAMissingFileSaysSoAndOpensNothing) {
  Viewer v(L"");
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_COMMAND, 57601, 0);
  HWND dialog = waitForDialog(v.info.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no open dialog";
  EXPECT_EQ(apptest::windowText(dialog), L"Open");
  std::wstring texts;
  EnumChildWindows(dialog, collect, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(texts.find(L"[All Tavro Reader Files(*.pdf;*.Tavro)]"), std::wstring::npos);
  EXPECT_NE(texts.find(L"[PDF Files(*.pdf)]"), std::wstring::npos);

  const std::wstring missing = testFolder(L"open") + L"\\missing.pdf";
  DeleteFileW(missing.c_str());
  HWND edit = apptest::firstVisibleEdit(dialog);  // the file-name box
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);

  HWND box = waitForDialog(v.info.dwProcessId, dialog);
  ASSERT_NE(box, nullptr) << "no message";
  EXPECT_EQ(apptest::windowText(box), L"\uD30C\uC77C \uC5C6\uC74C");
  std::wstring message;
  EnumChildWindows(box, collect, reinterpret_cast<LPARAM>(&message));
  EXPECT_NE(
      message.find(L"\uC874\uC7AC\uD558\uC9C0 \uC54A\uB294 \uD30C\uC77C\uC785\uB2C8\uB2E4. \uB2E4\uC2DC "
                   L"\uD655\uC778\uD574 \uC8FC\uC138\uC694!"),
      std::wstring::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(20);
  EXPECT_EQ(apptest::windowText(w), L"Kaviro");  // nothing was opened
  v.close(w);
}

// A damaged file on the command line leaves the empty window working: after the book's message the
// reader types a good file into File > Open and sees its page.
TEST(Startup, AfterADamagedFileFileOpenTypedIntoTheDialogShowsTheGoodOne) {
  const std::wstring folder = testFolder(L"reopen");
  const std::string good =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>",
               "<< /Length 25 >>\nstream\n1 0 0 rg 0 0 200 300 re f\nendstream"});
  const std::wstring damaged = writeFile(folder + L"\\damaged.pdf", good.substr(0, 40));
  const std::wstring page = writeFile(folder + L"\\red page.pdf", good);
  Viewer v(quotedArg(damaged));
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  HWND box = waitForDialog(v.info.dwProcessId);
  ASSERT_NE(box, nullptr) << "no message";
  std::wstring message;
  EnumChildWindows(box, collect, reinterpret_cast<LPARAM>(&message));
  EXPECT_NE(message.find(L"Cannot open: Damaged document."), std::wstring::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(20);
  EXPECT_EQ(waitForColour(w, RGB(119, 119, 119)), RGB(119, 119, 119));
  EXPECT_EQ(apptest::windowText(w), L"Kaviro");

  PostMessageW(w, WM_COMMAND, 57601, 0);
  HWND dialog = waitForDialog(v.info.dwProcessId);
  ASSERT_NE(dialog, nullptr) << "no open dialog";
  HWND edit = apptest::firstVisibleEdit(dialog);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(page.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  // The page, red all over, stands at the window's centre at fit page.
  EXPECT_EQ(waitForColour(w, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(apptest::findDialog(v.info.dwProcessId), nullptr);  // no message this time
  EXPECT_EQ(v.close(w), 0);
}

namespace {

// The caption of the about box, which comes from the module the viewer takes its resources from.
std::wstring aboutCaption(const std::wstring& args) {
  Viewer v(args);
  HWND w = v.window();
  if (!w) return L"(no window)";
  PostMessageW(w, WM_COMMAND, 57664, 0);
  HWND about = waitForDialog(v.info.dwProcessId);
  const std::wstring caption = about ? apptest::windowText(about) : L"(no about box)";
  if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
  for (int i = 0; about && i < 200 && IsWindow(about); ++i) Sleep(20);
  v.close(w);
  return caption;
}

}  // namespace

TEST(Startup, KoreanResourcesOnlyFromTheCommandLine) {
  EXPECT_EQ(aboutCaption(L""), L"About Kaviro");
  EXPECT_EQ(aboutCaption(L"/lang:KOR"), L"Kaviro \uC815\uBCF4");
  apptest::reg(L"add " + quotedArg(kSettings) + L" /v Lang /t REG_SZ /d KOR /f");
  EXPECT_EQ(aboutCaption(L""), L"About Kaviro");  // a registry "KOR" is not "kor"
  apptest::reg(L"delete " + quotedArg(kSettings) + L" /v Lang /f");
}

// On a Korean system (kv_app_korean_locale runs this with LANG=ko_KR.UTF-8 for Wine) a viewer
// without a "Lang" takes the system's language and its resource library; a "Lang" of "eng" is
// not the system's language, so the program keeps its own resources.
TEST(KoreanSystem, TheSystemLanguageChoosesTheResourcesUnlessTheRegistryNamesAnother) {
  if (!std::getenv("KAVIRO_EXPECT_KOREAN"))
    GTEST_SKIP() << "run under a Korean locale by kv_app_korean_locale";
  ASSERT_EQ(PRIMARYLANGID(GetSystemDefaultLangID()), LANG_KOREAN);
  apptest::reg(L"delete " + quotedArg(kSettings) + L" /v Lang /f");
  EXPECT_EQ(aboutCaption(L""), L"Kaviro \uC815\uBCF4");
  apptest::reg(L"add " + quotedArg(kSettings) + L" /v Lang /t REG_SZ /d eng /f");
  EXPECT_EQ(aboutCaption(L""), L"About Kaviro");
  apptest::reg(L"delete " + quotedArg(kSettings) + L" /v Lang /f");
}

namespace {

// What every doc.tmp below the program's temporary folder (one per open book) holds: its size and
// whether the marker stands in it in plain text. Read while the viewer that wrote it runs.
struct TemporaryCopy {
  size_t size = 0;
  bool plainMarker = false;
};
std::vector<TemporaryCopy> temporaryCopies(const std::string& marker, DWORD processId) {
  std::vector<TemporaryCopy> copies;
  // A book's folder is its document key followed by "-", its process id and its thread id.
  wchar_t owner[16];
  swprintf(owner, 16, L"-%08X", static_cast<unsigned>(processId));
  WIN32_FIND_DATAW folder;
  HANDLE folders = FindFirstFileW((programTemp() + L"\\*").c_str(), &folder);
  if (folders == INVALID_HANDLE_VALUE) return copies;
  do {
    if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !wcsstr(folder.cFileName, owner)) continue;
    const std::wstring path = programTemp() + L"\\" + folder.cFileName + L"\\doc.tmp";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) continue;
    std::string bytes(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, &bytes[0], DWORD(bytes.size()), &got, nullptr);
    CloseHandle(f);
    copies.push_back({got, bytes.find(marker) != std::string::npos});
  } while (FindNextFileW(folders, &folder));
  FindClose(folders);
  return copies;
}

// A member's text ("" when it is missing), a member's truth.
std::string text(const JsonValue& v, const char* key) {
  const JsonValue* m = v.find(key);
  return m ? m->text : std::string();
}
bool truth(const JsonValue& v, const char* key) {
  const JsonValue* m = v.find(key);
  return m && m->boolean;
}

// Polls until the frame's view answers a zoom: its book is open (up to 30 s).
bool waitForOpenBook(HWND frame) {
  HWND view = GetDlgItem(frame, 0xE900);
  for (int i = 0; i < 3000; ++i) {
    DWORD_PTR zoom = 0;
    if (view && SendMessageTimeoutW(view, WM_USER + 100, 2051, 0, SMTO_ABORTIFHUNG, 1000, &zoom) && zoom != 0)
      return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

// The document switches from the command line against a loopback server: where the URL's query,
// the cookie and the byte ranges arrive, and what the temporary copy is. The book carries 12 MB of
// a marker in an object no page uses, more than the downloads keep in memory, so that its
// temporary copy reaches the disk.
TEST(Startup, UrlSwitchesTakeTheirRoads) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test servers' controller";
  const std::string marker = "KaviroPaddingMarker ";
  std::string padding;
  while (padding.size() < 12u << 20) padding += marker;
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
               "<< /Length " + std::to_string(padding.size()) + " >>\nstream\n" + padding + "\nendstream"});
  // On the host's /tmp (Wine's Z: drive), where the server reads it.
  const std::wstring file = L"Z:\\tmp\\kv_app_url_book.pdf";
  writeFile(file, pdf);
  const int port = httptest::start("file=/tmp/kv_app_url_book.pdf");
  ASSERT_GT(port, 0);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/file.pdf";
  const struct {
    const char* name;
    std::wstring args;
    const char* path;  // of every GET
    bool ranged;       // some GET asked for a byte range
    int wholeGets;     // GETs without a range: the background download's, or the one whole download
    bool copy;         // an enciphered temporary copy is kept
  } cases[] = {
      // Read by ranges with the default (enciphered) temporary copy, keys and a hexadecimal cookie.
      {"url", L"/url:" + url + L" /fast_open_all /keys1:K1 /keys2:K2 /cookie:613D62",
       "/file.pdf?keys1=K1&keys2=K2", true, 1, true},
      // Without a temporary copy: ranges only, no background download.
      {"no_temp_doc", L"/no_temp_doc /fast_open_all " + url + L"?x=1 /keys2:B",
       "/file.pdf?x=1&keys1=&keys2=B", true, 0, false},
      // "/url_enc:" without a fast open: one whole download into an enciphered copy.
      {"url_enc", L"/url_enc:" + url, "/file.pdf", false, 1, true},
  };
  // The three at once, each recognised in the server's log by its path.
  std::vector<std::unique_ptr<Viewer>> viewers;
  for (const auto& c : cases) viewers.emplace_back(new Viewer(c.args));
  std::vector<std::vector<TemporaryCopy>> copies(std::size(cases));
  std::vector<HWND> windows(std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    windows[k] = viewers[k]->window();
    ASSERT_NE(windows[k], nullptr) << c.name;
    EXPECT_TRUE(waitForOpenBook(windows[k])) << c.name;
    // A URL's open leaves the frame maximised, as a file's does.
    EXPECT_TRUE(IsZoomed(windows[k])) << c.name;
    // The background download may still be writing the copy when the book is open.
    for (int i = 0; i < 500; ++i) {
      copies[k] = temporaryCopies(marker, viewers[k]->info.dwProcessId);
      if (!c.copy ? i >= 50 : copies[k].size() == 1 && copies[k][0].size > 0) break;
      Sleep(10);
    }
  }
  for (size_t k = 0; k < std::size(cases); ++k) viewers[k]->close(windows[k]);
  const std::vector<JsonValue> all = httptest::requests(port);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    int ranged = 0, whole = 0;
    for (const JsonValue& r : all) {
      if (text(r, "method") != "GET" || text(r, "path") != c.path) continue;
      (text(r, "range").empty() ? whole : ranged)++;
      const JsonValue* headers = r.find("headers");
      if (c.args.find(L"/cookie:") != std::wstring::npos) {
        EXPECT_NE((headers ? text(*headers, "cookie") : std::string()).find("a=b"), std::string::npos)
            << c.name;
      }
    }
    EXPECT_EQ(ranged > 0, c.ranged) << c.name;
    EXPECT_EQ(whole, c.wholeGets) << c.name;
    if (c.copy) {
      ASSERT_EQ(copies[k].size(), 1u) << c.name;
      EXPECT_FALSE(copies[k][0].plainMarker) << c.name << ": the temporary copy is plain";
    } else {
      EXPECT_TRUE(copies[k].empty()) << c.name;
    }
  }
  DeleteFileW(file.c_str());
}

TEST(Startup, ARefusedUrlSaysWhyAndLeavesTheWindowAsItWas) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test servers' controller";
  const int port = httptest::start("book=1");
  ASSERT_GT(port, 0);
  Viewer v(L"/url:http://127.0.0.1:" + std::to_wstring(port) + L"/status/404");
  HWND w = v.window();
  ASSERT_NE(w, nullptr);
  HWND box = waitForDialog(v.info.dwProcessId);
  ASSERT_NE(box, nullptr) << "no message";
  std::wstring message;
  EnumChildWindows(box, collect, reinterpret_cast<LPARAM>(&message));
  EXPECT_NE(message.find(L"HTTP Error:(404)"), std::wstring::npos);
  EXPECT_NE(message.find(L"\n\n\uBB38\uC11C\uB97C \uB0B4\uB824\uBC1B\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4."),
            std::wstring::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(20);
  EXPECT_EQ(waitForColour(w, RGB(119, 119, 119)), RGB(119, 119, 119));
  EXPECT_EQ(apptest::windowText(w), L"Kaviro");
  EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_EQ(v.close(w), 0);
}

namespace {

// The placement's bytes as the program stores them: two upper-case hexadecimal digits a byte.
std::string placementHex(const WINDOWPLACEMENT& p) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  std::string out;
  for (size_t i = 0; i < sizeof p; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The data of a REG_SZ value as reg.exe prints it ("" when it is missing). A reg process under
// heavy load has come back empty for a value that was there: an empty answer is asked again.
std::string storedText(const wchar_t* key, const wchar_t* name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string out = query(key, name);
    const size_t type = out.find("REG_SZ");
    if (type == std::string::npos) continue;
    size_t start = out.find_first_not_of(" \t", type + 6);
    if (start == std::string::npos) return "";
    return out.substr(start, out.find_first_of(" \t\r\n", start) - start);
  }
  return "";
}

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

// The window's placement at exit, read from outside: moved and restored (or then minimised) by
// this process, the placement taken just before the close is what reg.exe reads back afterwards
// as "MainFrame" under "WindowPalcement", 88 upper-case hexadecimal digits. The next start shows
// the window maximised, and restoring it brings back the stored rectangle.
TEST(Startup, ThePlacementAtExitIsStoredAndTheNextStartRestoresItsRectangle) {
  const wchar_t kPlacement[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\WindowPalcement";
  const struct {
    const char* name;
    RECT rect;
    bool minimised;
  } cases[] = {{"restored", {40, 50, 940, 750}, false}, {"minimised", {120, 80, 820, 760}, true}};
  for (const auto& c : cases) {
    WINDOWPLACEMENT atExit = {};
    atExit.length = sizeof(atExit);
    {
      Viewer v(L"");
      HWND w = v.window();
      ASSERT_NE(w, nullptr) << c.name;
      for (int i = 0; i < 500 && !IsZoomed(w); ++i) Sleep(10);
      ShowWindow(w, SW_SHOWNORMAL);
      SetWindowPos(w, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                   c.rect.bottom - c.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
      ASSERT_TRUE(GetWindowPlacement(w, &atExit)) << c.name;
      EXPECT_EQ(atExit.showCmd, UINT(SW_SHOWNORMAL)) << c.name;
      EXPECT_TRUE(sameRect(atExit.rcNormalPosition, c.rect))
          << c.name << ": " << rectText(atExit.rcNormalPosition);
      if (c.minimised) {
        ShowWindow(w, SW_MINIMIZE);
        for (int i = 0; i < 500 && !IsIconic(w); ++i) Sleep(10);
        ASSERT_TRUE(IsIconic(w)) << c.name;
        // Wine answers another process's placement from the window's current rectangle, the
        // icon's once it is minimised: the placement at exit is the restored one with the
        // minimised state and the icon's corner.
        RECT icon = {};
        GetWindowRect(w, &icon);
        atExit.showCmd = SW_SHOWMINIMIZED;
        atExit.ptMinPosition = {icon.left, icon.top};
      }
      EXPECT_EQ(v.close(w), 0) << c.name;
    }
    const std::string stored = storedText(kPlacement, L"MainFrame");
    EXPECT_EQ(stored.size(), 88u) << c.name << ": " << stored;
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << c.name << ": " << stored;
    EXPECT_EQ(stored, placementHex(atExit)) << c.name;

    Viewer next(L"");
    HWND w = next.window();
    ASSERT_NE(w, nullptr) << c.name;
    for (int i = 0; i < 500 && !IsZoomed(w); ++i) Sleep(10);
    EXPECT_TRUE(IsZoomed(w)) << c.name;
    ShowWindow(w, SW_SHOWNORMAL);
    RECT shown = {};
    GetWindowRect(w, &shown);
    EXPECT_TRUE(sameRect(shown, c.rect)) << c.name << ": restored to " << rectText(shown);
    EXPECT_EQ(next.close(w), 0) << c.name;
  }
}
