/*
 * Shows a held link as pressed by drawing straight onto the host window, and takes the look back
 * when the pointer leaves or the tracker is destroyed. The constructor settles mode, border width,
 * quads, region and hot rectangle, takes a screen copy for push mode without quads, then draws.
 * Outline, invert and push with quads are XORed, so drawing the same shape again erases it.
 * DrawFeedback therefore has to run exactly once for each change of `inside`, from OnChangedRect
 * or the destructor, and the geometry must stay unchanged in between.
 */
#include "layers/link/CLinkTracker.h"

#include <cmath>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/PdfLink.h"
#include "layers/link/LinkGeometry.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// {10, 10, 50, 30} by 2 gives {12, 12, 48, 28}. A rectangle narrower than twice the inset comes
// out inverted, which the snapshot code rejects by testing for positive width and height.
RECT Deflate(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

CLinkTracker::CLinkTracker(CWnd* host, CPDFBook* book, PdfLink* link, int page)
    : host(host), book(book), page(page) {
  // A null argument leaves the mode and the hot rectangle empty: nothing is drawn and HitTest is
  // false everywhere.
  if (!host || !book || !link) return;
  PdfAnnot* annot = book->FindAnnotByRef(link->getRefNum(), link->getRefGen(), page);
  const bool isLink = annot && annot->isSubtype("Link");
  bool named = false;
  if (isLink && link->getRefNum() > 0) {
    if (auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor)) {
      if (editor->LockPage(page) >= 0) {
        const int index = editor->FindAnnotByRef(link->getRefNum());
        if (index >= 0) {
          if (ByteString* h = editor->GetAnnotNameEntry(index, "H")) {
            mode.assign(h->data, h->length);
            named = true;
            delete h;
          }
          const double width = editor->GetBorderWidth(index);
          // 2.7 becomes 2; zero, NaN, infinity or 1000 and up become 0, which GDI draws as a
          // one-pixel pen.
          borderWidth = std::isfinite(width) && width > 0 && width < 1000 ? (int)width : 0;
        }
        editor->UnlockPage();
      }
    }
    // The link's /QuadPoints as the engine read them: whole quadrilaterals of finite numbers.
    for (int i = 0; i < link->getQuadCount(); ++i) {
      const double* q = link->getQuad(i);
      if (!UsableQuadCount(q, 4)) continue;
      ClientPoint corners[4];
      for (int k = 0; k < 4; ++k) {
        const POINT p = book->PageToViewPoint(page, (float)q[2 * k], (float)q[2 * k + 1]);
        corners[k] = ClientPoint{p.x, p.y};
      }
      // Drawn and hit in the order around the corners, whichever order the file gives.
      PerimeterOrder(corners);
      for (const ClientPoint& c : corners) quads.push_back(POINT{c.x, c.y});
    }
    if (!quads.empty()) {
      std::vector<INT> counts(quads.size() / 4, 4);
      // WINDING keeps a spot covered by two quads turning the same way inside the region; the
      // alternate mode would punch a hole there.
      region = CreatePolyPolygonRgn(quads.data(), counts.data(), (int)counts.size(), WINDING);
    }
  }
  // A link the book made itself (no object number) is inverted like a link without /H.
  if ((isLink && !named) || (!annot && link->getRefNum() <= 0)) mode = "I";
  const double rect[4] = {link->getX1(), link->getY1(), link->getX2(), link->getY2()};
  hot = book->PageToViewRect(page, rect);
  if (mode == "P" && quads.empty()) {
    // Copied before the first DrawFeedback, so it holds the unpressed pixels that DrawPush later
    // puts back.
    snapRect = Deflate(hot, borderWidth);
    const int w = snapRect.right - snapRect.left, h = snapRect.bottom - snapRect.top;
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
      HDC screen = GetDC(host->m_hWnd);
      snapshotDc = CreateCompatibleDC(screen);
      snapshot = CreateCompatibleBitmap(screen, w, h);
      if (snapshotDc && snapshot) {
        snapshotOld = SelectObject(snapshotDc, snapshot);
        BitBlt(snapshotDc, 0, 0, w, h, screen, snapRect.left, snapRect.top, SRCCOPY);
      }
      ReleaseDC(host->m_hWnd, screen);
    }
  }
  DrawFeedback();
}

