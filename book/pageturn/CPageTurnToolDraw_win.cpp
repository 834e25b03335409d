// The page-turn tool's painting: the page the turn uncovers, the back of the turning page and
// the shadows along the fold, over the spread the book has already painted; straight into the
// pixels where the book hands them over, else with GDI+.
#include <windows.h>
// The build leaves OLE out of windows.h; the GDI+ headers need its property types.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <numbers>
#include <cmath>
#include <cstdint>

#include "book/pageturn/CPageTurnTool.h"
#include "book/pageturn/PageTurnBook.h"
#include "book/pageturn/TurnRaster.h"
#include "engine/document/geometry/LineGeometry.h"
#include "services/files/FileRules.h"

namespace {

const Gdiplus::ARGB kBlankPaper = 0xFFFFFFFA;
const Gdiplus::ARGB kBackOutline = 0x50969696;

using std::numbers::pi;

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

// Where the image's upper-left, upper-right and lower-left corners land when it is drawn into
// x, y, width, height turned clockwise by degrees, under the map.
void imageCorners(const TurnAffine& map, int degrees, float x, float y, float width, float height,
                  TPoint corners[3]) {
  kv::files::Point c[3] = {{x, y}, {x + width, y}, {x, y + height}};
  kv::files::Point turned[3];
  if (kv::files::rotatedCorners(degrees, x, y, width, height, turned)) std::copy(turned, turned + 3, c);
  for (int i = 0; i < 3; ++i) corners[i] = map.Apply(c[i].x, c[i].y);
}

}  // namespace

