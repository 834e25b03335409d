// Dock markers built from the stored pictures, their windows made through the docking
// code's seam, and the docking preview over a pixel array, in process under Wine.
#include <memory>
#include <vector>

#include "ToolkitTestSupport.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/DockMarkerImages.h"
#include "toolkit/foundation/rules/DockingPreview.h"
#include "toolkit/foundation/rules/ToolkitColors.h"
#include "tests/support/GdiObjectCount.h"

#include <gtest/gtest.h>

namespace {

// Builds dock markers by kind and checks their layout, pictures and windows, then checks the
// preview painter pixel by pixel. Single kinds carry a normal and a hover picture, while group
// kinds only place sub-markers. CreateDockMarkers turns a marker into windows through an installed
// object, which a recording class stands in for. That object, the picture source and the system
// functions are process-wide hooks, so a test that replaces one has to put it back before what it
// points to goes away.
const COLORREF kMarkerGreen = RGB(0, 255, 0);

// The pixels of a bitmap as COLORREF values, top row first.
std::vector<COLORREF> Pixels(HBITMAP hBitmap, CSize& size) {
  BITMAP bm = {};
  ::GetObjectW(hBitmap, sizeof bm, &bm);
  size = CSize(bm.bmWidth, bm.bmHeight);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for the top row first; a positive one would return the picture upside
  // down.
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> raw(size_t(bm.bmWidth) * bm.bmHeight);
  HDC hdc = ::GetDC(nullptr);
  ::GetDIBits(hdc, hBitmap, 0, bm.bmHeight, raw.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, hdc);
  std::vector<COLORREF> out;
  // A DIB pixel holds red in bits 16 to 23, a COLORREF in bits 0 to 7, so the channels are taken
  // apart and put together again.
  for (uint32_t v : raw) out.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
  return out;
}

// The stored picture of a kind, as read by the bitmap utilities.
std::vector<COLORREF> Stored(int nKind) {
  const DockMarkerImage image = GetDockMarkerImage(nKind);
  HBITMAP h = CSolPaintManager::ReadBitmapFromBuffer(image.pData, DWORD(image.nSize));
  CSize size;
  std::vector<COLORREF> px = Pixels(h, size);
  ::DeleteObject(h);
  return px;
}

TEST(DockMarker, KindSixPlacesItsGroupAroundTheCentre) {
  CSolPaintManager::DockMarker marker(6, CRect(0, 0, 300, 200));
  ASSERT_EQ(marker.m_nKind, 6);
  ASSERT_EQ(marker.m_subMarkers.GetSize(), 5);
  EXPECT_EQ(marker.m_subMarkers[0]->m_nKind, 4);
  EXPECT_EQ(marker.m_subMarkers[0]->m_size, CSize(83, 83));
  // The group is 95 x 95 at (102, 52); the arrows sit at its edges.
  const CRect want[] = {CRect(128, 52, 171, 82), CRect(128, 117, 171, 147), CRect(102, 78, 132, 121),
                        CRect(167, 78, 197, 121)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(marker.m_subMarkers[i + 1]->m_nKind, i);
    EXPECT_EQ(marker.m_subMarkers[i + 1]->m_rect, want[i]) << i;
  }
  // The 83 x 83 centre lies 6 pixels inside the 95 x 95 group on each side: 102 + 6 = 108 and 52 +
  // 6 = 58.
  EXPECT_EQ(marker.m_subMarkers[0]->m_rect, CRect(108, 58, 191, 141));
  EXPECT_FALSE(marker.m_bmpNormal.GetSafeHandle());  // a group holds no pictures itself
}

TEST(DockMarker, HoverPicturesAreBrightenedExceptTheCentre) {
  struct Case {
    // A normalLum of 0 means that the normal picture stays as stored. At 8 bits both pictures also
    // lose their saturation (-1), and the normal one gets darker.
    int bits;
    double hoverLum, hoverSat, normalLum, normalSat;
  } cases[] = {{32, 0.35, 0, 0, 0}, {8, 0.3, -1, -0.15, -1}};
  for (const auto& c : cases) {
    SystemSeam seam;
    // Set before the marker is constructed, because its pictures are adjusted for the display
    // depth while it is being built.
    if (c.bits == 8) CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
    for (int nKind : {0, 3, 4, 8}) {
      CSolPaintManager::DockMarker marker(nKind, CRect(0, 0, 100, 100));
      ASSERT_EQ(marker.m_nKind, nKind);
      const std::vector<COLORREF> stored = Stored(nKind);
      CSize size;
      const std::vector<COLORREF> hover = Pixels(marker.m_bmpHover, size);
      const std::vector<COLORREF> normal = Pixels(marker.m_bmpNormal, size);
      ASSERT_EQ(hover.size(), stored.size());
      ASSERT_EQ(normal.size(), stored.size());
      for (size_t i = 0; i < stored.size(); ++i) {
        // The green around the shape must survive exactly, since an adjusted green would no longer
        // match the colour that is left out of the window region. Kind 4, the centre, is never
        // adjusted.
        if (stored[i] == kMarkerGreen || nKind == 4) {
          ASSERT_EQ(hover[i], stored[i]) << nKind << " " << i;
          ASSERT_EQ(normal[i], stored[i]) << nKind << " " << i;
          continue;
        }
        ASSERT_EQ(hover[i], CSolPaintManager::AdjustColorHSL(stored[i], 0, c.hoverLum, c.hoverSat))
            << c.bits << " " << nKind << " " << i;
        const COLORREF wantNormal =
            c.normalLum == 0 ? stored[i]
                             : CSolPaintManager::AdjustColorHSL(stored[i], 0, c.normalLum, c.normalSat);
        ASSERT_EQ(normal[i], wantNormal) << c.bits << " " << nKind << " " << i;
      }
    }
  }
}

// A docking code that records the windows asked for and owns their pictures.
class CRecordingMarkerWindows : public CSolDockMarkerWindows {
public:
  struct Made {
    CWnd* pParent;
    int nKind;
    HBITMAP hNormal, hHover;
    HRGN hRegion;
    CRect rect;
  };
  // The pictures and regions passed to CreateMarkerWindow belong to the receiver, so they are
  // freed here.
  ~CRecordingMarkerWindows() override {
    for (const Made& m : made) {
      ::DeleteObject(m.hNormal);
      ::DeleteObject(m.hHover);
      ::DeleteObject(m.hRegion);
    }
  }
  CWnd* CreateMarkerWindow(CWnd* pParent, int nKind, HBITMAP hNormal, HBITMAP hHover, HRGN hRegion,
                           const CRect& rect) override {
    made.push_back({pParent, nKind, hNormal, hHover, hRegion, rect});
    // The CWnd objects have no window behind them. Each is held by pointer, so the addresses
    // handed out stay valid while the vector grows.
    windows.push_back(std::make_unique<CWnd>());
    return windows.back().get();
  }
  // Only empties the array and counts the call. It deletes no entry, as the test puts a CWnd from
  // its stack in there.
  void EmptyWindowArray(CArray<CWnd*, CWnd*>& array) override {
    ++empties;
    array.RemoveAll();
  }
  std::vector<Made> made;
  std::vector<std::unique_ptr<CWnd>> windows;
  int empties = 0;
};

TEST(DockMarker, CreateDockMarkersOfKindSevenMakesSixWindows) {
  CRecordingMarkerWindows maker;
  CSolDockMarkerWindows::Installed() = &maker;
  CArray<CWnd*, CWnd*> windows;
  CWnd stale;
  // A leftover entry from an earlier run: it must be cleared first, or the array would end up with
  // seven windows.
  windows.Add(&stale);
  CWnd parent;
  const BOOL ok = g_PaintManager->CreateDockMarkers(&parent, 7, 0, 0, 300, 200, windows);
  // Uninstalled before the first ASSERT, which could leave the function early and keep a pointer
  // to a dead local object.
  CSolDockMarkerWindows::Installed() = nullptr;
  EXPECT_TRUE(ok);
  EXPECT_EQ(maker.empties, 1);
  ASSERT_EQ(windows.GetSize(), 6);
  ASSERT_EQ(maker.made.size(), 6u);
  const int kinds[] = {4, 0, 1, 2, 3, 8};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(maker.made[i].nKind, kinds[i]);
    EXPECT_EQ(maker.made[i].pParent, &parent);
    EXPECT_NE(maker.made[i].hNormal, nullptr);
    EXPECT_NE(maker.made[i].hHover, nullptr);
    EXPECT_NE(maker.made[i].hRegion, nullptr);
    EXPECT_EQ(windows[i], maker.windows[i].get());
  }
  // The picture is 33 x 33: (300 - 33) / 2 = 133 and (200 - 33) / 2 = 83.
  EXPECT_EQ(maker.made[5].rect, CRect(133, 83, 166, 116));  // the single marker, centred
  // The region, in the picture's own coordinates, leaves the green corners out.
  EXPECT_FALSE(::PtInRegion(maker.made[1].hRegion, 0, 0));
  // Entry 1 is the arrow of kind 0, 43 x 30 pixels, so (21, 15) is about its middle.
  EXPECT_TRUE(::PtInRegion(maker.made[1].hRegion, 21, 15));
}

