// Paths of the GDI+ renderer: strokes, fills and clips, and the pen that carries the PDF line
// style.
#include <algorithm>
#include <vector>

#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/SoftwareBlend.h"

// Converts flagged point lists into temporary GDI+ paths, then draws them or narrows the graphics'
// clip with them. Stroking and stroke clipping measure the path with a plain pen first and give
// that pen its dashes, joins and caps only when the bounds are visible. Filling may skip a blend
// that has no effect, or replace a thin rectangle by a line. The drawing state supplies colours,
// opacity and line style, and the temporary path and pen are released on return. The closing
// function is separate: it tests whether subpaths of a finished GDI+ path partly cover one
// another.
void RasterVectorPath::addToGdiplusPath(Gdiplus::GpPath* path) const {
  int i = 0;
  while (i < length) {
    unsigned char f = flags[i];
    if (f & rasterPathFirst) {
      gdip::GdipStartPathFigure(path);
      ++i;
      // Closing here would close the previous figure: a subpath closes at its last point.
      continue;
    }
    if (i == 0) {
      ++i;  // a segment without a start point
      continue;
    }
    // A segment starts at the point before it, so for a curve at i = 1 the start is point 0 and
    // points 1 to 3 are the controls and the end.
    const RasterPathPoint& p = points[i - 1];
    if (f & rasterPathCurve) {
      // A curve cut short by the end of the list stops the conversion; what was added so far stays
      // in the path.
      if (i + 2 >= length) break;
      gdip::GdipAddPathBezier(path, (float)p.x, (float)p.y, (float)points[i].x, (float)points[i].y,
                              (float)points[i + 1].x, (float)points[i + 1].y, (float)points[i + 2].x,
                              (float)points[i + 2].y);
      i += 3;
    } else {
      gdip::GdipAddPathLine(path, (float)p.x, (float)p.y, (float)points[i].x, (float)points[i].y);
      ++i;
    }
    // i has already moved past the segment, so i - 1 is its last point; after a curve from 1 to 3,
    // i is 4 and flag 3 decides the closing.
    if (flags[i - 1] & rasterPathClosed) gdip::GdipClosePathFigure(path);
  }
}

