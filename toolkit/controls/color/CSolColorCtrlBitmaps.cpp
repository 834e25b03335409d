// The bitmap kinds: the HSL panel family (mixer panel, basic hue, roller, axis planes) and
// the RGB and CMY cubes. Gradients are computed into DIB sections and rebuilt only when
// what they show changes.
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CPalette.h"
#include "toolkit/controls/color/CSolColorCtrlKinds.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/rules/ToolkitColors.h"

#include <algorithm>

using namespace kv::controls;

namespace {

// The border is one pixel wide inside the rectangle. The brush is a stock object, so nothing has
// to be deleted.
void Frame(HDC hDC, const RECT& rc, int stockBrush) {
  ::FrameRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(stockBrush)));
}

// Draws with the pen selected in the DC, and LineTo leaves out the end pixel itself.
void Line(HDC hDC, IntPoint a, IntPoint b) {
  ::MoveToEx(hDC, a.x, a.y, nullptr);
  ::LineTo(hDC, b.x, b.y);
}

// Fills a bitmap from a pixel function: every pixel, or on low-colour displays a 4 x 4
// block around every fourth pixel.
template <typename F>
void FillPixels(PickerBitmap& bmp, F pixel) {
  // The sample at 4 covers pixels 2 to 5 and the one at 8 covers 6 to 9, so blocks meet without
  // overlapping. The sample at 0 starts its block at -2, outside the bitmap.
  if (SolColorPickerLowColor()) {
    for (int y = 0; y < bmp.Height(); y += 4)
      for (int x = 0; x < bmp.Width(); x += 4) bmp.FillBlock(x - 2, y - 2, 4, pixel(x, y));
    return;
  }
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel(x, y, pixel(x, y));
}

// Works like FillPixels for gradients that vary along x alone, calling the colour function once
// per column. On low-colour displays the column at 4 also paints 1 to 3.
template <typename F>
void FillColumns(PickerBitmap& bmp, F column) {
  if (SolColorPickerLowColor()) {
    for (int x = 0; x < bmp.Width(); x += 4) {
      const COLORREF clr = column(x);
      for (int xx = x - 3; xx <= x; ++xx) bmp.FillColumn(xx, clr);
    }
    return;
  }
  for (int x = bmp.Width() - 1; x >= 0; --x) bmp.FillColumn(x, column(x));
}

// The order is hue, saturation, luminance, whereas SetHSL and HSLtoRGB take luminance second.
Hsl HslOf(const CSolColorCtrl::any_picker_data_t& k) { return {k.m_hue, k.m_saturation, k.m_luminance}; }

}  // namespace

// ---- the HSL panel family ----

void CSolColorCtrl::hsl_panel_data_t::Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) {
  // The base stores the raw size first, and the layout's own stored size replaces it below.
  any_picker_data_t::Resize(dc, pPalette, cx, cy, bKeepCells);
  // The bitmaps have the old layout's size, so they go before the new layout is computed.
  m_panel.Drop();
  m_slider.Drop();
  m_bPanelValid = m_bSliderValid = FALSE;
  m_layout = layoutPanel(cx, cy);
  m_nWidth = m_layout.storedWidth;
  m_nHeight = m_layout.storedHeight;
  UpdateMark();
  MakePanelBitmap(dc, pPalette);
  MakeSliderBitmap(dc, pPalette);
}

void CSolColorCtrl::hsl_panel_data_t::Reset() {
  m_panel.Drop();
  m_slider.Drop();
  m_bPanelValid = m_bSliderValid = FALSE;
  m_nDragMode = 0;
}

// Does nothing while the bitmap exists and its flag is set. Code that changes what the panel shows
// just clears the flag, and the next Paint rebuilds it here.
void CSolColorCtrl::hsl_panel_data_t::MakePanelBitmap(CDC& dc, CPalette*) {
  if (m_panel.IsValid() && m_bPanelValid) return;
  // Cleared first, so that a failed creation leaves the panel invalid and OnButtonDown refuses the
  // press.
  m_bPanelValid = FALSE;
  // A panel of no size has no bitmap and takes no drag.
  if (!m_layout.usable() || !m_panel.Create(dc.GetSafeHdc(), m_layout.panelWidth, m_layout.panelHeight))
    return;
  FillPanel();
  m_bPanelValid = TRUE;
}

