// Kaviro.exe on a page made by mutool (annotations/tests/sticky-note.js) with a sticky note that
// the viewer draws itself through its appearance image (Text, /F 28: no zoom): at 100 % the note's
// ink matches mutool's drawing of the page at the screen's 96 dpi (made beforehand on the host);
// at 50 % and 200 % its ink box keeps the pixel size it has at 100 %; with the view turned 90
// degrees clockwise it keeps that size and moves with the page's corner. Screenshots go to the
// screenshot folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/KaviroOnScreen.h"
#include "app/tests/AnnotViewFolder.h"

using kaviroscreen::Viewer;

namespace {

const UINT kZoom50 = 32774, kZoom100 = 32775, kZoom200 = 32778, kTurnClockwise = 32814;
const uint32_t kPage = kvgui::Rgb(204, 229, 255);  // the page's fill, 0.8 0.9 1

int Gap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int shift : {0, 8, 16})
    gap = std::max(gap, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return gap;
}

// mutool's drawing of the page (binary PPM) as an image; empty when it cannot be read.
kvgui::Image ReadPpm(const std::wstring& path) {
  kvgui::Image image;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return image;
  int w = 0, h = 0, depth = 0;
  if (fscanf(f, "P6 %d %d %d", &w, &h, &depth) == 3 && w > 0 && h > 0 && w < 10000 && h < 10000 &&
      depth == 255) {
    fgetc(f);
    std::vector<unsigned char> bytes(size_t(w) * h * 3);
    if (fread(bytes.data(), 1, bytes.size(), f) == bytes.size()) {
      image.width = w;
      image.height = h;
      for (size_t i = 0; i < bytes.size(); i += 3)
        image.pixels.push_back(kvgui::Rgb(bytes[i], bytes[i + 1], bytes[i + 2]));
    }
  }
  fclose(f);
  return image;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inside
  bool Empty() const { return right < left; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

// The page's box (its fill's pixels) and the note's ink inside it (what differs from the fill),
// two pixels in from the page's edges.
struct Seen {
  Box page, ink;
};

Seen Look(const kvgui::Image& image) {
  Seen seen;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Gap(image.At(x, y), kPage) <= 8) seen.page.Add(x, y);
  for (int y = seen.page.top + 2; y <= seen.page.bottom - 2; ++y)
    for (int x = seen.page.left + 2; x <= seen.page.right - 2; ++x)
      if (Gap(image.At(x, y), kPage) > 40) seen.ink.Add(x, y);
  return seen;
}

// The share of the pixels of the note's area on the screen (its ink box and 8 pixels around it)
// that no pixel of mutool's drawing at the same place, within one pixel, matches within 48 a
// channel; the areas are aligned at the ink boxes' top-left corners.
double InkDifference(const kvgui::Image& screen, const Box& a, const kvgui::Image& theirs, const Box& b) {
  const int margin = 8;
  int differing = 0, area = 0;
  for (int y = -margin; y < a.Height() + margin; ++y)
    for (int x = -margin; x < a.Width() + margin; ++x) {
      if (a.left + x < 0 || a.top + y < 0 || a.left + x >= screen.width || a.top + y >= screen.height)
        continue;
      ++area;
      const uint32_t ours = screen.At(a.left + x, a.top + y);
      bool close = false;
      for (int dy = -1; dy <= 1 && !close; ++dy)
        for (int dx = -1; dx <= 1 && !close; ++dx) {
          const int tx = b.left + x + dx, ty = b.top + y + dy;
          if (tx >= 0 && ty >= 0 && tx < theirs.width && ty < theirs.height)
            close = Gap(ours, theirs.At(tx, ty)) <= 48;
        }
      differing += !close;
    }
  return area ? double(differing) / area : 1.0;
}

// The view at a zoom, scrolled to the page's top-left corner, on the screen.
kvgui::Image ShowAt(Viewer& v, UINT zoom, const wchar_t* name) {
  kvgui::PostCommand(v.frame, zoom);
  ::Sleep(800);
  ::SendMessageW(v.view, WM_HSCROLL, SB_LEFT, 0);
  ::SendMessageW(v.view, WM_VSCROLL, SB_TOP, 0);
  ::Sleep(800);
  kvgui::WaitUntilSettled(v.program, v.frame);
  return v.Shot(name);
}

}  // namespace

TEST(StickyNoteGui, TheNoteKeepsItsPixelSizeAtEveryZoomAndTurnsWithThePage) {
  const std::wstring source = AnnotViewFile("sticky-note.pdf");
  const kvgui::Image mutool = ReadPpm(AnnotViewFile("sticky-note-mutool.ppm"));
  if (!AnnotViewFileMade(source) || !mutool.width) GTEST_SKIP() << "no page made by mutool";
  const Seen theirs = Look(mutool);
  ASSERT_FALSE(theirs.ink.Empty()) << "mutool drew no note";

  Viewer v(source, L"sticky-note");
  ASSERT_TRUE(v.frame && v.view);
  const Seen at100 = Look(ShowAt(v, kZoom100, L"100"));
  ASSERT_FALSE(at100.page.Empty()) << "no page on the screen";
  ASSERT_FALSE(at100.ink.Empty()) << "no note on the screen";
  // As mutool draws it at 96 dpi: the same box, the same pixels within the tolerance.
  EXPECT_NEAR(at100.ink.Width(), theirs.ink.Width(), 1);
  EXPECT_NEAR(at100.ink.Height(), theirs.ink.Height(), 1);
  EXPECT_NEAR(at100.ink.left - at100.page.left, theirs.ink.left - theirs.page.left, 2);
  EXPECT_NEAR(at100.ink.top - at100.page.top, theirs.ink.top - theirs.page.top, 2);
  {
    kvgui::Image screen;
    kvgui::Capture(v.view, true, screen);
    EXPECT_LE(InkDifference(screen, at100.ink, mutool, theirs.ink), 0.02);
  }

  for (const auto& zoom : {std::make_pair(kZoom50, L"50"), std::make_pair(kZoom200, L"200")}) {
    const Seen seen = Look(ShowAt(v, zoom.first, zoom.second));
    SCOPED_TRACE(std::string(zoom.second, zoom.second + wcslen(zoom.second)) + " %");
    ASSERT_FALSE(seen.ink.Empty());
    EXPECT_NEAR(seen.ink.Width(), at100.ink.Width(), 1);
    EXPECT_NEAR(seen.ink.Height(), at100.ink.Height(), 1);
  }

  kvgui::PostCommand(v.frame, kTurnClockwise);
  ::Sleep(500);
  const Seen turned = Look(ShowAt(v, kZoom100, L"turned"));
  ASSERT_FALSE(turned.ink.Empty()) << "no note on the turned page";
  EXPECT_NEAR(turned.ink.Width(), at100.ink.Width(), 1);
  EXPECT_NEAR(turned.ink.Height(), at100.ink.Height(), 1);
  // It turns with the page: a clockwise quarter turn takes the point (x, y) of the page as
  // shown to (height - y, x) of the turned page.
  const double x = (at100.ink.left + at100.ink.right) / 2.0 - at100.page.left;
  const double y = (at100.ink.top + at100.ink.bottom) / 2.0 - at100.page.top;
  EXPECT_NEAR((turned.ink.left + turned.ink.right) / 2.0 - turned.page.left, at100.page.Height() - 1 - y, 3);
  EXPECT_NEAR((turned.ink.top + turned.ink.bottom) / 2.0 - turned.page.top, x, 3);
}