void GdiplsRenderer::setUpPen(GpPen* pen) {
  const GdiplsDrawState* s = state;
  if (s->dashCount > 0) {
    float lengths[gdiplsMaxDashes + 1];
    float offset = 0;
    int n = gdiplusDashPattern(s->dashArray, s->dashCount, s->dashPhase, s->lineWidth, s->lineCap, lengths,
                               &offset);
    // With no usable pattern the pen stays solid.
    if (n > 0) {
      gdip::GdipSetPenDashStyle(pen, Gdiplus::DashStyleCustom);
      gdip::GdipSetPenDashArray(pen, lengths, n);
      if (!lowQuality) gdip::GdipSetPenDashOffset(pen, offset);
    }
  }
  switch (s->lineJoin) {
    case 0:
      // A limit of zero or less is not passed on, so the pen keeps GDI+'s own default limit.
      if (s->miterLimit > 0) {
        gdip::GdipSetPenLineJoin(pen, Gdiplus::LineJoinMiterClipped);
        gdip::GdipSetPenMiterLimit(pen, (float)s->miterLimit);
      } else {
        gdip::GdipSetPenLineJoin(pen, Gdiplus::LineJoinMiter);
      }
      break;
    case 1:
      gdip::GdipSetPenLineJoin(pen, Gdiplus::LineJoinRound);
      break;
    case 2:
      gdip::GdipSetPenLineJoin(pen, Gdiplus::LineJoinBevel);
      break;
  }
  switch (s->lineCap) {
    case 0:
      gdip::GdipSetPenLineCap197819(pen, Gdiplus::LineCapFlat, Gdiplus::LineCapFlat, Gdiplus::DashCapFlat);
      break;
    case 1:
      gdip::GdipSetPenLineCap197819(pen, Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
      break;
    case 2:
      // GDI+ has no square dash cap, so only the line ends are square and the dashes get flat
      // ends.
      gdip::GdipSetPenLineCap197819(pen, Gdiplus::LineCapSquare, Gdiplus::LineCapSquare,
                                    Gdiplus::DashCapFlat);
      break;
  }
}

namespace {

// Integer bounds in world units, widened by the stroke when a pen is given. Both sides are at
// least 1, so a horizontal line, whose fill bounds have height 0, still has an area for the
// visibility test.
Gdiplus::Rect pathBounds(GpPath* path, GpPen* pen) {
  Gdiplus::Rect r;
  gdip::GdipGetPathWorldBoundsI(path, &r, nullptr, pen);
  if (r.Width < 1) r.Width = 1;
  if (r.Height < 1) r.Height = 1;
  return r;
}

}  // namespace

// Returns 2 for a null or empty path and 0 otherwise, also when there is no graphics or the stroke
// is out of view.
int GdiplsRenderer::strokePath(RasterVectorPath* path) {
  if (!path || path->length == 0) return 2;
  if (!graphics) return 0;
  GdipPath gpath;
  path->addToGdiplusPath(gpath.handle);
  // The pen is at least one world unit wide: a line width of 0 or 0.3 is stroked as 1.
  GdipPen pen(makeArgb(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind),
              std::max(1.0f, (float)state->lineWidth));
  Gdiplus::Rect b = pathBounds(gpath.handle, pen.handle);
  if (isVisible(b.X, b.Y, b.Width, b.Height)) {
    setUpPen(pen.handle);
    gdip::GdipDrawPath(graphics, pen.handle, gpath.handle);
  }
  return 0;
}

int GdiplsRenderer::fillPath(RasterVectorPath* path, bool evenOdd, const unsigned char* rgb) {
  if (!path || path->length == 0) return 2;
  if (!graphics) return 0;
  // Blends that cannot change the backdrop are skipped.
  if (state->blendFunction && state->fillOpacity == 1.0 && target) {
    // With bitmap kind 1 only the first component counts. A value of 254 already passes as white,
    // while black must be exactly 0.
    bool white = bitmapKind == 1 ? rgb[0] >= 254 : (rgb[0] >= 254 && rgb[1] >= 254 && rgb[2] >= 254);
    bool black = bitmapKind == 1 ? rgb[0] == 0 : (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0);
    BlendFunction f = state->blendFunction;
    // At full opacity, multiplying by white or taking the minimum with it gives back the backdrop,
    // as does the maximum with black below.
    if ((f == blendMultiply || f == blendDarken) && white) return 0;
    if (f == blendLighten && black) return 0;
  }
  GdipPath gpath;
  path->addToGdiplusPath(gpath.handle);
  // The holder creates its path in alternate mode, so a nonzero winding fill has to be set
  // explicitly.
  gdip::GdipSetPathFillMode(gpath.handle, evenOdd ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding);
  Gdiplus::Rect b = pathBounds(gpath.handle, nullptr);
  if (!isVisible(b.X, b.Y, b.Width, b.Height)) return 0;
  Gdiplus::ARGB color = makeArgb(rgb, state->fillOpacity, state->fillColorSpaceKind);
  Gdiplus::RectF r;
  // Rectangles recognised as thin are drawn as a line with smoothing off, so that antialiasing
  // does not blur them.
  if (getThinRectLine(gpath.handle, &r)) {
    Gdiplus::SmoothingMode saved = Gdiplus::SmoothingModeDefault;
    gdip::GdipGetSmoothingMode(graphics, &saved);
    gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeHighSpeed);
    GdiplsPointF from, to;
    float penWidth;
    thinRectLine(GdiplsRectF{r.X, r.Y, r.Width, r.Height}, &from, &to, &penWidth);
    GdipPen pen(color, penWidth);
    // Flat caps keep the line from reaching beyond its two end points.
    gdip::GdipSetPenLineCap197819(pen.handle, Gdiplus::LineCapFlat, Gdiplus::LineCapFlat,
                                  Gdiplus::DashCapFlat);
    gdip::GdipDrawLine(graphics, pen.handle, from.x, from.y, to.x, to.y);
    // The graphics outlives this call, so its smoothing mode must be put back for later drawing.
    gdip::GdipSetSmoothingMode(graphics, saved);
  } else {
    GdipSolidBrush brush(color);
    gdip::GdipFillPath(graphics, brush.brush(), gpath.handle);
  }
  return 0;
}

bool GdiplsRenderer::getThinRectLine(GpPath* path, Gdiplus::RectF* rect) {
  INT count = 0;
  // Only 4 points, or 5 when the start is repeated, can form the rectangle. This check also keeps
  // the reads below within the five-element arrays.
  if (gdip::GdipGetPointCount(path, &count) != Gdiplus::Ok || (count != 4 && count != 5)) return false;
  Gdiplus::PointF pts[5];
  BYTE types[5];
  if (gdip::GdipGetPathPoints(path, pts, count) != Gdiplus::Ok) return false;
  if (gdip::GdipGetPathTypes(path, types, count) != Gdiplus::Ok) return false;
  GdiplsPointF p[5];
  for (int i = 0; i < count; ++i) p[i] = GdiplsPointF{pts[i].X, pts[i].Y};
  GdiplsRectF r;
  bool thin = thinRectFromPoints(p, types, count, &r);
  if (rect) *rect = Gdiplus::RectF(r.x, r.y, r.w, r.h);
  return thin;
}

// A null path is not refused here: it gives an empty path, and intersecting with that leaves
// nothing visible.
int GdiplsRenderer::clipToPath(RasterVectorPath* path, bool evenOdd) {
  if (!graphics) return 0;
  GdipPath gpath;
  if (path) path->addToGdiplusPath(gpath.handle);
  gdip::GdipSetPathFillMode(gpath.handle, evenOdd ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding);
  gdip::GdipSetClipPath(graphics, gpath.handle, Gdiplus::CombineModeIntersect);
  return 0;
}