void CSolColorCtrl::hsl_panel_data_t::MakeSliderBitmap(CDC& dc, CPalette*) {
  if (m_slider.IsValid() && m_bSliderValid) return;
  m_bSliderValid = FALSE;
  if (!m_layout.usable() || !m_slider.Create(dc.GetSafeHdc(), m_layout.sliderWidth, m_layout.sliderHeight))
    return;
  FillSlider();
  m_bSliderValid = TRUE;
}

// The pixels depend on position and layout alone, so in this kind a new colour leaves the panel
// bitmap valid.
void CSolColorCtrl::hsl_panel_data_t::FillPanel() {
  FillPixels(m_panel, [&](int x, int y) { return mixerPanelPixel(m_layout, x, y); });
}

// The ramp is computed from the current HSL values, which is why a change of hue or saturation
// makes the slider stale.
void CSolColorCtrl::hsl_panel_data_t::FillSlider() {
  const Hsl hsl = HslOf(*this);
  FillColumns(m_slider, [&](int x) { return mixerSliderPixel(m_layout, x, hsl); });
}

// Draws a white frame inside a black one, so that the mark shows on light and dark colours. A 6 x
// 6 mark centred on 50 has its inner frame from 47 to 53 and its outer one from 46 to 54.
void CSolColorCtrl::hsl_panel_data_t::DrawMark(CDC& dc, CPoint centre, int cx, int cy) {
  const RECT inner{centre.x - cx / 2, centre.y - cy / 2, centre.x - cx / 2 + cx, centre.y - cy / 2 + cy};
  const RECT outer{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
  Frame(dc.GetSafeHdc(), inner, WHITE_BRUSH);
  Frame(dc.GetSafeHdc(), outer, BLACK_BRUSH);
}

void CSolColorCtrl::hsl_panel_data_t::PaintPanel(CDC& dc) {
  const IntPoint o = m_layout.panelOrigin();
  ::BitBlt(dc.GetSafeHdc(), o.x, o.y, m_panel.Width(), m_panel.Height(), m_panel.GetDC(), 0, 0, SRCCOPY);
}

void CSolColorCtrl::hsl_panel_data_t::Paint(CDC& dc, CPalette* pPalette) {
  MakePanelBitmap(dc, pPalette);
  MakeSliderBitmap(dc, pPalette);
  // With no bitmaps, as when the layout has no usable size, the background is left bare and the
  // marks are skipped too.
  if (!HasBitmaps()) return;
  PaintPanel(dc);
  const IntPoint s = m_layout.sliderOrigin();
  ::BitBlt(dc.GetSafeHdc(), s.x, s.y, m_slider.Width(), m_slider.Height(), m_slider.GetDC(), 0, 0, SRCCOPY);
  PaintMarks(dc);
}

void CSolColorCtrl::hsl_panel_data_t::PaintMarks(CDC& dc) {
  const int m = m_layout.margin;
  // m_mark is relative to the panel, so the margin is added to get window coordinates.
  DrawMark(dc, CPoint(m + m_mark.x, m + m_mark.y), 6, 6);
  const IntPoint s = m_layout.sliderOrigin();
  // With a slider 200 wide, a luminance of 0.5 puts the mark 100 pixels right of the margin.
  DrawMark(dc, CPoint(m + int(m_layout.sliderWidth * m_luminance), s.y + m_layout.sliderHeight / 2), 6,
           m_layout.sliderHeight);
}

void CSolColorCtrl::hsl_panel_data_t::OnButtonDown(UINT nFlags, int x, int y) {
  if (!m_bPanelValid) return;
  // The area is chosen once, from y, and kept for the whole drag, so a drag begun on the panel
  // cannot slip over to the slider.
  m_nDragMode = panelDragMode(m_layout, y);
  // The button bit is added so that the press itself passes the test in OnDrag and picks at once.
  OnDrag(nFlags | kMouseLeft, x, y);
}

void CSolColorCtrl::hsl_panel_data_t::OnDrag(UINT nFlags, int x, int y) {
  if (!(nFlags & kMouseLeft) || !HasBitmaps()) return;
  if (m_nDragMode == kDragSlider)
    DragSlider(sliderPoint(m_layout, x));
  else if (m_nDragMode == kDragPanel) {
    const IntPoint p = panelPoint(m_layout, x, y, nFlags, {m_mark.x, m_mark.y});
    DragPanel(CPoint(p.x, p.y));
  }
}

// Sets m_clr alone and keeps the HSL values. Deriving them back from RGB would lose the hue at
// black or grey, and the mark would jump.
void CSolColorCtrl::hsl_panel_data_t::ColorFromHsl() {
  m_clr = kv::toolkit::HSLtoRGB(m_hue, m_luminance, m_saturation);
}

void CSolColorCtrl::hsl_panel_data_t::DragSlider(int s) {
  // Position 50 on a slider 200 wide gives 0.25. The division is safe from zero because OnDrag has
  // already required the bitmaps.
  m_luminance = double(s) / m_layout.sliderWidth;
  ColorFromHsl();
}

void CSolColorCtrl::hsl_panel_data_t::DragPanel(CPoint p) {
  m_hue = double(p.x) / m_layout.panelWidth;
  // y grows downwards while saturation grows upwards: p.y of 25 in a panel 100 high gives 0.75.
  m_saturation = double(m_layout.panelHeight - p.y) / m_layout.panelHeight;
  ColorFromHsl();
  m_mark = p;
  // The slider ramp was drawn for the old hue and saturation.
  m_bSliderValid = FALSE;
}

void CSolColorCtrl::hsl_panel_data_t::UpdateMark() {
  const IntPoint p = mixerMark(m_layout, HslOf(*this));
  m_mark = CPoint(p.x, p.y);
}

// The base call comes first because UpdateMark reads the HSL values it derives.
void CSolColorCtrl::hsl_panel_data_t::SetColor(COLORREF clr) {
  any_picker_data_t::SetColor(clr);
  m_bSliderValid = FALSE;
  UpdateMark();
}

void CSolColorCtrl::hsl_panel_data_t::SetHSL(double hue, double luminance, double saturation) {
  any_picker_data_t::SetHSL(hue, luminance, saturation);
  m_bSliderValid = FALSE;
  UpdateMark();
}

// ---- basic hue ----

void CSolColorCtrl::hsl_basic_hue_data_t::FillPanel() {
  // Here the roles are swapped: the panel spans saturation and luminance at one hue, and the
  // slider chooses the hue. It is therefore the panel that goes stale when the hue changes.
  const double hue = m_hue;
  FillPixels(m_panel, [&](int x, int y) { return basicHuePanelPixel(m_layout, x, y, hue); });
}

// The hue ramp depends on the layout alone, so it is not invalidated by colour changes in this
// kind.
void CSolColorCtrl::hsl_basic_hue_data_t::FillSlider() {
  FillColumns(m_slider, [&](int x) { return basicHueSliderPixel(m_layout, x); });
}

void CSolColorCtrl::hsl_basic_hue_data_t::DragSlider(int s) {
  m_hue = double(s) / m_layout.sliderWidth;
  ColorFromHsl();
  // Each hue needs its own panel, which the next Paint builds.
  m_bPanelValid = FALSE;
}

// Saturation runs from left to right and luminance from bottom to top. The hue is unchanged, so
// both bitmaps stay valid.
void CSolColorCtrl::hsl_basic_hue_data_t::DragPanel(CPoint p) {
  m_luminance = double(m_layout.panelHeight - p.y) / m_layout.panelHeight;
  m_saturation = double(p.x) / m_layout.panelWidth;
  ColorFromHsl();
  m_mark = p;
}

void CSolColorCtrl::hsl_basic_hue_data_t::UpdateMark() {
  const IntPoint p = basicHueMark(m_layout, HslOf(*this));
  m_mark = CPoint(p.x, p.y);
}

void CSolColorCtrl::hsl_basic_hue_data_t::PaintMarks(CDC& dc) {
  const int m = m_layout.margin;
  DrawMark(dc, CPoint(m + m_mark.x, m + m_mark.y), 6, 6);
  const IntPoint s = m_layout.sliderOrigin();
  DrawMark(dc, CPoint(m + int(m_layout.sliderWidth * m_hue), s.y + m_layout.sliderHeight / 2), 6,
           m_layout.sliderHeight);
}

void CSolColorCtrl::hsl_basic_hue_data_t::SetColor(COLORREF clr) {
  // Calls the root base and not the mixer panel's version, which would needlessly mark the slider
  // stale.
  any_picker_data_t::SetColor(clr);
  m_bPanelValid = FALSE;
  UpdateMark();
}

void CSolColorCtrl::hsl_basic_hue_data_t::SetHSL(double hue, double luminance, double saturation) {
  any_picker_data_t::SetHSL(hue, luminance, saturation);
  m_bPanelValid = FALSE;
  UpdateMark();
}

// ---- roller ----

void CSolColorCtrl::hsl_roller_data_t::FillPanel() {
  // The wheel's geometry is computed here and then used by the hit tests and the mark, so those
  // depend on the panel having been filled.
  m_wheel = rollerGeometry(m_layout);
  if (!m_wheel.usable) return;
  const int r = m_wheel.radius;
  const bool low = SolColorPickerLowColor();
  const int step = low ? 4 : 1;
  for (int y = std::max(0, m_wheel.centreY - r); y <= m_wheel.centreY + r; ++y) {
    if (low && y % 4) continue;
    for (int x = std::max(0, m_wheel.centreX - r); x <= m_wheel.centreX + r; x += step) {
      if (low && x % 4) continue;
      // An empty result means the point is not part of the wheel, and the bitmap keeps what it had
      // there.
      const auto clr = rollerPixel(m_wheel, x, y);
      if (!clr) continue;
      if (low)
        m_panel.FillBlock(x - 2, y - 2, 4, *clr);
      else
        m_panel.SetPixel(x, y, *clr);
    }
  }
}

void CSolColorCtrl::hsl_roller_data_t::PaintPanel(CDC& dc) {
  // White is the transparent colour, so white pixels around the wheel let the painted background
  // show through.
  const IntPoint o = m_layout.panelOrigin();
  ::TransparentBlt(dc.GetSafeHdc(), o.x, o.y, m_panel.Width(), m_panel.Height(), m_panel.GetDC(), 0, 0,
                   m_panel.Width(), m_panel.Height(), RGB(255, 255, 255));
}

void CSolColorCtrl::hsl_roller_data_t::PaintMarks(CDC& dc) {
  const int m = m_layout.margin;
  // The mark is worked out from the HSL values at each paint instead of being taken from m_mark.
  const IntPoint p = rollerMark(m_wheel, HslOf(*this));
  DrawMark(dc, CPoint(m + p.x, m + p.y), 6, 6);
  const IntPoint s = m_layout.sliderOrigin();
  DrawMark(dc, CPoint(m + int(m_layout.sliderWidth * m_luminance), s.y + m_layout.sliderHeight / 2), 6,
           m_layout.sliderHeight);
}

void CSolColorCtrl::hsl_roller_data_t::OnButtonDown(UINT nFlags, int x, int y) {
  if (!m_bPanelValid) return;
  const int m = m_layout.margin;
  // Hit tests work in panel coordinates, so the margin is subtracted from the mouse point.
  if (inRollerRing(m_wheel, x - m, y - m))
    m_nDragMode = kDragPanel;
  else if (y - 2 * m > m_layout.panelHeight)
    m_nDragMode = kDragSlider;
  else
    m_nDragMode = 0;
  OnDrag(nFlags | kMouseLeft, x, y);
}

void CSolColorCtrl::hsl_roller_data_t::OnDrag(UINT nFlags, int x, int y) {
  if (!(nFlags & kMouseLeft) || !HasBitmaps()) return;
  if (m_nDragMode == kDragSlider) {
    DragSlider(sliderPoint(m_layout, x));
    return;
  }
  const int m = m_layout.margin;
  // Leaving the ring during a drag keeps the last colour, and since the mode is unchanged, coming
  // back resumes picking.
  if (m_nDragMode != kDragPanel || !inRollerRing(m_wheel, x - m, y - m)) return;
  double hue, saturation;
  rollerPick(m_wheel, x - m, y - m, hue, saturation);
  const double luminance = m_luminance;
  SetHSL(hue, luminance, saturation);
  // SetHSL does not touch m_clr, so the colour is set separately; this also derives the HSL values
  // again from the rounded RGB.
  SetColor(kv::toolkit::HSLtoRGB(hue, luminance, saturation));
  // Converting to RGB and back must not move the luminance the slider shows.
  m_luminance = luminance;
}

// ---- axis planes ----

void CSolColorCtrl::xyz_plain_data_t::FillPanel() {
  // The plane is drawn for the current colour, so an outside colour change or a slider move makes
  // it stale; the slider bitmap does not use the colour.
  const COLORREF clr = m_clr;
  FillPixels(m_panel, [&](int x, int y) { return planeColorAt(m_nAxis, clr, x, y, m_layout); });
}

void CSolColorCtrl::xyz_plain_data_t::FillSlider() {
  FillColumns(m_slider, [&](int x) { return sliderColorAt(m_nAxis, x, m_layout); });
}

void CSolColorCtrl::xyz_plain_data_t::DragSlider(int s) {
  // Scales the position to a channel value: 100 on a slider 200 wide gives 127 in integer
  // arithmetic, and the end is capped at 255.
  const int v = std::min(s * 255 / m_layout.sliderWidth, 255);
  // The base version keeps HSL in step but skips the mark update that this class's own SetColor
  // makes.
  any_picker_data_t::SetColor(setAxisValue(m_nAxis, m_clr, v));
  m_bPanelValid = FALSE;
}

void CSolColorCtrl::xyz_plain_data_t::DragPanel(CPoint p) {
  // The colour comes from the same function that drew the plane, so the pick matches the pixel's
  // computed colour even where a low-colour display shows blocks.
  any_picker_data_t::SetColor(planeColorAt(m_nAxis, m_clr, p.x, p.y, m_layout));
  m_mark = p;
}

void CSolColorCtrl::xyz_plain_data_t::UpdateMark() {
  IntPoint plane;
  int slider;
  planeMarks(m_nAxis, m_clr, m_layout, plane, slider);
  // planeMarks answers in window coordinates, while m_mark is kept relative to the panel, so the
  // margin comes off.
  m_mark = CPoint(plane.x - m_layout.margin, plane.y - m_layout.margin);
}

void CSolColorCtrl::xyz_plain_data_t::PaintMarks(CDC& dc) {
  IntPoint plane;
  int slider;
  planeMarks(m_nAxis, m_clr, m_layout, plane, slider);
  // These points already include the margin, unlike m_mark in the mixer panel's version.
  DrawMark(dc, CPoint(plane.x, plane.y), 6, 6);
  DrawMark(dc, CPoint(slider, m_layout.sliderOrigin().y + m_layout.sliderHeight / 2), 6,
           m_layout.sliderHeight);
}

void CSolColorCtrl::xyz_plain_data_t::SetColor(COLORREF clr) {
  any_picker_data_t::SetColor(clr);
  m_bPanelValid = FALSE;
  UpdateMark();
}

// ---- cubes ----

void CSolColorCtrl::rgb_cube_data_t::Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) {
  any_picker_data_t::Resize(dc, pPalette, cx, cy, bKeepCells);
  m_cube.Drop();
  MakeCube(dc);
  // Handles are placed from the geometry that MakeCube has just computed, so this must follow it.
  UpdateHandles();
}