void CPageTurnTool::Draw(PageTurnBook* book, Gdiplus::Graphics* g, int backPage, int nextPage, int fillBlank,
                         Gdiplus::Brush* brush, const TurnSurface* surface) {
  if (!book || !g || revealedCount <= 0) return;
  const kv::settings::ViewerPreferenceRecord& prefs = PageTurnPreferences();
  const bool mirrored = Mirrored();
  const bool rigid = turnKind == kindRigid;
  const bool shadows = !rigid && prefs.PageTurnDrawShadow != 0;
  const int s = prefs.PageTurnShadowSize;
  const int degrees = WrapDegrees(rotation);
  Gdiplus::GraphicsState outer = g->Save();

  // What GDI+ drew must reach the device before pixels are written past it, and whatever drew
  // on the device before this call may not have yet.
  bool pending = true;
  auto direct = [&]() -> const TurnSurface* {
    if (!surface) return nullptr;
    if (pending) {
      g->Flush(Gdiplus::FlushIntentionSync);
      GdiFlush();
      pending = false;
    }
    return surface;
  };
  uint8_t profile[256];
  const int profileCount = surface && shadows ? book->GetShadowProfile(profile, 256) : 0;

  TurnRect page = mirrored ? leftPage : rightPage;
  if (vertical) page = TransposeRect(mirrored ? rightPage : leftPage);
  const int w = page.right - page.left, h = page.bottom - page.top;
  Gdiplus::GraphicsPath revealed, back;
  polygonPath(revealed, revealedPolygon, revealedCount);
  if (backCount >= 3) polygonPath(back, backPolygon, backCount);
  const TurnClip revealedClip = TurnClip::Polygon(revealedPolygon, revealedCount);
  const TurnClip backClip = TurnClip::Polygon(backPolygon, backCount >= 3 ? backCount : 0);

  // The page the turn uncovers.
  {
    HeldImage next(book, nextPage);
    if (PageImage* image = next.get()) {
      int dw, dh;
      drawnSize(book, image, degrees, w, h, &dw, &dh);
      float x = (float)(mirrored ? page.right - dw : page.left);
      float y = (float)(page.top + (h - dh) / 2);
      TPoint corners[3];
      imageCorners(TurnAffine{}, degrees, x, y, (float)dw, (float)dh, corners);
      const TurnSurface* pixels = direct();
      const bool copied = pixels && book->CopyPageImage(*pixels, image, corners, revealedClip);
      const bool annotations = book->DrawsAnnotations(), tags = tagPage > 0 && book->ShowsUserTags();
      if (!copied || annotations || tags) {
        Gdiplus::GraphicsState state = g->Save();
        g->SetClip(&revealed, Gdiplus::CombineModeIntersect);
        if (!copied) book->DrawPageImage(g, image, degrees, x, y, (float)dw, (float)dh);
        if (annotations) book->DrawPageAnnotations(g, nextPage, x, y);
        if (tags) {
          int tagged = viewMode == 1 ? tagPage : mirrored ? tagPage - 1 : tagPage + 1;
          int side = mirrored && !vertical && viewMode != 1 ? 0 : 1;
          book->DrawPageUserTags(g, tagged, page, side);
        }
        g->Restore(state);
        pending = true;
      }
    } else if (!rigid) {
      if (fillBlank) {
        if (!(mirrored && viewMode == 1)) {
          if (const TurnSurface* pixels = direct())
            FillTurnPolygon(*pixels, revealedPolygon, revealedCount, kBlankPaper);
          else
            fillPolygon(g, kBlankPaper, revealedPolygon, revealedCount);
        }
      } else if (brush) {
        g->FillPath(brush, &revealed);
        pending = true;
      }
    }
  }

  TPoint p1 = ToView(foldBottom), p2 = ToView(foldTop);
  const double foldLength = std::hypot(p2.x - p1.x, p2.y - p1.y);
  // The shadows' frame: the origin on the fold's bottom end, turned along the fold unless it is
  // level.
  const float foldDegrees = p1.x != p2.x ? degreesOf(p2.x - p1.x, p2.y - p1.y) + 90 : 0;
  auto castShadow = [&](int quarterTurns, int startX, double from, double length, const TurnClip& clip,
                        Gdiplus::GraphicsPath* clipPath) {
    if (profileCount > 0) {
      TurnShadow shadow;
      shadow.origin = p1;
      shadow.degrees = foldDegrees;
      shadow.start = startX;
      shadow.width = s;
      shadow.from = toBand(from);
      shadow.length = toBand(length);
      shadow.reversed = quarterTurns == 2;
      shadow.alphas = profile;
      shadow.alphaCount = profileCount;
      DrawTurnShadow(*direct(), shadow, clip);
      return;
    }
    Gdiplus::GraphicsState state = g->Save();
    if (clipPath)
      g->SetClip(clipPath, Gdiplus::CombineModeIntersect);
    else
      g->SetClip(Gdiplus::Rect(page.left, page.top, w, h), Gdiplus::CombineModeIntersect);
    g->TranslateTransform((float)p1.x, (float)p1.y);
    if (p1.x != p2.x) g->RotateTransform(foldDegrees);
    book->DrawPageShadow(g, quarterTurns, (float)startX, (float)toBand(from), (float)s,
                         (float)toBand(length));
    g->Restore(state);
    pending = true;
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
    if (quarterTurns >= 0)
      castShadow(quarterTurns, startX, -foldLength - 50, foldLength + 100, TurnClip::Rect(page), nullptr);
  }

  // The back of the turning page.
  {
    HeldImage backImage(book, backPage && prefs.PageTurnShowBackSide ? backPage : 0);
    if (PageImage* image = backImage.get()) {
      // The page's top-left corner at the turned corner, its edge along the line to the outer
      // corner.
      TPoint c = ToView(corner), o = ToView(outerCorner);
      TurnAffine onBack;
      onBack.Translate((float)c.x, (float)c.y);
      float top;
      if (!vertical) {
        if (p1.x != p2.x) onBack.Rotate(degreesOf(o.x - c.x, o.y - c.y) + 90);
        if (mirrored) onBack.Translate((float)-w, 0);
        top = (float)-h;
      } else {
        if (p1.y != p2.y) onBack.Rotate(degreesOf(o.x - c.x, o.y - c.y) + 180);
        onBack.Translate((float)-w, mirrored ? (float)-h : 0.0f);
        top = 0;
      }
      int dw, dh;
      drawnSize(book, image, degrees, w, h, &dw, &dh);
      float x = (float)(mirrored ? 0 : w - dw), y = top + (h - dh) / 2;
      TPoint corners[3];
      imageCorners(onBack, degrees, x, y, (float)dw, (float)dh, corners);
      const TurnSurface* pixels = direct();
      const bool copied =
          pixels && book->CopyPageImage(*pixels, image, corners, rigid ? TurnClip{} : backClip);
      const bool annotations = book->DrawsAnnotations();
      if (!copied || annotations) {
        Gdiplus::GraphicsState state = g->Save();
        if (!rigid && backCount >= 3) g->SetClip(&back, Gdiplus::CombineModeIntersect);
        Gdiplus::Matrix map((float)onBack.a, (float)onBack.b, (float)onBack.c, (float)onBack.d,
                            (float)onBack.e, (float)onBack.f);
        g->MultiplyTransform(&map);
        if (!copied) book->DrawPageImage(g, image, degrees, x, y, (float)dw, (float)dh);
        if (annotations) book->DrawPageAnnotations(g, backPage, x, y);
        g->Restore(state);
        pending = true;
      }
      if (const TurnSurface* pixels = direct())
        StrokeTurnPolygon(*pixels, backPolygon, backCount, rigid ? 1.0f : 2.0f, kBackOutline);
      else
        outlinePolygon(g, backPolygon, backCount, rigid ? 1.0f : 2.0f);
    } else if (backCount >= 3) {
      if (const TurnSurface* pixels = direct()) {
        FillTurnPolygon(*pixels, backPolygon, backCount, kBlankPaper);
        StrokeTurnPolygon(*pixels, backPolygon, backCount, 1.0f, kBackOutline);
      } else {
        fillPolygon(g, kBlankPaper, backPolygon, backCount);
        outlinePolygon(g, backPolygon, backCount, 1.0f);
      }
    }
  }

  // The shadow of the fold on the back.
  if (shadows && backCount >= 3) {
    if (vertical == mirrored)
      castShadow(2, s / 10 - s, -1.2 * foldLength, 1.4 * foldLength, backClip, &back);
    else
      castShadow(0, -(s / 10), -1.2 * foldLength, 1.4 * foldLength, backClip, &back);
  }
  g->Restore(outer);
}
