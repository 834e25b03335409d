/*
 * Shows a book's pages as a scrolling grid of thumbnails and lets the reader pick pages by click
 * or rubber band. Layout turns the client size and page count into columns, rows and a scroll
 * range; the painting and hit testing code then works in scrolled content coordinates built from
 * that same grid. A paint draws labels and frames, then the marks, then the pictures the book
 * already has, and asks the book for the missing ones. A one-second timer waits for those renders
 * and draws again when none is pending. The marks are XORed onto the screen, so the selection and
 * marked page must change only between an erasing and a redrawing pass, or be followed by a
 * repaint.
 */
#include "panels/CThumbnailListCtrl.h"

#include <algorithm>

#include "book/CPDFBook.h"
#include "book/render/PageImageRequest.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "panels/ThumbnailRects.h"
#include "platform/mfc/gdi/CPen.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CRectTracker.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using kv::panels::PageSpan;
using kv::panels::StripGrid;
using kv::panels::ThumbRect;
using kv::panels::ToCRect;
using kv::panels::ToThumbRect;

namespace {

// Null when the paint manager or its font doesn't exist yet; callers then keep the font already in
// the DC. OnDraw and DrawMarks both measure labels with it, so the mark has the size of the label
// box it fills.
CFont* NormalFont() {
  if (!g_PaintManager.Get()) return nullptr;
  CFont& font = g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL);
  return font.GetSafeHandle() ? &font : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CThumbnailListCtrl, CScrollView)

BEGIN_MESSAGE_MAP(CThumbnailListCtrl, CScrollView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEACTIVATE()
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_WM_TIMER()
END_MESSAGE_MAP()

CThumbnailListCtrl::CThumbnailListCtrl() { SetThumbnailSize(kv::panels::kStripDefaultSize); }

CThumbnailListCtrl::~CThumbnailListCtrl() = default;

bool CThumbnailListCtrl::HasOpenBook() const { return m_pBook && m_pBook->IsOpen(); }

// A snapshot for the layout helpers, built afresh on each call. Without an open book the page
// count is 0, which the page range checks in DrawMarks and UpdateThumbnails rely on.
StripGrid CThumbnailListCtrl::Grid() const {
  StripGrid g;
  g.cellWidth = m_cellWidth;
  g.cellHeight = m_cellHeight;
  g.columns = m_columns;
  g.rows = m_rows;
  g.pageCount = HasOpenBook() ? m_pBook->GetPageCount() : 0;
  g.rightToLeft = m_pBook && m_pBook->ReadsRightToLeft();
  return g;
}

// The client area in content coordinates: a 200 by 300 client scrolled down by 500 gives (0, 500)
// to (200, 800).
CRect CThumbnailListCtrl::VisibleRect() const {
  CRect r;
  GetClientRect(&r);
  r.OffsetRect(GetScrollPosition());
  return r;
}

int CThumbnailListCtrl::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  // A scroll view needs its mapping mode set before it prepares a DC for painting, so a small
  // dummy range stands until RecalcLayout sets the real one.
  SetScrollSizes(MM_TEXT, CSize(100, 100));
  return 0;
}

BOOL CThumbnailListCtrl::DestroyWindow() {
  if (m_renderTimer && GetSafeHwnd()) KillTimer(m_renderTimer);
  m_renderTimer = 0;
  return CScrollView::DestroyWindow();
}

// Returns the size in force after clamping, which may differ from the one passed. A change drops
// the book's cached thumbnails, since they were made for the old size, before the grid is laid out
// again.
int CThumbnailListCtrl::SetThumbnailSize(int size) {
  size = kv::panels::clampThumbnailSize(size);
  if (size == m_thumbnailSize) return size;
  m_thumbnailSize = size;
  m_cellWidth = kv::panels::stripCellWidth(size);
  m_cellHeight = kv::panels::stripCellHeight(size);
  if (m_pBook) {
    m_pBook->ClearThumbnails();
    RecalcLayout();
    if (GetSafeHwnd()) Invalidate(TRUE);
  }
  return size;
}

