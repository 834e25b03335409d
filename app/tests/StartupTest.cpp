// Kaviro.exe started with the switches that start-up itself acts on, checked from outside: its
// windows, its registry values (through reg.exe) and its folders.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "app/tests/AppTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

const wchar_t kSettings[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";
const wchar_t kFrameClass[] = L"KaviroMainFrame";

std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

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
  explicit Viewer(const std::wstring& args) : Started(quoted(apptest::kaviroPath()) + L" " + args) {}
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
  return apptest::reg(L"query " + quoted(key) + L" /v " + name);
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
  Viewer v(quoted(doc) + L" /page:3 /title:Lesson");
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
  Viewer v(L"/dirskin:" + quoted(skins + L"/"));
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
  apptest::reg(L"add " + quoted(kSettings) + L" /v _SingleInstanceMainWnd_ /t REG_DWORD /d " + value +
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
  apptest::reg(L"add " + quoted(kSettings) + L" /v Lang /t REG_SZ /d KOR /f");
  EXPECT_EQ(aboutCaption(L""), L"About Kaviro");  // a registry "KOR" is not "kor"
  apptest::reg(L"delete " + quoted(kSettings) + L" /v Lang /f");
}
