// The page-turn tool's painting with GDI+: the page the turn uncovers, the back of the turning
// page and the shadows along the fold, over the spread the book has already painted.
#include <windows.h>
// The build leaves OLE out of windows.h; the GDI+ headers need its property types.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "book/pageturn/CPageTurnTool.h"
#include "book/pageturn/PageTurnBook.h"

namespace {

const Gdiplus::ARGB kBlankPaper = 0xFFFFFFFA;
const Gdiplus::ARGB kBackOutline = 0x50969696;

const double pi = 3.14159265358979323846;

float degreesOf(double dx, double dy) { return (float)(AngleOfVector(dx, dy) * 180 / pi); }

// Band sizes come from a fold no longer than the area's diagonal, but a hostile preference or
// corner must not reach the integer conversions unchecked.
int toBand(double v) {
  if (!std::isfinite(v)) return 0;
  return (int)std::clamp(v, -16777216.0, 16777216.0);
}

void polygonPath(Gdiplus::GraphicsPath& path, const TurnPointF* points, int count) {
  Gdiplus::PointF p[10];
  for (int i = 0; i < count && i < 10; ++i) p[i] = Gdiplus::PointF(points[i].x, points[i].y);
  path.AddPolygon(p, std::min(count, 10));
}

void fillPolygon(Gdiplus::Graphics* g, Gdiplus::ARGB color, const TurnPointF* points, int count) {
  if (count < 3) return;
  Gdiplus::GraphicsPath path;
  polygonPath(path, points, count);
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  g->FillPath(&brush, &path);
}

void outlinePolygon(Gdiplus::Graphics* g, const TurnPointF* points, int count, float width) {
  if (count < 2) return;
  Gdiplus::GraphicsPath path;
  polygonPath(path, points, count);
  Gdiplus::Pen pen(Gdiplus::Color(kBackOutline), width);
  g->DrawPath(&pen, &path);
}

// The image cache lock a found image holds, given back on every way out.
class HeldImage {
public:
  HeldImage(PageTurnBook* b, int page) : book(b), image(page >= 1 ? b->FindPageImage(page) : nullptr) {}
  ~HeldImage() {
    if (image) book->ReleasePageImage(image);
  }
  HeldImage(const HeldImage&) = delete;
  HeldImage& operator=(const HeldImage&) = delete;
  PageImage* get() const { return image; }

private:
  PageTurnBook* book;
  PageImage* image;
};

// The size an image is drawn at in a page of w x h: its own, turned, at most the page.
void drawnSize(PageTurnBook* book, PageImage* image, int rotation, int w, int h, int* dw, int* dh) {
  int iw = 0, ih = 0;
  book->GetImageSize(image, &iw, &ih);
  if (rotation % 180 != 0) std::swap(iw, ih);
  *dw = std::min(w, iw);
  *dh = std::min(h, ih);
}

}  // namespace

