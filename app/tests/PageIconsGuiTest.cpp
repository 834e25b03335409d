// Kaviro.exe's textbook reader with what pupils leave in it, driven from outside: a drawing
// announced by another process (WM_COPYDATA "Board|C:\...\b1.dat", as the blackboard program
// sends it) placed as an icon by a click on page 2, kept on its spot through a zoom step, written
// to "icondatas.dat" when the reader closes and shown again by the next start; the top bar's
// lesson-progress button opening its dialog, grade 3 and class 7 saved ("Save.", the record in
// "<document>.Progress.ini"), and closing on another spread asking "Close?", whose OK runs the
// dialog modally. Screenshots in build/windows/screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/tests/ReaderGuiSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace pageiconsgui {

using namespace readergui;

const wchar_t kBook[] = L"Z:\\tmp\\kv_page_icons.pdf";
const wchar_t kProgressName[] = L"kv_page_icons.Progress.ini";

struct Viewer : apptest::Started {
  Viewer() : Started(Quoted(apptest::kaviroPath()) + L" " + Quoted(kBook)) {}
};

// The page icons: small visible windows of the process without a title (24 x 24 at 100 %; the
// page buttons are 40 x 40).
std::vector<HWND> IconsOf(DWORD pid) {
  std::vector<HWND> icons;
  for (HWND w : WindowsOf(pid)) {
    RECT r;
    GetWindowRect(w, &r);
    if (r.right - r.left >= 10 && r.right - r.left <= 36 && r.bottom - r.top >= 10 &&
        r.bottom - r.top <= 36 && apptest::windowText(w).empty() && !GetDlgItem(w, 6035))
      icons.push_back(w);
  }
  return icons;
}

// The grey of page p: 0.3 + 0.1 (p - 1).
int PageAt(HWND reader, POINT at) {
  kvgui::Image image;
  if (!kvgui::Capture(reader, true, image) || at.x >= image.width || at.y >= image.height) return 0;
  const int grey = int((image.At(at.x, at.y) >> 16) & 0xFF);
  for (int page = 1; page <= 4; ++page)
    if (std::abs(grey - int((0.3 + 0.1 * (page - 1)) * 255 + 0.5)) <= 3) return page;
  return 0;
}

// The top-left corner of the black mark in the middle of page 2, in client pixels.
bool MarkCorner(HWND reader, POINT* corner) {
  kvgui::Image image;
  if (!kvgui::Capture(reader, true, image)) return false;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (((image.At(x, y) >> 16) & 0xFF) < 16 && ((image.At(x, y) >> 8) & 0xFF) < 16 &&
          (image.At(x, y) & 0xFF) < 16) {
        *corner = {x, y};
        return true;
      }
  return false;
}

POINT ClientOrigin(HWND window) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

std::wstring ConfigRoot() { return L"C:\\DorvanConfig\\"; }

// The book's configuration folder: the one that holds the file.
std::wstring FolderHolding(const std::wstring& name) {
  // A reader that knows no book key keeps the configuration folder's root.
  if (GetFileAttributesW((ConfigRoot() + name).c_str()) != INVALID_FILE_ATTRIBUTES) return ConfigRoot();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((ConfigRoot() + L"*").c_str(), &found);
  std::wstring folder;
  if (search == INVALID_HANDLE_VALUE) return folder;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.') continue;
    const std::wstring candidate = ConfigRoot() + found.cFileName + L"\\";
    if (GetFileAttributesW((candidate + name).c_str()) != INVALID_FILE_ATTRIBUTES) folder = candidate;
  } while (folder.empty() && FindNextFileW(search, &found));
  FindClose(search);
  return folder;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Closes the reader: the question, then the answer (IDCANCEL closes without the progress dialog).
bool CloseReader(DWORD pid, HWND reader, WPARAM answer) {
  PostMessageW(reader, WM_CLOSE, 0, 0);
  HWND question = nullptr;
  if (!kvgui::WaitFor([&] { return (question = TitledWindow(pid, L"Close")) != nullptr; }, 10000, 100))
    return false;
  Sleep(300);
  PostMessageW(question, WM_COMMAND, answer, 0);
  return true;
}

