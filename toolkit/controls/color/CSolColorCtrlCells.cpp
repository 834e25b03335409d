// The cell kinds: the basic-colours honeycomb, the grey, RGB and CMY mixers and the
// comparison halves.
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CPalette.h"
#include "toolkit/controls/color/CSolColorCtrlKinds.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"

using namespace kv::controls;

namespace {

POINT ToPoint(IntPoint p) { return {p.x, p.y}; }

class PaletteScope {
public:
  // Selects the palette for the life of the object. With a null palette or one without a handle
  // nothing is selected, m_hOld stays null and the destructor leaves the DC alone.
  PaletteScope(CDC& dc, CPalette* pPalette) : m_hDC(dc.GetSafeHdc()) {
    if (pPalette && pPalette->GetSafeHandle()) {
      m_hOld = ::SelectPalette(m_hDC, *pPalette, FALSE);
      ::RealizePalette(m_hDC);
    }
  }
  ~PaletteScope() {
    if (m_hOld) ::SelectPalette(m_hDC, m_hOld, FALSE);
  }

private:
  HDC m_hDC;
  HPALETTE m_hOld = nullptr;
};

void FillRect(HDC hDC, const RECT& rc, COLORREF clr) {
  HBRUSH hBrush = ::CreateSolidBrush(clr);
  ::FillRect(hDC, &rc, hBrush);
  ::DeleteObject(hBrush);
}

// A rectangle (10, 10, 20, 20) grown by 3 becomes (7, 7, 23, 23).
RECT Grown(const IntRect& r, int n) { return {r.left - n, r.top - n, r.right + n, r.bottom + n}; }

}  // namespace

bool SolColorPickerLowColor() { return CSolPaintManager::GetDisplayBitsPerPixel() <= 8; }

void CSolColorCtrl::cell_based_data_t::DrawCell(CDC& dc, const cell_t& cell, bool bSelected) {
  const HDC hDC = dc.GetSafeHdc();
  if (!cell.hexagon) {
    const RECT rc{cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom};
    // The fills run from the largest to the smallest, each covering the middle of the one before,
    // so that black, white and black rings of one pixel remain around the cell. In another order
    // the larger fill would hide the smaller.
    if (bSelected) {
      FillRect(hDC, Grown(cell.rect, 3), RGB(0, 0, 0));
      FillRect(hDC, Grown(cell.rect, 2), RGB(255, 255, 255));
      FillRect(hDC, Grown(cell.rect, 1), RGB(0, 0, 0));
    }
    FillRect(hDC, rc, cell.color);
    return;
  }
  POINT inner[6];
  for (int i = 0; i < 6; ++i) inner[i] = ToPoint(cell.points[size_t(i)]);
  HRGN hOuter = nullptr;
  if (bSelected) {
    // One outward step for each corner, in the order of cell.points: upper left, top, upper right,
    // lower right, bottom, lower left. The two orders must agree, or the frame twists. A top
    // corner at (50, 40) moves to (50, 38).
    static constexpr int kOut[6][2] = {{-2, -1}, {0, -2}, {2, -1}, {2, 1}, {0, 2}, {-2, 1}};
    POINT outer[6];
    for (int i = 0; i < 6; ++i) outer[i] = {inner[i].x + kOut[i][0], inner[i].y + kOut[i][1]};
    HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(WHITE_BRUSH));
    HGDIOBJ hOldPen = ::SelectObject(hDC, ::GetStockObject(WHITE_PEN));
    ::Polygon(hDC, outer, 6);
    ::SelectObject(hDC, hOldPen);
    ::SelectObject(hDC, hOldBrush);
    hOuter = ::CreatePolygonRgn(outer, 6, ALTERNATE);
  }
  HBRUSH hBrush = ::CreateSolidBrush(cell.color);
  // The pen has the cell's own colour, so the border pixels belong to the cell and the DC's
  // current pen leaves no outline. Pen and brush are deleted only after the old ones are back in
  // the DC.
  HPEN hPen = ::CreatePen(PS_SOLID, 1, cell.color);
  HGDIOBJ hOldBrush = ::SelectObject(hDC, hBrush);
  HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
  ::Polygon(hDC, inner, 6);
  ::SelectObject(hDC, hOldPen);
  ::SelectObject(hDC, hOldBrush);
  ::DeleteObject(hPen);
  ::DeleteObject(hBrush);
  // FrameRgn paints inside the region's edge: three pixels of white go first, then one of black
  // over the outermost of them, and last a black line just inside the cell.
  if (hOuter) {
    HRGN hInner = ::CreatePolygonRgn(inner, 6, ALTERNATE);
    ::FrameRgn(hDC, hOuter, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), 3, 3);
    ::FrameRgn(hDC, hOuter, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), 1, 1);
    if (hInner) {
      ::FrameRgn(hDC, hInner, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), 1, 1);
      ::DeleteObject(hInner);
    }
    ::DeleteObject(hOuter);
  }
}