void CPageTurnTool::Draw(PageTurnBook* book, Gdiplus::Graphics* g, int backPage, int nextPage, int fillBlank,
                         Gdiplus::Brush* brush) {
  if (!book || !g || revealedCount <= 0) return;
  const kv::settings::ViewerPreferenceRecord& prefs = PageTurnPreferences();
  const bool mirrored = Mirrored();
  const bool rigid = turnKind == kindRigid;
  const bool shadows = !rigid && prefs.PageTurnDrawShadow != 0;
  const int s = prefs.PageTurnShadowSize;
  const int degrees = ((rotation % 360) + 360) % 360;
  Gdiplus::GraphicsState outer = g->Save();

  TurnRect page = mirrored ? leftPage : rightPage;
  if (vertical) page = TransposeRect(mirrored ? rightPage : leftPage);
  const int w = page.right - page.left, h = page.bottom - page.top;
  Gdiplus::GraphicsPath revealed, back;
  polygonPath(revealed, revealedPolygon, revealedCount);
  if (backCount >= 3) polygonPath(back, backPolygon, backCount);

  // The page the turn uncovers.
  {
    HeldImage next(book, nextPage);
    if (PageImage* image = next.get()) {
      Gdiplus::GraphicsState state = g->Save();
      g->SetClip(&revealed, Gdiplus::CombineModeIntersect);
      int dw, dh;
      drawnSize(book, image, degrees, w, h, &dw, &dh);
      float x = (float)(mirrored ? page.right - dw : page.left);
      float y = (float)(page.top + (h - dh) / 2);
      book->DrawPageImage(g, image, degrees, x, y, (float)dw, (float)dh);
      if (book->DrawsAnnotations()) book->DrawPageAnnotations(g, nextPage, x, y);
      if (tagPage > 0 && book->ShowsUserTags()) {
        int tags = viewMode == 1 ? tagPage : mirrored ? tagPage - 1 : tagPage + 1;
        int side = mirrored && !vertical && viewMode != 1 ? 0 : 1;
        book->DrawPageUserTags(g, tags, page, side);
      }
      g->Restore(state);
    } else if (!rigid) {
      if (fillBlank) {
        if (!(mirrored && viewMode == 1)) fillPolygon(g, kBlankPaper, revealedPolygon, revealedCount);
      } else if (brush) {
        g->FillPath(brush, &revealed);
      }
    }
  }

  TPoint p1 = ToView(foldBottom), p2 = ToView(foldTop);
  const double foldLength = std::hypot(p2.x - p1.x, p2.y - p1.y);
  const float alpha = degreesOf(p2.x - p1.x, p2.y - p1.y);
  // Moves the origin onto the fold's bottom end, turned along the fold unless it is level.
  auto alongFold = [&]() {
    g->TranslateTransform((float)p1.x, (float)p1.y);
    if (p1.x != p2.x) g->RotateTransform(alpha + 90);
  };

  // The shadow the turning page casts on the uncovered page.
  if (shadows) {
    int quarterTurns = -1, startX = 0;
    if (!vertical && !mirrored) {
      quarterTurns = 0, startX = -(s / 10);
    } else if (!vertical && mirrored) {
      if (viewMode != 1) quarterTurns = 2, startX = s / 10 - s;
    } else if (vertical && !mirrored) {
      if (viewMode == 1 || viewMode == 2) quarterTurns = 2, startX = s / 10 - s;
    } else if (viewMode != 1) {
      quarterTurns = 0, startX = -(s / 10);
    }
    if (quarterTurns >= 0) {
      Gdiplus::GraphicsState state = g->Save();
      g->SetClip(Gdiplus::Rect(page.left, page.top, w, h), Gdiplus::CombineModeIntersect);
      alongFold();
      book->DrawPageShadow(g, quarterTurns, (float)startX, (float)toBand(-foldLength - 50), (float)s,
                           (float)toBand(foldLength + 100));
      g->Restore(state);
    }
  }

  // The back of the turning page.
  {
    HeldImage backImage(book, backPage && prefs.PageTurnShowBackSide ? backPage : 0);
    if (PageImage* image = backImage.get()) {
      Gdiplus::GraphicsState state = g->Save();
      if (!rigid && backCount >= 3) g->SetClip(&back, Gdiplus::CombineModeIntersect);
      TPoint c = ToView(corner), o = ToView(outerCorner);
      g->TranslateTransform((float)c.x, (float)c.y);
      float top;
      if (!vertical) {
        if (p1.x != p2.x) g->RotateTransform(degreesOf(o.x - c.x, o.y - c.y) + 90);
        if (mirrored) g->TranslateTransform((float)-w, 0);
        top = (float)-h;
      } else {
        if (p1.y != p2.y) g->RotateTransform(degreesOf(o.x - c.x, o.y - c.y) + 180);
        g->TranslateTransform((float)-w, mirrored ? (float)-h : 0.0f);
        top = 0;
      }
      int dw, dh;
      drawnSize(book, image, degrees, w, h, &dw, &dh);
      float x = (float)(mirrored ? 0 : w - dw), y = top + (h - dh) / 2;
      book->DrawPageImage(g, image, degrees, x, y, (float)dw, (float)dh);
      if (book->DrawsAnnotations()) book->DrawPageAnnotations(g, backPage, x, y);
      g->Restore(state);
      outlinePolygon(g, backPolygon, backCount, rigid ? 1.0f : 2.0f);
    } else if (backCount >= 3) {
      fillPolygon(g, kBlankPaper, backPolygon, backCount);
      outlinePolygon(g, backPolygon, backCount, 1.0f);
    }
  }

  // The shadow of the fold on the back.
  if (shadows && backCount >= 3) {
    int quarterTurns, startX;
    if (vertical == mirrored)
      quarterTurns = 2, startX = s / 10 - s;
    else
      quarterTurns = 0, startX = -(s / 10);
    Gdiplus::GraphicsState state = g->Save();
    g->SetClip(&back, Gdiplus::CombineModeIntersect);
    alongFold();
    book->DrawPageShadow(g, quarterTurns, (float)startX, (float)toBand(-1.2 * foldLength), (float)s,
                         (float)toBand(1.4 * foldLength));
    g->Restore(state);
  }
  g->Restore(outer);
}
