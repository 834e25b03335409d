// Kaviro.exe's skin at start-up, checked from outside: the per-user skin folder filled from the
// pictures beside the program once, and a skin named by a web address fetched from a loopback
// server (tests/support/http) into the skin folder, and a user's own skin in the reader.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFixture.h"
#include "GuiHarness.h"

namespace {

const wchar_t kSkinSettings[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";

std::wstring SkinQuoted(const std::wstring& s) { return L"\"" + s + L"\""; }

struct SkinViewer : apptest::Started {
  explicit SkinViewer(const std::wstring& args) : Started(SkinQuoted(apptest::kaviroPath()) + L" " + args) {}
  HWND window() { return apptest::waitForWindow(info.dwProcessId, L"KaviroMainFrame", 60000); }
  int close(HWND w) {
    PostMessageW(w, WM_CLOSE, 0, 0);
    return wait(30000);
  }
};

// The files of a folder (no subfolders) with their last-write times.
std::map<std::wstring, ULONGLONG> SkinFilesOf(const std::wstring& folder) {
  std::map<std::wstring, ULONGLONG> files;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files[found.cFileName] =
        (ULONGLONG(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

std::wstring UserSkinFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
  return std::wstring(path) + L"\\TavroPlayer3.0.Dorvan\\Skin";
}

std::wstring ShippedSkinFolder() {
  const std::wstring program = apptest::kaviroPath();
  return program.substr(0, program.find_last_of(L"\\/")) + L"\\Resource\\Image";
}

// The titles of the process's visible top-level windows, polled until one equals wanted (or 20 s).
HWND SkinWaitForTitled(DWORD processId, const std::wstring& wanted) {
  struct Search {
    DWORD processId;
    std::wstring wanted;
    bool found;
    HWND window;
  } search = {processId, wanted, false, nullptr};
  for (int i = 0; i < 2000 && !search.found; ++i) {
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
          Search* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == s->processId && IsWindowVisible(w) && apptest::windowText(w) == s->wanted) {
            s->found = true;
            s->window = w;
          }
          return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(10);
  }
  return search.window;
}

void EmptySkinFolder(const std::wstring& folder) {
  for (const auto& file : SkinFilesOf(folder)) DeleteFileW((folder + L"\\" + file.first).c_str());
}

}  // namespace

TEST(SkinStartup, TheShippedSkinIsCopiedOnceAndTwoStartsAtOnceBothComeUp) {
  const std::map<std::wstring, ULONGLONG> shipped = SkinFilesOf(ShippedSkinFolder());
  ASSERT_GE(shipped.size(), 8u) << "the skin beside the program";
  const std::wstring user = UserSkinFolder();
  EmptySkinFolder(user);
  {
    SkinViewer v(L"");
    HWND w = v.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(v.close(w), 0);
  }
  const std::map<std::wstring, ULONGLONG> copied = SkinFilesOf(user);
  ASSERT_EQ(copied.size(), shipped.size());
  for (const auto& file : shipped)
    EXPECT_TRUE(copied.count(file.first)) << std::string(file.first.begin(), file.first.end());

  // Two more starts at once: whichever copies finds nothing to copy, and both windows come up.
  SkinViewer a(L""), b(L"");
  HWND wa = a.window(), wb = b.window();
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  a.close(wa);
  b.close(wb);
  EXPECT_EQ(SkinFilesOf(user), copied) << "a start that had nothing to copy changed the folder";
}

TEST(SkinStartup, ASkinNamedByAddressIsFetchedIntoTheSkinFolderOnce) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test servers' controller";
  const std::string served = httptest::unixPath(ShippedSkinFolder());
  ASSERT_FALSE(served.empty());
  const int port = httptest::start("dir=" + served);
  ASSERT_GT(port, 0);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kv_app_skin_download";
  CreateDirectoryW(folder.c_str(), nullptr);
  EmptySkinFolder(folder);
  const std::wstring address = L"HTTP://127.0.0.1:" + std::to_wstring(port) + L"/skin/TavroReader.skn";
  apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v Skin /t REG_SZ /d " + SkinQuoted(address) +
               L" /f");
  for (int start = 0; start < 2; ++start) {
    SkinViewer v(L"/dirskin:" + SkinQuoted(folder));
    HWND w = v.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(v.close(w), 0);
  }
  apptest::reg(L"delete " + SkinQuoted(kSkinSettings) + L" /v Skin /f");
  // Every file of the skin but the splash logo and the progress box (its button map and four
  // pictures; no download asks for them) came, each asked for once: the second start found them
  // all.
  const size_t fetched = SkinFilesOf(ShippedSkinFolder()).size() - 1 - 5;
  EXPECT_EQ(SkinFilesOf(folder).size(), fetched);
  std::vector<std::string> paths;
  for (const JsonValue& r : httptest::requests(port)) {
    const JsonValue* path = r.find("path");
    paths.push_back(path ? path->text : std::string());
  }
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), "/skin/TavroReader.skn");
  EXPECT_EQ(paths.size(), fetched);
  EmptySkinFolder(folder);
  RemoveDirectoryW(folder.c_str());
}