void CSolColorCtrl::cell_based_data_t::Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) {
  any_picker_data_t::Resize(dc, pPalette, cx, cy, bKeepCells);
  // The base class handles the new size first, because the layout reads m_nWidth and m_nHeight.
  layoutHoneycomb(m_cells, m_nWidth, m_nHeight, bKeepCells);
}

void CSolColorCtrl::cell_based_data_t::Paint(CDC& dc, CPalette* pPalette) {
  PaletteScope palette(dc, pPalette);
  for (const cell_t& cell : m_cells) DrawCell(dc, cell, false);
  // The selection is worked out from m_clr at each paint, not stored. Selected cells are drawn
  // again in a second pass because their frames reach beyond the cell, where a neighbour drawn
  // later would cover them.
  for (int index : selectedCells(m_cells, Kind(), IsMixer(), m_clr))
    DrawCell(dc, m_cells[size_t(index)], true);
}

void CSolColorCtrl::cell_based_data_t::OnButtonDown(UINT nFlags, int x, int y) {
  // The mode must be set before the call, since OnDrag returns at once in any other mode. A press
  // is thus simply the first step of a drag.
  m_nDragMode = kDragCells;
  OnDrag(nFlags | kMouseLeft, x, y);
}

void CSolColorCtrl::cell_based_data_t::OnDrag(UINT, int x, int y) {
  if (m_nDragMode != kDragCells) return;
  const int index = cellAt(m_cells, x, y);
  // Between or outside the cells the colour stays as it is, and the drag goes on.
  if (index < 0) return;
  SetColor(pickFromCell(m_cells, index, IsMixer(), Kind(), m_clr));
}

void CSolColorCtrl::grayscale_mixer_data_t::Resize(CDC& dc, CPalette* pPalette, int cx, int cy,
                                                   bool bKeepCells) {
  // Calls the root picker's Resize, not that of the cell base, which would lay out a honeycomb.
  // Kind() is virtual, so the RGB and CMY mixers use this method unchanged.
  any_picker_data_t::Resize(dc, pPalette, cx, cy, bKeepCells);
  layoutBands(m_cells, Kind(), m_nWidth, m_nHeight, bKeepCells);
}

void CSolColorCtrl::diff_data_t::Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) {
  any_picker_data_t::Resize(dc, pPalette, cx, cy, bKeepCells);
  layoutComparison(m_cells, m_clr, m_clrOld, m_nWidth, m_nHeight);
}

void CSolColorCtrl::diff_data_t::SetColor(COLORREF clr) {
  any_picker_data_t::SetColor(clr);
  // The colours are passed to the layout and drawn from the cells, so a new colour shows only once
  // the cells are laid out again.
  layoutComparison(m_cells, m_clr, m_clrOld, m_nWidth, m_nHeight);
}

void CSolColorCtrl::diff_data_t::SetOldColor(COLORREF clr) {
  any_picker_data_t::SetOldColor(clr);
  // The lower half shows the old colour at once, not only after the next colour change.
  layoutComparison(m_cells, m_clr, m_clrOld, m_nWidth, m_nHeight);
}

void CSolColorCtrl::diff_data_t::Paint(CDC& dc, CPalette* pPalette) {
  PaletteScope palette(dc, pPalette);
  for (const cell_t& cell : m_cells) DrawCell(dc, cell, false);
}