void CThumbnailListCtrl::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  if (!HasOpenBook()) {
    // With no columns or rows left over, nothing of a closed book's layout survives into the next
    // one.
    m_columns = m_rows = 0;
    if (m_pBook) m_pBook->ClearThumbnails();
    SetScrollSizes(MM_TEXT, CSize(100, 100));
    return;
  }
  CRect client;
  GetClientRect(&client);
  const kv::panels::StripLayout l = kv::panels::layoutStrip(client.Width(), client.Height(), m_cellWidth,
                                                            m_cellHeight, m_pBook->GetPageCount());
  m_columns = l.columns;
  m_rows = l.rows;
  m_pBook->SetThumbnailLimit(l.cacheLimit);
  // The layout reports a height of 0 when it has no step of its own; sizeDefault then leaves the
  // step to the scroll view.
  const CSize page = l.scroll.pageHeight > 0 ? CSize(l.scroll.pageWidth, l.scroll.pageHeight) : sizeDefault;
  const CSize line = l.scroll.lineHeight > 0 ? CSize(l.scroll.lineWidth, l.scroll.lineHeight) : sizeDefault;
  SetScrollSizes(MM_TEXT, CSize(l.scroll.totalWidth, l.scroll.totalHeight), page, line);
}

CRect CThumbnailListCtrl::GetCellRect(int page) const {
  return ToCRect(kv::panels::stripCellRect(Grid(), page));
}

int CThumbnailListCtrl::PageFromCell(int column, int row) const {
  return kv::panels::stripPageFromCell(Grid(), column, row);
}

// Takes content coordinates, so callers add the scroll position first. OnLButtonDown treats 0 as
// no page hit.
int CThumbnailListCtrl::HitTest(int x, int y) const {
  if (!m_pBook) return 0;
  return kv::panels::stripHitTest(Grid(), x, y);
}

int CThumbnailListCtrl::SelectPage(int page, BOOL toggle) {
  return kv::panels::selectPage(m_selection, page, toggle != FALSE);
}

void CThumbnailListCtrl::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  const int columns = m_columns;
  RecalcLayout();
  // A new column count moves cells to other places, so the whole strip must be repainted. Erasing
  // isn't needed because OnDraw fills the background itself.
  if (columns != m_columns) Invalidate(FALSE);
}

int CThumbnailListCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // The window's own activation: the strip is no frame's active view.
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  SetFocus();
  return result;
}

CString CThumbnailListCtrl::LabelOf(int page) const {
  wchar_t buffer[100] = {};
  CString label;
  // The book's own label wins if it isn't empty; otherwise the page number is used with a space on
  // each side, so page 7 reads " 7 ".
  if (m_pBook->GetPageLabel(page, buffer, 100) >= 1 && buffer[0]) {
    buffer[99] = 0;
    label = buffer;
  } else {
    label.Format(L" %d ", page);
  }
  return label;
}