TEST(SkinStartup, TheDownloadsProgressWindowIsTitledByTheSkinsString) {
  if (!httptest::available()) GTEST_SKIP() << "not run under the test servers' controller";
  std::string padding;
  while (padding.size() < 400000) padding += "KaviroSkinTitlePadding ";
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
               "<< /Length " + std::to_string(padding.size()) + " >>\nstream\n" + padding + "\nendstream"});
  FILE* f = _wfopen(L"Z:\\tmp\\kv_app_skin_title.pdf", L"wb");
  ASSERT_TRUE(f);
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  // About ten seconds on the way: long enough to see the window.
  const int port = httptest::start("file=/tmp/kv_app_skin_title.pdf&wholerate=40000");
  ASSERT_GT(port, 0);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/file.pdf";
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring empty = std::wstring(temp) + L"kv_app_skin_none";
  CreateDirectoryW(empty.c_str(), nullptr);
  const struct {
    std::wstring args;
    const wchar_t* title;
  } cases[] = {
      {L"/url_enc:" + url, L"Fetching the book"},  // the shipped skin's string
      {L"/dirskin:" + SkinQuoted(empty) + L" /url_enc:" + url, L"Downloading ..."},  // no skin: string 2514
  };
  int run = 0;
  for (const auto& c : cases) {
    SkinViewer v(c.args);
    const HWND progress = SkinWaitForTitled(v.info.dwProcessId, c.title);
    EXPECT_TRUE(progress) << std::string(c.args.begin(), c.args.end());
    if (!progress) continue;
    // The skinned look (the shipped skin's progress box, or without a skin the built-in
    // pictures) gives the window the pictures' size; a click on its Cancel picture ends the
    // download and the window, and the viewer goes on.
    RECT r;
    GetClientRect(progress, &r);
    EXPECT_EQ(r.right, 340);
    EXPECT_EQ(r.bottom, 50);
    Sleep(1000);
    EXPECT_TRUE(kvgui::Click(progress, POINT{run == 0 ? 325 : 328, run == 0 ? 21 : 23}));
    // Well before the ten seconds the download takes.
    EXPECT_TRUE(kvgui::WaitFor([&] { return !IsWindowVisible(progress); }, 3000)) << run;
    EXPECT_EQ(WaitForSingleObject(v.info.hProcess, 0), WAIT_TIMEOUT);  // the viewer goes on
    ++run;
    // The server saw the connection closed before the file was whole.
    const std::vector<JsonValue> log = httptest::requests(port, size_t(run));
    ASSERT_GE(log.size(), size_t(run));
    const JsonValue* complete = log.back().find("complete");
    ASSERT_NE(complete, nullptr);
    EXPECT_FALSE(complete->boolean) << run;
    // The view stays usable: the main window answers and closes as asked.
    HWND main = v.window();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(v.close(main), 0);
  }
  RemoveDirectoryW(empty.c_str());
  DeleteFileW(L"Z:\\tmp\\kv_app_skin_title.pdf");
}