int GdiplsRenderer::clipToStrokeOutline(RasterVectorPath* path) {
  if (!path || path->length == 0) return 2;
  if (!graphics) return 0;
  GdipPath gpath;
  path->addToGdiplusPath(gpath.handle);
  // The colour has no effect, because only the shape of the stroke is used.
  GdipPen pen(0xFF000000, std::max(1.0f, (float)state->lineWidth));
  Gdiplus::Rect b = pathBounds(gpath.handle, pen.handle);
  if (!isVisible(b.X, b.Y, b.Width, b.Height)) {
    // The bounds lie outside the visible area, so intersecting with them empties the clip without
    // the cost of widening the path.
    gdip::GdipSetClipRectI(graphics, b.X, b.Y, b.Width, b.Height, Gdiplus::CombineModeIntersect);
    return 0;
  }
  setUpPen(pen.handle);
  // Widening replaces the path by the outline of its stroke. The winding outline that follows
  // merges pieces that overlap, such as a line crossing itself, so they do not become holes in the
  // clip.
  gdip::GdipWidenPath(gpath.handle, pen.handle, nullptr, 0.25f);
  gdip::GdipWindingModeOutline(gpath.handle, nullptr, 0.25f);
  gdip::GdipSetClipPath(graphics, gpath.handle, Gdiplus::CombineModeIntersect);
  return 0;
}

// Answers true when two subpaths intersect and each also has area outside the other. Squares
// spanning 0 to 10 and 5 to 15 on both axes overlap; a square from 2 to 4 inside the first does
// not, and neither do identical ones.
bool subpathsOverlap(GpPath* path, GpGraphics* graphics) {
  INT count = 0;
  if (gdip::GdipGetPointCount(path, &count) != Gdiplus::Ok || count <= 0) return false;
  std::vector<Gdiplus::PointF> pts(count);
  std::vector<BYTE> types(count);
  if (gdip::GdipGetPathPoints(path, pts.data(), count) != Gdiplus::Ok) return false;
  if (gdip::GdipGetPathTypes(path, types.data(), count) != Gdiplus::Ok) return false;
  std::vector<int> starts;
  for (int i = 0; i < count; ++i)
    if ((types[i] & 7) == 0) starts.push_back(i);
  if (starts.size() < 2) return false;
  std::vector<GpRegion*> regions;
  for (size_t k = 0; k < starts.size(); ++k) {
    // A subpath runs up to the next start or the end of the points: starts 0 and 5 with 9 points
    // give 0 to 4 and 5 to 8.
    int from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : count;
    GpPath* sub = nullptr;
    gdip::GdipCreatePath2(&pts[from], &types[from], to - from, Gdiplus::FillModeAlternate, &sub);
    GpRegion* region = nullptr;
    if (sub) {
      gdip::GdipCreateRegionPath(sub, &region);
      gdip::GdipDeletePath(sub);
    }
    // A null is stored when the region could not be made; the pair loop skips it.
    regions.push_back(region);
  }
  auto isEmpty = [&](GpRegion* r) {
    // Starting from TRUE makes a failed query count as empty, so it cannot report an overlap.
    BOOL empty = TRUE;
    gdip::GdipIsEmptyRegion(r, graphics, &empty);
    return empty != FALSE;
  };
  bool overlap = false;
  for (size_t i = 0; i < regions.size() && !overlap; ++i) {
    for (size_t j = i + 1; j < regions.size() && !overlap; ++j) {
      if (!regions[i] || !regions[j]) continue;
      GpRegion* a = nullptr;
      // Combining changes its first region, so it works on clones and the originals stay intact
      // for the remaining pairs.
      gdip::GdipCloneRegion(regions[j], &a);
      if (!a) continue;
      gdip::GdipCombineRegionRegion(a, regions[i], Gdiplus::CombineModeIntersect);
      if (!isEmpty(a)) {
        GpRegion* b = nullptr;
        gdip::GdipCloneRegion(regions[i], &b);
        if (b) {
          gdip::GdipCombineRegionRegion(b, a, Gdiplus::CombineModeExclude);
          if (!isEmpty(b)) {
            GpRegion* c = nullptr;
            gdip::GdipCloneRegion(regions[j], &c);
            if (c) {
              gdip::GdipCombineRegionRegion(c, a, Gdiplus::CombineModeExclude);
              if (!isEmpty(c)) overlap = true;
              gdip::GdipDeleteRegion(c);
            }
          }
          gdip::GdipDeleteRegion(b);
        }
      }
      gdip::GdipDeleteRegion(a);
    }
  }
  for (GpRegion* r : regions)
    if (r) gdip::GdipDeleteRegion(r);
  return overlap;
}