void CThumbnailListCtrl::OnDraw(CDC* pDC) {
  // This paint counts the missing pictures anew and restarts the wait if there are any, so an
  // older wait is dropped.
  if (m_renderTimer) {
    KillTimer(m_renderTimer);
    m_renderTimer = 0;
  }
  if (!m_pBook || !GetSafeHwnd() || !IsWindowVisible() || !HasOpenBook()) return;
  CheckRotation();
  // The paint starts from the background wherever it paints, erased or not: the XOR marks it
  // draws at its end must not meet the marks of an earlier paint.
  CRect clip;
  if (pDC->GetClipBox(&clip) != ERROR && !clip.IsRectEmpty())
    pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_WINDOW));
  const StripGrid grid = Grid();
  const PageSpan range = kv::panels::stripVisibleRange(grid, ToThumbRect(VisibleRect()));
  m_lastRange = range;
  CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  CFont* font = NormalFont();
  CFont* oldFont = font ? pDC->SelectObject(font) : nullptr;
  for (int page = range.first; page <= range.last; ++page) {
    const ThumbRect image = kv::panels::stripImageArea(kv::panels::stripCellRect(grid, page));
    const CString label = LabelOf(page);
    const CSize text = pDC->GetTextExtent(label, label.GetLength());
    const kv::panels::TextOrigin at = kv::panels::stripLabelOrigin(image, text.cx);
    pDC->TextOut(at.x, at.y, label);
    // The box lies three pixels outside the text. DrawMarks fills two pixels outside it, so the
    // inverted label stays one pixel within this border.
    pDC->Rectangle(at.x - 3, at.y - 3, at.x + text.cx + 3, at.y + text.cy + 3);
    const RECT r = m_pBook->GetThumbnailRect(RECT{image.left, image.top, image.right, image.bottom}, page);
    pDC->Rectangle(r.left - 3, r.top - 2, r.right + 3, r.bottom + 2);
  }
  if (oldFont) pDC->SelectObject(oldFont);
  if (oldBrush) pDC->SelectObject(oldBrush);
  if (oldPen) pDC->SelectObject(oldPen);
  // Set before the marks are drawn, because DrawMarks later erases by drawing the same page's mark
  // again.
  m_markedPage = m_pBook->GetCurrentPage();
  DrawMarks(pDC);
  m_missing = DrawPictures(pDC, range, true);
  if (m_missing > 0) RequestMissing(range);
}

// Draws the pictures the book has and returns how many it lacked. With checkCells, cells of the
// range outside the visible area are neither drawn nor counted.
int CThumbnailListCtrl::DrawPictures(CDC* dc, PageSpan range, bool checkCells) {
  if (range.first > range.last) return 0;
  // GDI+ draws in client pixels: the DC's origin is set aside meanwhile.
  const CPoint scroll = GetScrollPosition();
  const int saved = dc->SaveDC();
  dc->SetViewportOrg(0, 0);
  dc->SetWindowOrg(0, 0);
  int missing = 0;
  GpGraphics* g = nullptr;
  if (gdip::GdipCreateFromHDC(dc->GetSafeHdc(), &g) == Gdiplus::Ok && g) {
    gdip::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeHighSpeed);
    gdip::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeLowQuality);
    gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
    const StripGrid grid = Grid();
    const ThumbRect visible = ToThumbRect(VisibleRect());
    for (int page = range.first; page <= range.last; ++page) {
      const ThumbRect cell = kv::panels::stripCellRect(grid, page);
      if (checkCells && !cell.Meets(visible)) continue;
      ThumbRect image = kv::panels::stripImageArea(cell);
      // Content to client pixels: an image top of 520 with the strip scrolled by 500 is drawn at
      // 20.
      const RECT inClient = {image.left - scroll.x, image.top - scroll.y, image.right - scroll.x,
                             image.bottom - scroll.y};
      if (!m_pBook->DrawThumbnail(g, inClient, page)) ++missing;
    }
    // GDI+ must finish with the DC before RestoreDC brings the scrolled origin back.
    gdip::GdipDeleteGraphics(g);
  }
  dc->RestoreDC(saved);
  return missing;
}

// Asks for the whole range in one request, not just the missing pages, then starts the wait that
// OnTimer ends.
void CThumbnailListCtrl::RequestMissing(PageSpan range) {
  PageImageRequest request = PageImageRequest::Thumbnail(range.first, m_thumbnailSize);
  request.lastPage = range.last;
  m_pBook->RequestPageImage(request);
  m_renderTimer = SetTimer(kRenderWaitTimer, 1000);
}