namespace {

// The process's visible top-level window whose title ends with the suffix, waiting up to 30 s.
HWND ReaderWindowOf(DWORD processId, const std::wstring& suffix) {
  struct Search {
    DWORD processId;
    std::wstring suffix;
    HWND window;
  } search = {processId, suffix, nullptr};
  kvgui::WaitFor(
      [&] {
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
              Search* s = reinterpret_cast<Search*>(data);
              DWORD pid = 0;
              GetWindowThreadProcessId(w, &pid);
              const std::wstring text = apptest::windowText(w);
              if (pid == s->processId && IsWindowVisible(w) && text.size() > s->suffix.size() &&
                  text.compare(text.size() - s->suffix.size(), s->suffix.size(), s->suffix) == 0)
                s->window = w;
              return s->window == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.window != nullptr;
      },
      30000, 50);
  return search.window;
}

// The process's top-level window of that class, visible or not.
HWND AnyWindowOf(DWORD processId, const wchar_t* className) {
  struct Search {
    DWORD processId;
    const wchar_t* className;
    HWND window;
  } search = {processId, className, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        Search* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->processId && kvgui::ClassName(w) == s->className) s->window = w;
        return s->window == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.window;
}

kvgui::Image ShotOf(HWND window, const wchar_t* name) {
  kvgui::Image image;
  kvgui::Capture(window, true, image);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
  return image;
}

}  // namespace

TEST(SkinStartup, ASkinStartReadsTheTextbookInTheReaderAndItsEndEndsTheProgram) {
  // Six pages whose printed numbers start at 5, each with a grey of its own.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 5 >>] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>"};
  for (int i = 0; i < 6; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                      std::to_string(9 + i) + " 0 R >>");
  for (int i = 0; i < 6; ++i)
    objects.push_back(streamObject(std::to_string(0.15 * i) + " g 100 100 400 600 re f"));
  const std::string pdf = makePdf(objects);
  FILE* f = _wfopen(L"Z:\\tmp\\kv_reader_skin.pdf", L"wb");
  ASSERT_TRUE(f);
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  // Skin mode for this start only, whatever the test's outcome (the program writes it back at exit).
  struct SkinMode {
    SkinMode() { apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v ApplySkin /t REG_DWORD /d 1 /f"); }
    ~SkinMode() { apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v ApplySkin /t REG_DWORD /d 0 /f"); }
  };
  {
    SkinMode skinMode;
    SkinViewer v(L"/page:7 " + SkinQuoted(L"Z:\\tmp\\kv_reader_skin.pdf"));
    const HWND reader = ReaderWindowOf(v.info.dwProcessId, L" - TextBook");
    ASSERT_NE(reader, nullptr) << "no reader window";
    // Over the hidden classic window, maximised.
    const HWND classic = AnyWindowOf(v.info.dwProcessId, L"KaviroMainFrame");
    ASSERT_NE(classic, nullptr);
    EXPECT_TRUE(kvgui::WaitFor([&] { return !IsWindowVisible(classic); }, 5000));
    EXPECT_TRUE(IsZoomed(reader));
    // The page shown, by the grey of its square under the middle of the window (page p: 0.15 (p - 1)).
    const auto pageOf = [](const kvgui::Image& image) {
      if (image.width == 0) return 0;
      const int grey = static_cast<int>((image.At(image.width / 2, image.height / 2) >> 16) & 0xFF);
      for (int page = 1; page <= 6; ++page)
        if (std::abs(grey - static_cast<int>(0.15 * (page - 1) * 255 + 0.5)) <= 3) return page;
      return 0;
    };
    const auto waitForPage = [&](int page, const wchar_t* shot) {
      return kvgui::WaitFor([&] { return pageOf(ShotOf(reader, shot)) == page; }, 10000, 200);
    };
    // "/page:7" names the printed page 7: the third page.
    EXPECT_TRUE(waitForPage(3, L"reader-skin-start.png"));
    // Space turns to the next page each time, with the curl: some screen of a turn differs both
    // from the page before and from the page turned to (the first such one is kept).
    bool curlSeen = false;
    const auto spaceTo = [&](int page, const wchar_t* shot) {
      kvgui::Image before, now, first;
      kvgui::Capture(reader, true, before);
      kvgui::PressKey(VK_SPACE);
      const DWORD began = GetTickCount();
      do {
        kvgui::Capture(reader, true, now);
        if (first.width == 0 && now.pixels != before.pixels) first = now;
      } while (pageOf(now) != page && GetTickCount() - began < 10000);
      Sleep(1500);
      const kvgui::Image turned = ShotOf(reader, shot);
      EXPECT_EQ(pageOf(turned), page);
      if (!curlSeen && first.width != 0 && first.pixels != turned.pixels) {
        curlSeen = true;
        kvgui::SavePng(first, kvgui::ScreenshotFolder() + L"\\reader-skin-mid-turn.png");
      }
    };
    SetForegroundWindow(reader);
    spaceTo(4, L"reader-skin-space.png");
    spaceTo(5, L"reader-skin-space-2.png");
    spaceTo(6, L"reader-skin-space-3.png");
    EXPECT_TRUE(curlSeen) << "no turn showed the curl";
    // End and Home turn to the last and the first page.
    kvgui::PressKey(VK_HOME);
    EXPECT_TRUE(waitForPage(1, L"reader-skin-home.png"));
    kvgui::PressKey(VK_END);
    EXPECT_TRUE(waitForPage(6, L"reader-skin-end.png"));
    // Alt+F4 asks "Close?"; Cancel closes without the lesson progress, and the program ends.
    SetForegroundWindow(reader);
    kvgui::KeyChord(VK_F4, false, false, true);
    const HWND question = SkinWaitForTitled(v.info.dwProcessId, L"Close");
    ASSERT_NE(question, nullptr) << "no question";
    Sleep(500);
    ShotOf(question, L"reader-skin-close-question.png");
    PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(v.wait(30000), 0);
  }
  DeleteFileW(L"Z:\\tmp\\kv_reader_skin.pdf");
}

namespace {

// A 40 x 40 picture of the user's own as a 24-bit BMP file: an orange square with a purple one
// inside.
std::string UserLogoPicture() {
  const int side = 40, row = side * 3, pixels = row * side;
  std::string bmp(54 + pixels, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, side);
  put32(22, side);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, pixels);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool inner = x >= 12 && x < 28 && y >= 12 && y < 28;
      char* p = &bmp[54 + y * row + x * 3];  // blue, green, red
      p[0] = char(inner ? 160 : 0);
      p[1] = char(inner ? 0 : 128);
      p[2] = char(inner ? 128 : 255);
    }
  return bmp;
}

// The name a skin gives a picture: the digest of its bytes in upper-case hexadecimal.
std::wstring SkinPictureName(const std::string& bytes) {
  uint8_t digest[16];
  QzEncMd5Rounds5(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), digest);
  std::wstring name;
  for (uint8_t b : digest) {
    name += L"0123456789ABCDEF"[b >> 4];
    name += L"0123456789ABCDEF"[b & 15];
  }
  return name + L".bmp";
}