void CSolColorCtrl::rgb_cube_data_t::Reset() {
  m_cube.Drop();
  // The stored colours belong to the bitmap and serve face picking, so the two are dropped
  // together.
  m_cubeBits.clear();
  m_nDragMode = 0;
}

// The cube's picture does not depend on the current colour, so one bitmap lasts until Resize or
// Reset; a new colour just moves the handles.
void CSolColorCtrl::rgb_cube_data_t::MakeCube(CDC& dc) {
  if (m_cube.IsValid()) return;
  m_geometry = cubeGeometry(m_nWidth, m_nHeight);
  // Cleared before the early returns, so a failure leaves no pixels of an older geometry.
  m_cubeBits.clear();
  // A cube too small to have faces makes no bitmap and takes no drag.
  if (!m_geometry.usable()) return;
  if (!m_cube.Create(dc.GetSafeHdc(), m_geometry.rect.width(), m_geometry.rect.height())) return;
  // The full set of colours is kept even when a low-colour display gets blocks, so that face
  // picking can read it.
  m_cubeBits = cubeBitmap(m_geometry, IsCmy());
  const int w = m_geometry.rect.width();
  const bool low = SolColorPickerLowColor();
  for (int y = 0; y < m_geometry.rect.height(); ++y)
    for (int x = 0; x < w; ++x) {
      // Rows follow one another: in a cube 100 wide, x 5 and y 2 is entry 205.
      const COLORREF clr = m_cubeBits[size_t(y) * size_t(w) + size_t(x)];
      if (!low)
        m_cube.SetPixel(x, y, clr);
      else if (x % 4 == 0 && y % 4 == 0 && clr != 0xFFFFFF)
        m_cube.FillBlock(x - 2, y - 2, 4, clr);
    }
}