void CThumbnailListCtrl::CheckRotation() {
  if (!m_pBook) return;
  const int rotation = m_pBook->GetViewRotation();
  if (rotation == m_viewRotation) return;
  // Stored before the repaint is asked for, so the OnDraw that follows finds no change and doesn't
  // invalidate again.
  m_viewRotation = rotation;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// INT_MAX redraws all visible pictures and renews the count and the wait; a page number redraws
// that one picture if its cell is in view, leaving both alone.
void CThumbnailListCtrl::UpdateThumbnails(int page) {
  CheckRotation();
  if (!HasOpenBook() || !GetSafeHwnd() || !IsWindowVisible()) return;
  const StripGrid grid = Grid();
  if (page == INT_MAX) {
    const PageSpan range = kv::panels::stripVisibleRange(grid, ToThumbRect(VisibleRect()));
    CClientDC dc(this);
    if (m_renderTimer) {
      KillTimer(m_renderTimer);
      m_renderTimer = 0;
    }
    m_missing = DrawPictures(&dc, range, false);
    if (m_missing > 0) RequestMissing(range);
    return;
  }
  if (page < 1 || page > grid.pageCount) return;
  if (!kv::panels::stripCellRect(grid, page).Meets(ToThumbRect(VisibleRect()))) return;
  CClientDC dc(this);
  DrawPictures(&dc, PageSpan{page, page}, false);
}

void CThumbnailListCtrl::OnTimer(UINT_PTR nIDEvent) {
  // A timer message can still be queued after KillTimer; m_renderTimer is 0 by then, so it goes to
  // the base class.
  if (nIDEvent != kRenderWaitTimer || nIDEvent != m_renderTimer) {
    CScrollView::OnTimer(nIDEvent);
    return;
  }
  KillTimer(m_renderTimer);
  m_renderTimer = 0;
  if (!m_pBook || m_missing <= 0) return;
  // While renders are pending the wait starts over. Once none is left, the visible pictures are
  // drawn, and any still missing are requested again.
  if (m_pBook->GetPendingRenderCount() > 0)
    m_renderTimer = SetTimer(kRenderWaitTimer, 1000);
  else
    UpdateThumbnails(INT_MAX);
}

// Drawing twice with the same selection, marked page and scroll position restores the pixels. On
// white, the frame's 200 gives 255 XOR 200 = 55, and a second pass gives 255 again. A null dc
// means the strip's own window, shifted here to content coordinates; OnDraw passes a DC that is
// already shifted.
void CThumbnailListCtrl::DrawMarks(CDC* dc) {
  if (!HasOpenBook() || !GetSafeHwnd()) return;
  CClientDC window(this);
  if (!dc) {
    window.SetMapMode(MM_TEXT);
    window.SetWindowOrg(GetScrollPosition());
    dc = &window;
  }
  const StripGrid grid = Grid();
  const int oldRop = dc->SetROP2(R2_XORPEN);
  CGdiObject* oldPen = dc->SelectStockObject(WHITE_PEN);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  CFont* font = NormalFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  if (!m_selection.empty()) {
    CPen frame;
    if (frame.CreatePen(PS_SOLID, 2, RGB(200, 200, 200))) {
      CPen* before = dc->SelectObject(&frame);
      for (uint32_t page : m_selection) {
        // The selection may hold pages the open book doesn't have; they get no frame.
        if (page < 1 || page > uint32_t(grid.pageCount)) continue;
        CRect cell = ToCRect(kv::panels::stripCellRect(grid, int(page)));
        cell.DeflateRect(3, 3);
        dc->Rectangle(&cell);
      }
      dc->SelectObject(before);
    }
  }
  if (m_markedPage >= 1 && m_markedPage <= grid.pageCount) {
    const ThumbRect image = kv::panels::stripImageArea(kv::panels::stripCellRect(grid, m_markedPage));
    const CString label = LabelOf(m_markedPage);
    const CSize text = dc->GetTextExtent(label, label.GetLength());
    const kv::panels::TextOrigin at = kv::panels::stripLabelOrigin(image, text.cx);
    CGdiObject* before = dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(at.x - 2, at.y - 2, at.x + text.cx + 2, at.y + text.cy + 2);
    if (before) dc->SelectObject(before);
  }
  if (oldFont) dc->SelectObject(oldFont);
  if (oldBrush) dc->SelectObject(oldBrush);
  if (oldPen) dc->SelectObject(oldPen);
  dc->SetROP2(oldRop);
}

void CThumbnailListCtrl::UpdateCurrentPage() {
  if (!HasOpenBook() || !GetSafeHwnd()) return;
  const int current = m_pBook->GetCurrentPage();
  const CPoint scroll = GetScrollPosition();
  if (m_markedPage != current) {
    // Both the page losing the mark and the one gaining it are repainted, so the XOR mark is
    // rebuilt from a clean background.
    for (int page : {m_markedPage, current}) {
      CRect cell = GetCellRect(page);
      if (cell.IsRectEmpty()) continue;
      cell.OffsetRect(-scroll.x, -scroll.y);
      InvalidateRect(&cell, TRUE);
    }
    m_markedPage = current;
  }
  const CRect cell = GetCellRect(m_markedPage);
  if (cell.IsRectEmpty()) return;
  const int y = kv::panels::stripScrollToCell(ToThumbRect(VisibleRect()), ToThumbRect(cell), m_cellHeight);
  // A negative y means no scrolling is needed, while 0 is a real target, the top of the strip.
  if (y >= 0) ScrollToPosition(CPoint(0, y));
}

void CThumbnailListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!HasOpenBook()) return;
  CRectTracker tracker;
  CPoint click = point;
  bool band = false;
  CRect bandRect;
  if (tracker.TrackRubberBand(this, point, TRUE)) {
    bandRect = tracker.m_rect;
    bandRect.NormalizeRect();
    // A band small in both directions counts as a click at its centre: if the minimum were 8 by 8,
    // dragging from (10, 10) to (16, 14) would click at (13, 12). A long thin one remains a band.
    if (bandRect.Width() <= tracker.m_sizeMin.cx && bandRect.Height() <= tracker.m_sizeMin.cy)
      click = bandRect.CenterPoint();
    else
      band = true;
  }
  const bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
  // Erases the marks while the selection still matches the screen; the call at the end draws the
  // new ones.
  DrawMarks(nullptr);
  if (!shift && !ctrl) m_selection.clear();
  const CPoint scroll = GetScrollPosition();
  if (!band) {
    const int page = HitTest(click.x + scroll.x, click.y + scroll.y);
    if (page > 0) {
      // Shift adds the run between the marked page and the clicked one without leaving the current
      // page. Ctrl toggles the page, also without going there; a plain click goes to the page and
      // selects it alone.
      if (shift && m_markedPage > 0) {
        kv::panels::selectPageRun(m_selection, m_markedPage, page, m_pBook->GetPageCount());
      } else {
        if (!ctrl) m_pBook->GoToPage(page, true);
        SelectPage(page, ctrl);
      }
    }
  } else {
    bandRect.OffsetRect(scroll);
    for (int page : kv::panels::stripBandPages(Grid(), ToThumbRect(bandRect))) SelectPage(page, ctrl);
  }
  DrawMarks(nullptr);
}

void CThumbnailListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The window's own scroll bar arrives as null; a separate scroll bar control is ignored.
  if (pScrollBar) return;
  if (nSBCode == SB_THUMBTRACK || nSBCode == SB_THUMBPOSITION) {
    // The 32-bit position: the message's is cut to 16 bits.
    SCROLLINFO info = {sizeof(info)};
    // Cut to 16 bits, a track position of 70000 would arrive as 4464 and throw a long strip back
    // near its top.
    if (GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS))
      ScrollToPosition(CPoint(GetScrollPosition().x, info.nTrackPos));
    return;
  }
  // The arrows and the page areas scroll as a scroll view does (the track position would stay
  // where the thumb is).
  CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
}