std::string SkinFileText(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char block[4096];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    fclose(f);
  }
  return text;
}

bool WriteSkinFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

// The first "key=" line's value after the line "after", replaced.
bool ReplaceSkinValue(std::string& text, const std::string& after, const std::string& key,
                      const std::string& value) {
  const size_t from = text.find(after);
  if (from == std::string::npos) return false;
  const size_t at = text.find("\n" + key + "=", from);
  if (at == std::string::npos) return false;
  const size_t start = at + 1 + key.size() + 1, end = text.find_first_of("\r\n", start);
  text.replace(start, (end == std::string::npos ? text.size() : end) - start, value);
  return true;
}

}  // namespace

TEST(SkinStartup, AUserSkinInTheSkinFolderGivesTheReaderItsOwnPicture) {
  // The user's skin in the per-user skin folder, chosen by the registry's "Skin": the shipped
  // main skin with a reader sub-skin of its own, whose LOGO button (top left of the pages) takes
  // the user's picture. Under the digest of its bytes the reader shows it; the same picture
  // under another name is no skin picture, and the reader shows no button there.
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R >>",
               streamObject("0.5 g 100 100 400 600 re f")});
  const std::wstring book = L"Z:\\tmp\\kv_reader_user_skin.pdf";
  ASSERT_TRUE(WriteSkinFile(book, pdf));
  const std::wstring folder = UserSkinFolder();
  std::string mainSkin = SkinFileText(ShippedSkinFolder() + L"\\TavroReader.skn");
  ASSERT_TRUE(ReplaceSkinValue(mainSkin, "[Skin]", "FullScreen", "UserReader.skn"));
  const std::string readerSkin = SkinFileText(ShippedSkinFolder() + L"\\FullScreen.skn");
  const std::string picture = UserLogoPicture();
  struct UserSkin {
    std::wstring folder;
    UserSkin(const std::wstring& f) : folder(f) {
      apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v ApplySkin /t REG_DWORD /d 1 /f");
      apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v Skin /t REG_SZ /d UserSkin.skn /f");
    }
    ~UserSkin() {
      apptest::reg(L"add " + SkinQuoted(kSkinSettings) + L" /v ApplySkin /t REG_DWORD /d 0 /f");
      apptest::reg(L"delete " + SkinQuoted(kSkinSettings) + L" /v Skin /f");
      for (const wchar_t* name : {L"UserSkin.skn", L"UserReader.skn", L"UserLogo.bmp"})
        DeleteFileW((folder + L"\\" + name).c_str());
    }
  };
  const struct {
    std::wstring pictureName;
    bool shown;
    const wchar_t* shot;
  } kCases[] = {
      {SkinPictureName(picture), true, L"reader-user-skin.png"},
      {L"UserLogo.bmp", false, L"reader-user-skin-refused.png"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shot);
    UserSkin skin(folder);
    std::string ownReaderSkin = readerSkin;
    ASSERT_TRUE(ReplaceSkinValue(ownReaderSkin, "Cmd=LOGO", "Img",
                                 std::string(c.pictureName.begin(), c.pictureName.end())));
    ASSERT_TRUE(WriteSkinFile(folder + L"\\UserSkin.skn", mainSkin));
    ASSERT_TRUE(WriteSkinFile(folder + L"\\UserReader.skn", ownReaderSkin));
    ASSERT_TRUE(WriteSkinFile(folder + L"\\" + c.pictureName, picture));
    SkinViewer v(SkinQuoted(book));
    const HWND reader = ReaderWindowOf(v.info.dwProcessId, L" - TextBook");
    ASSERT_NE(reader, nullptr) << "no reader window";
    // The LOGO button is a 40-pixel picture in the top-left corner of the pages (the anchor
    // places it; its offsets are not used); the zoom-in button keeps the shipped picture at the
    // top right, and the page's grey square is drawn in the middle.
    const auto rgb = [](const kvgui::Image& image, int x, int y) {
      return x < image.width && y < image.height ? image.At(x, y) & 0xFFFFFF : 0u;
    };
    kvgui::Image shot;
    const uint32_t orange = 0xFF8000, purple = 0x8000A0, grey = 0x777777;
    const bool settled = kvgui::WaitFor(
        [&] {
          kvgui::Capture(reader, true, shot);
          const uint32_t corner = rgb(shot, 4, 4), middle = rgb(shot, 20, 20);
          const bool zoomIn = rgb(shot, shot.width - 20, 20) != grey;
          const uint32_t page = rgb(shot, shot.width / 2, shot.height / 2);
          const bool pageDrawn = page == 0x808080 || page == 0x7F7F7F;
          return zoomIn && pageDrawn &&
                 (c.shown ? corner == orange && middle == purple : corner == grey && middle == grey);
        },
        20000, 200);
    ShotOf(reader, c.shot);
    EXPECT_TRUE(settled) << std::hex << rgb(shot, 4, 4) << " " << rgb(shot, 20, 20) << " "
                         << rgb(shot, shot.width / 2, shot.height / 2);
    if (c.pictureName != L"UserLogo.bmp") DeleteFileW((folder + L"\\" + c.pictureName).c_str());
    PostMessageW(reader, WM_CLOSE, 0, 0);
    const HWND question = SkinWaitForTitled(v.info.dwProcessId, L"Close");
    ASSERT_NE(question, nullptr) << "no question";
    PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(v.wait(30000), 0);
  }
  DeleteFileW(book.c_str());
}