void CSolColorCtrl::rgb_cube_data_t::UpdateHandles() {
  // The control's constructor sets a colour in each picker before any Resize, when there is no
  // geometry yet; the later Resize places the handles.
  if (m_geometry.rect.width() <= 0 || m_geometry.rect.height() <= 0) return;
  m_handles = cubeHandles(m_geometry, m_clr, IsCmy());
}

// Later parts cover earlier ones: the cube, its black edges, the white wire box of the current
// colour, then the handles on top.
void CSolColorCtrl::rgb_cube_data_t::Paint(CDC& dc, CPalette*) {
  MakeCube(dc);
  if (!m_cube.IsValid()) return;
  const HDC hDC = dc.GetSafeHdc();
  const IntRect& r = m_geometry.rect;
  ::TransparentBlt(hDC, r.left, r.top, r.width(), r.height(), m_cube.GetDC(), 0, 0, r.width(), r.height(),
                   RGB(255, 255, 255));
  // The DC's own pen is kept and selected back after the lines.
  HGDIOBJ hOldPen = ::SelectObject(hDC, ::GetStockObject(BLACK_PEN));
  Line(hDC, m_geometry.centre, m_geometry.top);
  Line(hDC, m_geometry.centre, m_geometry.lowerLeft);
  Line(hDC, m_geometry.centre, m_geometry.lowerRight);
  ::SelectObject(hDC, ::GetStockObject(WHITE_PEN));
  const CubeHandles& h = m_handles;
  // The first six segments close the outline of the box, and the last three join its outline to
  // the corner where all three components meet.
  const IntPoint wire[][2] = {{h.firstSecond, h.second}, {h.second, h.secondThird}, {h.secondThird, h.third},
                              {h.third, h.firstThird},   {h.firstThird, h.first},   {h.first, h.firstSecond},
                              {h.firstSecond, h.all},    {h.all, h.firstThird},     {h.all, h.secondThird}};
  for (const auto& seg : wire) Line(hDC, seg[0], seg[1]);
  ::SelectObject(hDC, hOldPen);
  const IntPoint* handles[3] = {&h.first, &h.second, &h.third};
  for (int i = 0; i < 3; ++i) {
    // The first handle is 9 pixels across and the other two 8: at 50 it spans 46 to 55 instead of
    // 46 to 54.
    const int grow = i == 0 ? 5 : 4;
    const RECT outer{handles[i]->x - 4, handles[i]->y - 4, handles[i]->x + grow, handles[i]->y + grow};
    const RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    Frame(hDC, outer, BLACK_BRUSH);
    Frame(hDC, inner, WHITE_BRUSH);
  }
}