TEST(DockMarker, WithoutDockingCodeNoWindowIsMade) {
  CArray<CWnd*, CWnd*> windows;
  EXPECT_FALSE(g_PaintManager->CreateDockMarkers(nullptr, 5, 0, 0, 300, 200, windows));
  EXPECT_EQ(windows.GetSize(), 0);
}

// Supplies the stored pictures except for kind 2, which gets five bytes, too few for a bitmap
// header. The bytes are static because the result only points at them.
DockMarkerImage BrokenLeftArrow(int nKind) {
  static const unsigned char kShort[] = {'B', 'M', 1, 2, 3};
  if (nKind == 2) return {kShort, sizeof kShort};
  return GetDockMarkerImage(nKind);
}

TEST(DockMarker, AnUnreadablePictureFailsTheWholeGroup) {
  const DWORD before = GdiObjectCount();
  CSolPaintManager::DockMarker::Images() = &BrokenLeftArrow;
  // Kind 2 on its own and the groups that contain it. One bad arrow must leave the marker as empty
  // as a new one, with kind -1 and no sub-markers.
  for (int nKind : {2, 5, 6, 7}) {
    CSolPaintManager::DockMarker marker;
    EXPECT_FALSE(marker.Build(nKind, CRect(0, 0, 300, 200))) << nKind;
    EXPECT_EQ(marker.m_nKind, -1);
    EXPECT_EQ(marker.m_subMarkers.GetSize(), 0);
    EXPECT_FALSE(marker.m_bmpNormal.GetSafeHandle());
  }
  CRecordingMarkerWindows maker;
  CSolDockMarkerWindows::Installed() = &maker;
  CArray<CWnd*, CWnd*> windows;
  EXPECT_FALSE(g_PaintManager->CreateDockMarkers(nullptr, 7, 0, 0, 300, 200, windows));
  CSolDockMarkerWindows::Installed() = nullptr;
  CSolPaintManager::DockMarker::Images() = &GetDockMarkerImage;
  EXPECT_TRUE(maker.made.empty());
  EXPECT_EQ(windows.GetSize(), 0);
  // Pictures of sub-markers made before the bad one was reached must have been freed again.
  EXPECT_EQ(GdiObjectCount(), before);
  // Unknown kinds build nothing; -1 is the empty marker.
  CSolPaintManager::DockMarker marker;
  EXPECT_FALSE(marker.Build(9, CRect(0, 0, 10, 10)));
  EXPECT_TRUE(marker.Build(-1, CRect(0, 0, 10, 10)));
}

