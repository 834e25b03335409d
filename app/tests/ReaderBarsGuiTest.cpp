// Kaviro.exe's textbook reader with its tool bars, driven from outside with the pointer and the
// keyboard: the top bar under the pointer with the shipped main-menu pictures, its layout and
// text-tool buttons, the bottom bar's page box with printed page numbers, history, zoom, lock and
// the page slider's tip, and the small pictures of a narrower window. Screenshots in
// build/windows/screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "app/tests/ReaderGuiSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace readerbarsgui {

using namespace readergui;

struct Viewer : apptest::Started {
  explicit Viewer(const std::wstring& args) : Started(Quoted(apptest::kaviroPath()) + L" " + args) {}
};

// The grey of the page under a client point (page p of the book: 0.1 + 0.08 (p - 1)).
int PageAt(HWND reader, POINT at) {
  kvgui::Image image;
  if (!kvgui::Capture(reader, true, image) || at.x >= image.width || at.y >= image.height) return 0;
  const int grey = int((image.At(at.x, at.y) >> 16) & 0xFF);
  for (int page = 1; page <= 10; ++page)
    if (std::abs(grey - int((0.1 + 0.08 * (page - 1)) * 255 + 0.5)) <= 3) return page;
  return 0;
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

uint32_t PixelOf(const kvgui::Image& image, int x, int y) {
  return x < image.width && y < image.height ? image.At(x, y) & 0xFFFFFF : 0;
}

bool Near(uint32_t rgb, int r, int g, int b) {
  return std::abs(int((rgb >> 16) & 0xFF) - r) <= 12 && std::abs(int((rgb >> 8) & 0xFF) - g) <= 12 &&
         std::abs(int(rgb & 0xFF) - b) <= 12;
}

TEST(ReaderBars, TheTopAndBottomBarsOfTheTextbookReader) {
  // Ten pages printed 20 to 29, each with a grey of its own over the whole page.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 20 >>] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R] /Count 10 >>"};
  for (int i = 0; i < 10; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                      std::to_string(13 + i) + " 0 R >>");
  for (int i = 0; i < 10; ++i)
    objects.push_back(streamObject(std::to_string(0.1 + 0.08 * i) + " g 0 0 600 800 re f"));
  const std::string pdf = makePdf(objects);
  FILE* f = _wfopen(L"Z:\\tmp\\kv_reader_bars.pdf", L"wb");
  ASSERT_TRUE(f);
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  struct SkinMode {
    SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 1 /f"); }
    ~SkinMode() { apptest::reg(L"add " + Quoted(kSettings) + L" /v ApplySkin /t REG_DWORD /d 0 /f"); }
  };
  {
    SkinMode skinMode;
    Viewer v(Quoted(L"Z:\\tmp\\kv_reader_bars.pdf"));
    const DWORD pid = v.info.dwProcessId;
    const HWND reader = ReaderOf(pid);
    ASSERT_NE(reader, nullptr) << "no reader window";
    SetForegroundWindow(reader);
    RECT client;
    GetClientRect(reader, &client);
    const POINT middle = {client.right / 2, client.bottom / 2};
    ASSERT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 1; }, 15000, 200));
    // The start hides the top bar once, a second after the first page is shown.
    Sleep(1500);

    // The pointer into the top band shows the top bar (again after the frame's own timers hid it).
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
    const kvgui::Image topShot = Shot(top, L"reader-bars-top.png");
    RECT topClient;
    GetClientRect(top, &topClient);
    const int dx = (topClient.right - 1216) / 2;
    // The first button's face of the wide main menu, the bar's own colour between the faces.
    EXPECT_TRUE(Near(PixelOf(topShot, dx + 30, 14), 66, 92, 122))
        << std::hex << PixelOf(topShot, dx + 30, 14);
    EXPECT_TRUE(Near(PixelOf(topShot, dx + 21 + 84 + 6, 30), 44, 62, 84))
        << std::hex << PixelOf(topShot, dx + 111, 30);

    // Its single-or-double-page button (902, the third) shows two pages side by side.
    kvgui::Click(top, {dx + 21 + 2 * 98 + 42, 37});
    EXPECT_TRUE(kvgui::WaitFor(
        [&] {
          return PageAt(reader, {client.right / 4, middle.y}) !=
                 PageAt(reader, {client.right * 3 / 4, middle.y});
        },
        10000, 200))
        << "no two-page spread";
    Shot(reader, L"reader-bars-two-pages.png");
    ASSERT_TRUE(revealTop());
    kvgui::Click(top, {dx + 21 + 2 * 98 + 42, 37});
    EXPECT_TRUE(kvgui::WaitFor(
        [&] {
          return PageAt(reader, {client.right / 4, middle.y}) == PageAt(reader, middle);
        },
        10000, 200))
        << "no single page again";
    // The text tool (32840, the tenth) gives the page the text tool's cursor.
    const auto cursorOverPage = [&] {
      kvgui::MoveTo(reader, middle);
      Sleep(300);
      kvgui::MoveTo(reader, {middle.x + 5, middle.y + 5});
      Sleep(300);
      CURSORINFO cursor = {sizeof(cursor)};
      GetCursorInfo(&cursor);
      return cursor.hCursor;
    };
    const HCURSOR handCursor = cursorOverPage();
    ASSERT_TRUE(revealTop());
    kvgui::Click(top, {dx + 21 + 9 * 98 + 42, 37});
    Sleep(300);
    EXPECT_NE(cursorOverPage(), handCursor) << "the text tool's cursor";

    // The lower band shows the bottom bar with its page box, page slider and zoom.
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    HWND bottom = nullptr;
    ASSERT_TRUE(kvgui::WaitFor([&] { return (bottom = WindowWithChild(pid, 6236)) != nullptr; }, 10000, 100))
        << "no bottom bar";
    Sleep(700);
    Shot(bottom, L"reader-bars-bottom.png");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(bottom, 592)));
    EXPECT_EQ(ItemText(bottom, 1112), L"20");
    RECT bottomClient;
    GetClientRect(bottom, &bottomClient);
    const int bx = (bottomClient.right - 1184) / 2;
    const auto typePage = [&](const wchar_t* text) {
      kvgui::Click(bottom, {bx + 636 + 20, 28});
      Sleep(200);
      SendMessageW(GetDlgItem(bottom, 1112), EM_SETSEL, 0, -1);
      kvgui::TypeText(text);
      kvgui::PressKey(VK_RETURN);
    };
    // "15" is out of the printed range: the message; "25" goes to the page printed 25.
    typePage(L"15");
    HWND message = nullptr;
    EXPECT_TRUE(
        kvgui::WaitFor([&] { return (message = TitledWindow(pid, L"\uC624\uB958")) != nullptr; }, 10000, 100))
        << "no range message";
    if (message) {
      Sleep(300);
      Shot(message, L"reader-bars-range-message.png");
      PostMessageW(message, WM_COMMAND, IDOK, 0);
      kvgui::WaitFor([&] { return !IsWindow(message) || !IsWindowVisible(message); }, 5000);
    }
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    ASSERT_TRUE(kvgui::WaitFor([&] { return IsWindowVisible(bottom); }, 10000, 100));
    Sleep(300);
    typePage(L"25");
    EXPECT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 6; }, 10000, 200))
        << "not the page printed 25";

    // History back and forth (1201, 1202).
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    ASSERT_TRUE(kvgui::WaitFor([&] { return IsWindowVisible(bottom); }, 10000, 100));
    Sleep(300);
    Shot(reader, L"reader-bars-before-history.png");
    kvgui::Click(bottom, {bx + 16 + 16, 27});
    EXPECT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 1; }, 10000, 200)) << "history back";
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    Sleep(300);
    kvgui::Click(bottom, {bx + 152 + 16, 27});
    EXPECT_TRUE(kvgui::WaitFor([&] { return PageAt(reader, middle) == 6; }, 10000, 200)) << "history forward";

    // Zoom in and out step by 10.
    const int zoom = _wtoi(ItemText(bottom, 6237).c_str());
    kvgui::MoveTo(reader, {client.right / 2, client.bottom - 3});
    Sleep(300);
    kvgui::Click(bottom, {bx + 1024 + 12, 28});
    EXPECT_TRUE(kvgui::WaitFor([&] { return _wtoi(ItemText(bottom, 6237).c_str()) == zoom + 10; }, 5000, 100))
        << zoom << " then " << ItemText(bottom, 6237);
    kvgui::Click(bottom, {bx + 919 + 12, 28});
    EXPECT_TRUE(kvgui::WaitFor([&] { return _wtoi(ItemText(bottom, 6237).c_str()) == zoom; }, 5000, 100));

    // The lock swaps the bar's pictures.
    const kvgui::Image unlocked = Shot(bottom, nullptr);
    kvgui::Click(bottom, {bx + 1143 + 12, 28});
    Sleep(600);
    const kvgui::Image locked = Shot(bottom, L"reader-bars-bottom-locked.png");
    EXPECT_NE(unlocked.pixels, locked.pixels);

    // Hovering the page slider's thumb shows its tip.
    HWND slider = GetDlgItem(bottom, 592);
    RECT sliderRect;
    GetWindowRect(slider, &sliderRect);
    const kvgui::Image track = Shot(slider, nullptr);
    int thumbX = -1;
    for (int x = 0; x < track.width && thumbX < 0; ++x)
      if (Near(PixelOf(track, x, track.height / 2), 236, 240, 244)) thumbX = x;
    ASSERT_GE(thumbX, 0) << "no thumb on the page slider";
    kvgui::MoveTo(slider, {thumbX + 4, track.height / 2});
    Sleep(150);
    kvgui::MoveTo(slider, {thumbX + 5, track.height / 2});
    HWND tip = nullptr;
    EXPECT_TRUE(kvgui::WaitFor(
        [&] {
          for (HWND w : WindowsOf(pid)) {
            RECT r;
            GetWindowRect(w, &r);
            if (w != bottom && w != reader && r.bottom == sliderRect.top && r.right - r.left < 200) tip = w;
          }
          return tip != nullptr;
        },
        5000, 100))
        << "no slider tip";
    if (tip) {
      Sleep(200);
      Shot(tip, L"reader-bars-slider-tip.png");
    }

    // Restored to 1100 pixels wide: the small main menu.
    ShowWindow(reader, SW_RESTORE);
    SetWindowPos(reader, nullptr, 0, 0, 1100, 800, SWP_NOZORDER);
    Sleep(800);
    GetClientRect(reader, &client);
    ASSERT_TRUE(revealTop());
    const kvgui::Image small = Shot(top, L"reader-bars-top-small.png");
    GetClientRect(top, &topClient);
    const int sx = (topClient.right - 860) / 2;
    EXPECT_TRUE(Near(PixelOf(small, sx + 44 + 8, 14), 66, 92, 122))
        << std::hex << PixelOf(small, sx + 52, 14);
    EXPECT_TRUE(Near(PixelOf(small, sx + 44 + 62, 30), 44, 62, 84))
        << std::hex << PixelOf(small, sx + 106, 30);

    PostMessageW(reader, WM_CLOSE, 0, 0);
    const HWND question = [&] {
      HWND q = nullptr;
      kvgui::WaitFor([&] { return (q = TitledWindow(pid, L"Close")) != nullptr; }, 10000, 100);
      return q;
    }();
    if (question) PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(v.wait(30000), 0);
  }
  DeleteFileW(L"Z:\\tmp\\kv_reader_bars.pdf");
}

}  // namespace readerbarsgui
