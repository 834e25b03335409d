// The picture of a clip inside the client's window, as a person sees it: the screen is read back
// where the window lies and the colour bars are looked for (and saved beside the clips as BMP
// files for the developer to look at).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaServerTestClient.h"

namespace kv::mediaserver::test {
namespace {

struct Screen {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Screen capture(const RECT& area) {
  Screen shot;
  shot.width = area.right - area.left;
  shot.height = area.bottom - area.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  const auto* row = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < shot.width * shot.height; ++i) {
    const uint32_t p = row[i];
    shot.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return shot;
}

void save(const Screen& shot, const wchar_t* name) {
  const std::wstring path = clipPath(name);
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return;
  const uint32_t rowBytes = static_cast<uint32_t>(shot.width) * 3 + (4 - shot.width * 3 % 4) % 4;
  const uint32_t dataBytes = rowBytes * shot.height;
  BITMAPFILEHEADER header{0x4D42, 54 + dataBytes, 0, 0, 54};
  BITMAPINFOHEADER info{
      sizeof(BITMAPINFOHEADER), shot.width, shot.height, 1, 24, BI_RGB, dataBytes, 0, 0, 0, 0};
  std::fwrite(&header, sizeof header, 1, file);
  std::fwrite(&info, sizeof info, 1, file);
  std::vector<unsigned char> row(rowBytes);
  for (int y = shot.height - 1; y >= 0; --y) {
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.at(x, y);
      row[x * 3] = GetBValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetRValue(c);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
  std::printf("[screen] %ls\n", path.c_str());
}

// How many of the seven bars' colours (75 % white, yellow, cyan, green, magenta, red, blue) cover
// at least 2 % of the columns x0..x1 of the picture's upper half.
int barColours(const Screen& shot, int x0, int x1) {
  const COLORREF bars[] = {RGB(191, 191, 191), RGB(191, 191, 0), RGB(0, 191, 191), RGB(0, 191, 0),
                           RGB(191, 0, 191),   RGB(191, 0, 0),   RGB(0, 0, 191)};
  int counts[7] = {};
  int total = 0;
  for (int y = 0; y < shot.height / 2; ++y) {
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = shot.at(x, y);
      ++total;
      for (int k = 0; k < 7; ++k) {
        if (std::abs(GetRValue(c) - GetRValue(bars[k])) < 48 &&
            std::abs(GetGValue(c) - GetGValue(bars[k])) < 48 &&
            std::abs(GetBValue(c) - GetBValue(bars[k])) < 48)
          ++counts[k];
      }
    }
  }
  int found = 0;
  for (int count : counts) found += total > 0 && count * 50 >= total;
  return found;
}

bool blackColumns(const Screen& shot, int x0, int x1) {
  for (int y = 0; y < shot.height; ++y)
    for (int x = x0; x < x1; ++x)
      if (GetRValue(shot.at(x, y)) > 24 || GetGValue(shot.at(x, y)) > 24 || GetBValue(shot.at(x, y)) > 24)
        return false;
  return true;
}

// Which window shows at the middle of the area, for a failure's message: the server's own picture
// window, the renderer's window in it, or the client's window above them.
std::string shownAt(const RECT& area) {
  const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 4};
  HWND shown = ::WindowFromPoint(middle);
  wchar_t name[64] = L"none";
  if (shown) ::GetClassNameW(shown, name, 64);
  DWORD process = 0;
  if (shown) ::GetWindowThreadProcessId(shown, &process);
  return "the window at the picture's upper middle is of class " + utf8(name) +
         (process == ::GetCurrentProcessId() ? " (the client's)" : " (another process's)");
}

RECT screenArea(HWND window) {
  RECT area{};
  ::GetClientRect(window, &area);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

TEST(MediaServerVideo, TheBarsShowInsideTheClientsWindowFollowResizeAndRepaintOnRefresh) {
  TestClient client;
  ASSERT_TRUE(client.start(L"kv_mediaserver_video"));
  NotifyWindow window(120, 80, 480, 360, true);
  const long id =
      client.number("PLAY|" + window.viewerHandle() + "|" + utf8(clipPath(L"bars.mp4")) + "|0|0|100|100|1");
  ASSERT_GT(id, 0);
  ASSERT_TRUE(window.waitFor(kPlaying, 5000));
  window.pump(700);
  const std::string I = std::to_string(id);
  ASSERT_EQ(client.number("PAUSE|" + I + "|"), 1);
  ASSERT_TRUE(window.waitFor(kPaused, 2000));
  window.pump(300);

  const Screen whole = capture(screenArea(window.hwnd()));
  save(whole, L"screen-playing.bmp");
  EXPECT_GE(barColours(whole, 0, whole.width), 6) << shownAt(screenArea(window.hwnd()));

  // A wide window keeps the picture's shape: black at both sides, the bars between.
  ::SetWindowPos(window.hwnd(), nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(client.number("RESIZE|" + I + "|400|200|" + I), 1);
  EXPECT_EQ(client.number("REFRESH|" + I + "|"), 1);
  window.pump(500);
  const Screen resized = capture(screenArea(window.hwnd()));
  save(resized, L"screen-resized.bmp");
  EXPECT_TRUE(blackColumns(resized, 0, 60)) << shownAt(screenArea(window.hwnd()));
  EXPECT_TRUE(blackColumns(resized, 340, 400));
  EXPECT_GE(barColours(resized, 70, 330), 6) << shownAt(screenArea(window.hwnd()));

  // Covered and uncovered while paused: REFRESH brings the picture back.
  {
    NotifyWindow cover(100, 60, 520, 400, true);
    cover.pump(300);
  }
  window.pump(200);
  EXPECT_EQ(client.number("REFRESH|" + I + "|"), 1);
  window.pump(500);
  const Screen refreshed = capture(screenArea(window.hwnd()));
  save(refreshed, L"screen-refreshed.bmp");
  EXPECT_GE(barColours(refreshed, 70, 330), 6) << shownAt(screenArea(window.hwnd()));
}

}  // namespace
}  // namespace kv::mediaserver::test