TEST(DockMarker, PreviewPixels) {
  SystemSeam seam;
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  CSolPaintManager pm;
  // Makes the painter read the system colours again now that the replacement function is in place.
  pm.OnSysColorChange();
  const int w = 40, h = 30;
  std::vector<COLORREF> image(size_t(w) * h);
  for (size_t i = 0; i < image.size(); ++i) image[i] = RGB(i % 256, (i * 7) % 256, (i * 13) % 256);
  // The second rectangle starts at y = 24, where the first ends, and runs to the bottom of the
  // image, like a tab under a pane.
  const CRect outer(2, 2, 38, 24), inner(10, 24, 20, 30);
  // Above 8 bits: every pixel is the plain rule with the system colours for -1.
  std::vector<COLORREF> px = image;
  pm.PaintDockingPreview(px.data(), w, h, true, outer, inner, COLORREF(-1), COLORREF(-1), 2);
  kv::toolkit::DockingPreviewParams p;
  p.useRects = true;
  p.outer = {2, 2, 38, 24};
  p.inner = {10, 24, 20, 30};
  p.borderWidth = 2;
  p.fill = DistinctSysColor(COLOR_HIGHLIGHT);
  p.border = DistinctSysColor(COLOR_BTNFACE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      // PtInRect leaves out the right and bottom edges, so the row y = 24 belongs to the inner
      // rectangle alone.
      const bool inside = outer.PtInRect(CPoint(x, y)) || inner.PtInRect(CPoint(x, y));
      const COLORREF want =
          !inside ? image[i]
                  : kv::toolkit::TintPreviewPixel(
                        image[i], kv::toolkit::IsDockingPreviewBorder(p, x, y, w, h) ? p.border : p.fill);
      ASSERT_EQ(px[i], want) << x << "," << y;
    }
  // At 8 bits: a checkerboard of the shadow colour over half of the pixels.
  CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
  px = image;
  // With rectangles switched off the whole image is covered, and at this depth the two given
  // colours are not used. Pixels with an odd x + y change: 40 * 30 / 2 = 600.
  pm.PaintDockingPreview(px.data(), w, h, false, outer, inner, RGB(1, 2, 3), RGB(4, 5, 6), 2);
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      if (px[i] != image[i]) {
        ++changed;
        EXPECT_EQ(px[i], pm.GetColor(COLOR_BTNSHADOW));
        EXPECT_EQ((x + y) % 2, 1);
      }
    }
  EXPECT_EQ(changed, w * h / 2);
}

}  // namespace