CLinkTracker::~CLinkTracker() {
  if (inside) {
    // Cleared before drawing, because DrawPush restores the snapshot only when `inside` is false.
    inside = false;
    DrawFeedback();
  }
  if (snapshotDc) {
    // GDI does not delete a bitmap while it is selected, so the old one goes back first.
    if (snapshotOld) SelectObject(snapshotDc, snapshotOld);
    DeleteDC(snapshotDc);
  }
  if (snapshot) DeleteObject(snapshot);
  if (region) DeleteObject(region);
}

bool CLinkTracker::HitTest(POINT p) const {
  if (!PtInRect(&hot, p)) return false;
  return !region || PtInRegion(region, p.x, p.y);
}

void CLinkTracker::OnChangedRect(const CRect&) {
  const POINT p = {m_rect.right, m_rect.bottom};
  const bool now = HitTest(p);
  if (now != inside) {
    inside = now;
    DrawFeedback();
  }
}

void CLinkTracker::DrawFeedback() {
  if (!host || !host->m_hWnd) return;
  if (mode != "I" && mode != "O" && mode != "P") return;
  HDC dc = GetDC(host->m_hWnd);
  if (!dc) return;
  const int savedRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
  HPEN pen = nullptr;
  if (mode == "O") {
    pen = CreatePen(PS_SOLID, borderWidth, RGB(255, 255, 255));
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    if (!quads.empty()) {
      for (size_t i = 0; i + 4 <= quads.size(); i += 4) Polygon(dc, &quads[i], 4);
    } else {
      // A pen is centred on its line: width 4 reaches 2 pixels outward, so an inset of 2 keeps it
      // within the hot rectangle.
      const RECT r = Deflate(hot, borderWidth / 2);
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
  } else if (mode == "I") {
    oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (!quads.empty()) {
      for (size_t i = 0; i + 4 <= quads.size(); i += 4) Polygon(dc, &quads[i], 4);
    } else {
      // With NULL_PEN, Rectangle fills one pixel less at the right and bottom; the added 1 covers
      // the hot area whole.
      Rectangle(dc, hot.left, hot.top, hot.right + 1, hot.bottom + 1);
    }
  } else if (!quads.empty()) {
    pen = CreatePen(PS_SOLID, 2, RGB(200, 200, 200));
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    BeginPath(dc);
    for (size_t i = 0; i + 4 <= quads.size(); i += 4) {
      MoveToEx(dc, quads[i + 2].x, quads[i + 2].y, nullptr);
      LineTo(dc, quads[i + 3].x, quads[i + 3].y);
      LineTo(dc, quads[i].x, quads[i].y);
    }
    EndPath(dc);
    StrokePath(dc);
  } else {
    // DrawPush draws solid black and white lines, which XOR mode would blend with the page.
    SetROP2(dc, savedRop);
    DrawPush(dc);
  }
  if (oldPen) SelectObject(dc, oldPen);
  if (oldBrush) SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  SetROP2(dc, savedRop);
  ReleaseDC(host->m_hWnd, dc);
}

void CLinkTracker::DrawPush(HDC dc) {
  if (!snapshotDc) return;
  const RECT r = snapRect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!inside) {
    BitBlt(dc, r.left, r.top, w, h, snapshotDc, 0, 0, SRCCOPY);
    return;
  }
  if (hot.right - hot.left <= 2 || hot.bottom - hot.top <= 2) return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // The picture moves two pixels right and down, the clip cuts off what would spill over, and the
  // black lines below cover the strip left at the top and left.
  BitBlt(dc, r.left + 2, r.top + 2, w, h, snapshotDc, 0, 0, SRCCOPY);
  // The edges inside the clip: right and bottom are exclusive.
  const int right = r.right - 1, bottom = r.bottom - 1;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, r.left, bottom, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, right, r.top);
  MoveToEx(dc, r.left + 1, bottom - 1, nullptr);
  LineTo(dc, r.left + 1, r.top + 1);
  LineTo(dc, right - 1, r.top + 1);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, r.left, bottom, nullptr);
  LineTo(dc, right, bottom);
  LineTo(dc, right, r.top);
  SelectObject(dc, old);
  RestoreDC(dc, saved);
}