void CSolColorCtrl::rgb_cube_data_t::OnButtonDown(UINT nFlags, int x, int y) {
  m_nDragMode = 0;
  if (!m_cube.IsValid()) return;
  // Handles are tested before faces, so one lying over a face gets the press. The result is the
  // handle's number, and 0 means none was hit.
  if (const int handle = cubeHandleAt(m_handles, x, y)) {
    m_nDragMode = handle;
    OnDrag(nFlags | kMouseLeft, x, y);
    return;
  }
  const auto picked = cubeFacePick(m_geometry, m_cubeBits, m_clr, IsCmy(), x, y, nFlags,
                                   CSolPaintManager::GetDisplayBitsPerPixel());
  // A face pick sets the colour once and leaves the mode at 0, so moving the mouse afterwards
  // changes nothing.
  if (picked) SetColor(*picked);
}

// The flags are ignored: the handle chosen on the press decides whether a move counts, and modes
// outside 1 to 3 do nothing.
void CSolColorCtrl::rgb_cube_data_t::OnDrag(UINT, int x, int y) {
  if (m_nDragMode < 1 || m_nDragMode > 3 || !m_cube.IsValid()) return;
  const COLORREF clr = cubeDrag(m_geometry, m_nDragMode, m_clr, IsCmy(), x, y);
  if (clr != m_clr) SetColor(clr);
}

// The handles are derived from the colour, so they have to be placed again whenever it changes.
void CSolColorCtrl::rgb_cube_data_t::SetColor(COLORREF clr) {
  any_picker_data_t::SetColor(clr);
  UpdateHandles();
}