TEST(PageIcons, ABlackboardIconPlacedKeptAndShownAgainAndTheLessonProgress) {
  // Four pages, each of its own grey, page 2 with a black mark in its middle.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
  for (int i = 0; i < 4; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                      std::to_string(7 + i) + " 0 R >>");
  for (int i = 0; i < 4; ++i) {
    std::string content = std::to_string(0.3 + 0.1 * i) + " g 0 0 600 800 re f";
    if (i == 1) content += " 0 g 290 390 20 20 re f";
    objects.push_back(streamObject(content));
  }
  const std::string pdf = makePdf(objects);
  FILE* f = _wfopen(kBook, L"wb");
  ASSERT_TRUE(f);
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  // What an earlier run left.
  for (const wchar_t* name : {kProgressName, L"icondatas.dat"})
    for (std::wstring folder = FolderHolding(name); !folder.empty(); folder = FolderHolding(name))
      if (!DeleteFileW((folder + name).c_str())) break;
  struct SkinMode {
    SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 1 /f"); }
    ~SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 0 /f"); }
  } skinMode;

  {
    Viewer v;
    const DWORD pid = v.info.dwProcessId;
    const HWND reader = ReaderOf(pid);
    ASSERT_NE(reader, nullptr) << "no reader window";
    SetForegroundWindow(reader);
    RECT client;
    GetClientRect(reader, &client);
    const POINT middle = {client.right / 2, client.bottom / 2 + 60};
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 1; }, 15000, 200));
    Sleep(1500);
    kvgui::MoveTo(reader, middle);
    kvgui::PressKey(VK_NEXT);
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 2; }, 15000, 200)) << "page 2";
    Sleep(500);
    POINT mark;
    ASSERT_TRUE(MarkCorner(reader, &mark));

    // The blackboard program announces its drawing; the next click places it.
    const std::wstring text = L"Board|C:\\Board\\b1.dat";
    COPYDATASTRUCT data = {0, DWORD(text.size() * 2), const_cast<wchar_t*>(text.c_str())};
    SendMessageW(reader, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    const POINT at = {mark.x + 10, mark.y + 10};
    kvgui::Click(reader, at);
    std::vector<HWND> icons;
    if (!kvgui::WaitFor([&] { return (icons = IconsOf(pid)).size() == 1; }, 10000, 100)) {
      for (HWND w : WindowsOf(pid)) {
        RECT r;
        GetWindowRect(w, &r);
        printf("window %ls [%ls] %ld,%ld %ldx%ld\n", apptest::windowText(w).c_str(),
               kvgui::ClassName(w).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
      }
      Shot(reader, L"reader-page-icon-missing.png");
      FAIL() << "no icon";
    }
    Sleep(400);
    Shot(reader, L"reader-page-icon-placed.png");
    RECT icon;
    GetWindowRect(icons[0], &icon);
    const POINT origin = ClientOrigin(reader);
    EXPECT_NEAR(icon.left - origin.x, at.x, 1);
    EXPECT_NEAR(icon.top - origin.y, at.y, 1);

    // A zoom step (the bottom bar's zoom in): the icon keeps its spot beside the mark.
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    HWND bottom = nullptr;
    ASSERT_TRUE(kvgui::WaitFor([&] { return (bottom = WindowWithChild(pid, 6236)) != nullptr; }, 10000, 100));
    Sleep(700);
    wchar_t zoomText[32] = {};
    GetDlgItemTextW(bottom, 6237, zoomText, 32);
    const int zoom = _wtoi(zoomText);
    RECT bar;
    GetClientRect(bottom, &bar);
    const int bx = (bar.right - 1184) / 2;
    kvgui::Click(bottom, {bx + 1024 + 12, 28});
    ASSERT_TRUE(kvgui::WaitFor(
        [&] {
          GetDlgItemTextW(bottom, 6237, zoomText, 32);
          return _wtoi(zoomText) == zoom + 10;
        },
        5000, 100));
    kvgui::MoveTo(reader, middle);
    Sleep(1200);
    POINT zoomedMark;
    ASSERT_TRUE(MarkCorner(reader, &zoomedMark));
    GetWindowRect(icons[0], &icon);
    Shot(reader, L"reader-page-icon-zoomed.png");
    const double scale = double(zoom + 10) / zoom;
    EXPECT_NEAR(icon.left - origin.x - zoomedMark.x, 10 * scale, 2);
    EXPECT_NEAR(icon.top - origin.y - zoomedMark.y, 10 * scale, 2);
    EXPECT_TRUE(IsWindowVisible(icons[0]));

    // Closing: the question, then Cancel; the icons are written first.
    ASSERT_TRUE(CloseReader(pid, reader, IDCANCEL));
    EXPECT_EQ(v.wait(30000), 0);
  }
  const std::wstring config = FolderHolding(L"icondatas.dat");
  ASSERT_FALSE(config.empty()) << "no icondatas.dat";
  const std::string icons = ReadFile(config + L"icondatas.dat");
  ASSERT_GE(icons.size(), 4u);
  EXPECT_EQ(icons.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_NE(icons.find(std::string("B\0o\0a\0r\0d\0", 10)), std::string::npos);

  {
    Viewer v;
    const DWORD pid = v.info.dwProcessId;
    const HWND reader = ReaderOf(pid);
    ASSERT_NE(reader, nullptr);
    SetForegroundWindow(reader);
    RECT client;
    GetClientRect(reader, &client);
    const POINT middle = {client.right / 2, client.bottom / 2 + 60};
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 1; }, 15000, 200));
    Sleep(1500);
    // Page 1 shows no icon; page 2 shows it again beside its mark.
    EXPECT_TRUE(IconsOf(pid).empty());
    kvgui::MoveTo(reader, middle);
    kvgui::PressKey(VK_NEXT);
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 2; }, 15000, 200));
    std::vector<HWND> shown;
    EXPECT_TRUE(kvgui::WaitFor([&] { return (shown = IconsOf(pid)).size() == 1; }, 10000, 100))
        << "icon again";
    Sleep(500);
    Shot(reader, L"reader-page-icon-reopened.png");
    POINT mark;
    if (!shown.empty() && MarkCorner(reader, &mark)) {
      RECT icon;
      GetWindowRect(shown[0], &icon);
      const POINT origin = ClientOrigin(reader);
      // At the start zoom again: 10 pixels from the mark's corner, as placed.
      EXPECT_NEAR(icon.left - origin.x - mark.x, 10, 3);
      EXPECT_NEAR(icon.top - origin.y - mark.y, 10, 3);
    }

    // The top bar's lesson-progress button (910, the eleventh) opens the dialog.
    HWND top = nullptr;
    const auto revealTop = [&] {
      for (int attempt = 0; attempt < 4; ++attempt) {
        kvgui::MoveTo(reader, {client.right / 2, 300});
        Sleep(300);
        kvgui::MoveTo(reader, {client.right / 2, 4});
        if (kvgui::WaitFor([&] { return (top = WindowWithChild(pid, 6095)) != nullptr; }, 3000, 50)) {
          Sleep(700);
          if (IsWindowVisible(top)) return true;
        }
      }
      return false;
    };
    ASSERT_TRUE(revealTop()) << "no top bar";
    RECT topClient;
    GetClientRect(top, &topClient);
    const int dx = (topClient.right - 1216) / 2;
    kvgui::Click(top, {dx + 21 + 10 * 98 + 42, 37});
    HWND dialog = nullptr;
    ASSERT_TRUE(kvgui::WaitFor([&] { return (dialog = WindowWithChild(pid, 6117)) != nullptr; }, 10000, 100))
        << "no progress dialog";
    Sleep(500);
    Shot(dialog, L"reader-progress-opened.png");
    // Grade 3, class 7, Save.
    SendMessageW(GetDlgItem(dialog, 6042), CB_SETCURSEL, 2, 0);
    SendMessageW(GetDlgItem(dialog, 6043), CB_SETCURSEL, 6, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(6044, BN_CLICKED), LPARAM(GetDlgItem(dialog, 6044)));
    HWND saved = nullptr;
    EXPECT_TRUE(kvgui::WaitFor(
        [&] {
          for (HWND w : WindowsOf(pid))
            if (w != dialog && w != reader && GetDlgItem(w, IDOK) && !GetDlgItem(w, 6117)) saved = w;
          return saved != nullptr;
        },
        10000, 100))
        << "no \"Save.\"";
    if (saved) {
      Sleep(400);
      Shot(saved, L"reader-progress-saved.png");
      PostMessageW(saved, WM_COMMAND, IDOK, 0);
    }
    Sleep(500);
    const std::wstring folder = FolderHolding(kProgressName);
    ASSERT_FALSE(folder.empty()) << "no progress file";
    const std::string ini = ReadFile(folder + kProgressName);
    EXPECT_NE(ini.find("keys=307"), std::string::npos) << ini;
    EXPECT_NE(ini.find("latest=307"), std::string::npos) << ini;
    EXPECT_NE(ini.find("307=2,"), std::string::npos) << ini;
    Sleep(300);
    Shot(dialog, L"reader-progress-listed.png");

    // On another spread closing asks; OK runs the progress dialog modally. (Escape hides the
    // modeless dialog, which has the keys.)
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(kvgui::WaitFor([&] { return !IsWindowVisible(dialog); }, 5000, 50));
    SetForegroundWindow(reader);
    kvgui::MoveTo(reader, middle);
    kvgui::PressKey(VK_NEXT);
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 3; }, 15000, 200));
    ASSERT_TRUE(CloseReader(pid, reader, IDOK));
    HWND modal = nullptr;
    EXPECT_TRUE(kvgui::WaitFor(
        [&] {
          for (HWND w : WindowsOf(pid))
            if (w != dialog && GetDlgItem(w, 6117)) modal = w;
          return modal != nullptr;
        },
        10000, 100))
        << "no modal progress dialog";
    if (modal) {
      Sleep(400);
      Shot(modal, L"reader-progress-modal.png");
      PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(v.wait(30000), 0);
  }
  DeleteFileW((config + L"icondatas.dat").c_str());
  DeleteFileW((config + kProgressName).c_str());
  DeleteFileW(kBook);
}

}  // namespace pageiconsgui
