#include "book/pageturn/CPageTurnTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// Coordinates are a window's pixels; anything beyond this is no real area and is clamped so
// that sums, doubled widths and squared distances stay within their integer types.
const int coordinateLimit = 1 << 24;
// Doubles from coordinates become integers only through this: NaN gives 0, the rest is clamped
// and truncated toward zero.
int toInt(double v) {
  if (std::isnan(v)) return 0;
  return (int)std::clamp(v, -(double)coordinateLimit, (double)coordinateLimit);
}
int clampCoordinate(long long v) { return (int)std::clamp<long long>(v, -coordinateLimit, coordinateLimit); }

// A corner this close to its resting place (squared pixels) shows no fold.
const double restRadiusSquared = 18;
// A corner within this many pixels of the bottom edge drags level.
const double levelBand = 2;
// Update rectangles are grown by this on every side.
const int updateMargin = 5;
// A return turn travels this many pixels per step, whatever the step count.
const float returnStep = 50;
// A single move farther than this (squared) from the press point counts as a real drag.
const long long bigMoveSquared = 400;

TurnPointF pointF(double x, double y) { return {(float)x, (float)y}; }

void setPolygon(TurnPointF* polygon, int& count, std::initializer_list<TPoint> points) {
  count = 0;
  for (const TPoint& p : points) polygon[count++] = pointF(p.x, p.y);
}

TurnRect unionRect(const TurnRect& a, const TurnRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

TurnRect PointsBounds(const TurnPointF* points, int count) {
  if (count < 1) return {0, 0, 0, 0};
  TurnRect r = {toInt(points[0].x), toInt(points[0].y), toInt(points[0].x), toInt(points[0].y)};
  for (int i = 1; i < count; ++i) {
    int x = toInt(points[i].x), y = toInt(points[i].y);
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y);
  }
  return r;
}

CPageTurnTool::CPageTurnTool(TurnRect areaRect, int flagsA, int startX, int startY, int viewModeA,
                             int turnKindA, bool verticalA)
    : viewMode(viewModeA),
      turnKind(turnKindA),
      vertical(verticalA),
      flags(flagsA),
      startPoint{startX, startY} {
  long long left = clampCoordinate(areaRect.left), top = clampCoordinate(areaRect.top);
  long long right = clampCoordinate(areaRect.right), bottom = clampCoordinate(areaRect.bottom);
  // In single-page view the visible page becomes one half of a virtual spread.
  if (viewMode == 1) {
    if (vertical) {
      bottom = 2 * bottom - top;
    } else {
      right = 2 * right - left;
    }
  }
  if (vertical) {
    long long width = right - left, height = bottom - top;
    right = left + height;
    bottom = top + width;
  }
  area = {clampCoordinate(left), clampCoordinate(top), clampCoordinate(right), clampCoordinate(bottom)};
  int mid = (int)(((long long)area.left + area.right) / 2);
  leftPage = {area.left, area.top, mid, area.bottom};
  rightPage = {mid, area.top, area.right, area.bottom};
  corner = {(double)area.right, (double)area.bottom};
}

int CPageTurnTool::DragTo(int x, int y) {
  long long px = x, py = y;
  if (viewMode == 1) {
    long long pageWidth = (long long)leftPage.right - leftPage.left;
    if (vertical) {
      py += pageWidth;
    } else {
      px += pageWidth;
    }
  }
  if (vertical) {
    long long tx = area.left + (py - area.top), ty = area.top + (px - area.left);
    px = tx;
    py = ty;
  }
  return TrackTo(clampCoordinate(px), clampCoordinate(py));
}

int CPageTurnTool::TrackTo(int x, int y) {
  x = clampCoordinate(x);
  y = clampCoordinate(y);
  const kv::settings::ViewerPreferenceRecord& prefs = PageTurnPreferences();
  if (moveCount <= 0) {
    startPoint = {x, y};
    moveCount = 1;
  } else {
    long long dx = (long long)x - startPoint.x, dy = (long long)y - startPoint.y;
    long long d2 = dx * dx + dy * dy;
    if (d2 < prefs.PageTurnMinMouseDist) return 0;
    if (d2 <= bigMoveSquared) {
      ++moveCount;
    } else {
      moveCount = prefs.PageTurnMinMouseMove + 1;
    }
  }
  if (Mirrored()) x = clampCoordinate((long long)rightPage.right + leftPage.left - x);
  TurnPoint to;
  if (!ConstrainCorner(rightPage.left, rightPage.top, rightPage.right, rightPage.bottom, x, y, to)) return 0;
  corner = {(double)to.x + area.left, (double)to.y + area.top};
  ComputeFold();
  return 1;
}

int CPageTurnTool::ConstrainCorner(double spine, double top, double outer, double bottom, int xIn, int yIn,
                                   TurnPoint& out) const {
  const double s = spine, t = top, r = outer, b = bottom;
  const double w = r - s, h = b - t;
  double x = xIn, y = yIn;
  if (turnKind == kindSlide) {
    out = {toInt(std::clamp(x, s - w, std::max(s - w, r))), toInt(b)};
    return 1;
  }
  if (std::fabs(y - b) <= levelBand) y = b;
  for (int test = 1; test <= 3; ++test) {
    double d1 = (x - s) * (x - s) + (y - b) * (y - b);
    double d2 = (x - s) * (x - s) + (y - t) * (y - t);
    bool nearFoot = d1 <= w * w, nearHead = d2 <= w * w + h * h;
    if (nearFoot && nearHead) {
      out = {toInt(x), toInt(y)};
      return 1;
    }
    if (nearFoot) return 0;
    if (x < s - w && y > b) {
      // Below and beyond the left page: the page lies flat on the left.
      out = {toInt(s - w), toInt(b)};
      return 1;
    }
    if (test == 3 || d1 <= 0) return 0;
    double scale = w / std::sqrt(d1);
    if (std::fabs(1 - scale) <= 0.001) {
      out = {toInt(x), toInt(y)};
      return 1;
    }
    // Pulled radially back onto the circle a page corner can reach.
    x = toInt(s + (x - s) * scale);
    y = toInt(b + (y - b) * scale);
  }
  return 0;
}

void CPageTurnTool::ComputeFold() {
  const double s = rightPage.left, t = rightPage.top, r = rightPage.right, b = rightPage.bottom;
  const TPoint c = {r, b};
  TPoint& d = corner;
  double dx = c.x - d.x, dy = c.y - d.y;
  if (dx * dx + dy * dy <= restRadiusSquared) {
    revealedCount = 0;
    return;
  }
  if (std::fabs(d.y - b) <= levelBand) {
    if (d.x >= r) {
      backCount = revealedCount = 0;
      d.x = r;
    } else {
      // Where the outer edge lies once the page is fully turned.
      double e = 2 * s - r;
      double fold, edge;
      if (d.x < e) {
        fold = s;
        edge = e;
        d.x = e;
      } else {
        fold = (r + d.x) / 2;
        edge = d.x;
      }
      d.y = b;
      setPolygon(backPolygon, backCount, {{edge, b}, {edge, t}, {fold, t}, {fold, b}});
      setPolygon(revealedPolygon, revealedCount, {{fold, b}, {fold, t}, {r, t}, {r, b}});
      foldBottom = {fold, b};
      foldTop = {fold, t};
    }
  } else {
    TLine through(c.x, c.y, d.x, d.y);
    TLine fold = through.perpendicularThrough((c.x + d.x) / 2, (c.y + d.y) / 2);
    TLine topEdge = TLineSeg(s, t, r, t), bottomEdge = TLineSeg(s, b, r, b), outerEdge = TLineSeg(r, t, r, b);
    // The fold runs from the bottom edge to the top edge: the page's top corner is turned over
    // to its reflection in the fold.
    auto foldToTop = [&](TPoint pb, TPoint pt) {
      TPoint foot = fold.ProjectPoint(r, t);
      TPoint turnedTop = {2 * foot.x - r, 2 * foot.y - t};
      setPolygon(backPolygon, backCount, {d, turnedTop, pt, pb});
      setPolygon(revealedPolygon, revealedCount, {pb, pt, {r, t}, {r, b}});
      outerCorner = turnedTop;
      foldBottom = pb;
      foldTop = pt;
    };
    if (d.y < b) {
      TPoint pb = c;
      if (fold.Intersects(bottomEdge)) {
        pb = fold.Intersect(bottomEdge);
        pb.y = b;
      }
      TPoint po = fold.Intersect(outerEdge);
      po.x = r;
      if (fold.Intersects(topEdge) && po.y < t) {
        foldToTop(pb, fold.Intersect(topEdge));
      } else {
        setPolygon(backPolygon, backCount, {d, po, pb});
        setPolygon(revealedPolygon, revealedCount, {pb, po, c});
        outerCorner = po;
        foldBottom = pb;
        foldTop = po;
      }
    } else {
      if (!fold.Intersects(topEdge)) return;
      TPoint pt = fold.Intersect(topEdge);
      if (!(pt.x >= s && pt.x <= r)) return;
      TPoint pb = fold.Intersect(bottomEdge);
      pb.y = b;
      foldToTop(pb, pt);
    }
  }
  mapToView(backPolygon, backCount);
  mapToView(revealedPolygon, revealedCount);
  if (turnKind == kindRigid && backCount > 0) makeRigid();
}

void CPageTurnTool::makeRigid() {
  // The whole turned page as one rectangle hinged at the turned corner: along the fold's bottom
  // end for its width, along its outer edge for its height.
  TurnPointF p0 = backPolygon[0], along = backPolygon[backCount - 1], up = backPolygon[1];
  float ax = along.x - p0.x, ay = along.y - p0.y, ux = up.x - p0.x, uy = up.y - p0.y;
  float la = std::sqrt(ax * ax + ay * ay), lu = std::sqrt(ux * ux + uy * uy);
  // Without both directions the rectangle cannot be built; the fold's own back stays.
  if (!(la > 0) || !(lu > 0) || !std::isfinite(la) || !std::isfinite(lu)) return;
  ax /= la;
  ay /= la;
  ux /= lu;
  uy /= lu;
  float w = (float)(leftPage.right - leftPage.left), h = (float)(leftPage.bottom - leftPage.top);
  backPolygon[1] = {p0.x + w * ax, p0.y + w * ay};
  backPolygon[2] = {p0.x + w * ax + h * ux, p0.y + w * ay + h * uy};
  backPolygon[3] = {p0.x + h * ux, p0.y + h * uy};
  backCount = 4;
}

void CPageTurnTool::MirrorPoints(TurnPointF* points, int count) const {
  for (int i = 0; i < count; ++i)
    points[i].x = (float)((double)rightPage.right + leftPage.left - points[i].x);
}

void CPageTurnTool::TransposePoints(TurnPointF* points, int count) const {
  for (int i = 0; i < count; ++i) {
    TurnPointF p = points[i];
    points[i] = pointF((double)area.left + (p.y - area.top), (double)area.top + (area.right - p.x));
  }
}

void CPageTurnTool::mapToView(TurnPointF* points, int count) const {
  if (vertical) {
    if (!Mirrored()) MirrorPoints(points, count);
    TransposePoints(points, count);
  } else if (Mirrored()) {
    MirrorPoints(points, count);
  }
}

TPoint CPageTurnTool::ToView(TPoint p) const {
  bool mirror = vertical ? !Mirrored() : Mirrored();
  if (mirror) p.x = (double)rightPage.right + leftPage.left - p.x;
  if (vertical) p = {area.left + (p.y - area.top), area.top + (area.right - p.x)};
  return p;
}

TurnRect CPageTurnTool::TransposeRect(TurnRect rect) const {
  TurnPointF corners[2] = {pointF(rect.left, rect.top), pointF(rect.right, rect.bottom)};
  TransposePoints(corners, 2);
  return PointsBounds(corners, 2);
}

void CPageTurnTool::StartFinish(int state) {
  if (State() == stateDragging) {
    int direction = Mirrored() ? directionMirrored : (flags & directionNormal) ? directionNormal : 0;
    flags = state | direction;
  } else {
    corner = {(double)rightPage.right, (double)rightPage.bottom};
  }
  finishing = 1;
  stepCount = 0;
  remaining = -1;
  releasePoint = {toInt(corner.x), toInt(corner.y)};
}

int CPageTurnTool::automaticStep(int k, int steps, TurnPoint& to) {
  if (turnKind == kindSlide) {
    long long interval = ((long long)area.right - area.left) / ((long long)steps + 1);
    to = {clampCoordinate(area.right - k * interval), rightPage.bottom};
    return 1;
  }
  // The corner runs on an arc over the spine whose centre lies one and a half page heights
  // below the bottom edge.
  const double s = rightPage.left, b = rightPage.bottom;
  const double w = (double)rightPage.right - rightPage.left, h = (double)rightPage.bottom - rightPage.top;
  const double centreY = b + 1.5 * h;
  const double radius = (float)PointDistance(s, centreY, rightPage.right, b);
  // Angles with y counted upward.
  startAngle = toInt(AngleOfVector(w, 1.5 * h) * 180 / pi);
  endAngle = toInt(AngleOfVector(-w, 1.5 * h) * 180 / pi);
  double theta = (startAngle + (long long)k * ((endAngle - startAngle) / ((long long)steps + 1))) * pi / 180;
  NormalizeAngle(&theta);
  to = {toInt(s + radius * std::cos(theta)), toInt(centreY - radius * std::sin(theta))};
  return 1;
}

int CPageTurnTool::Step() {
  if (finished == 1) return 0;
  const int steps = std::max(PageTurnPreferences().PageTurnStep, 1);
  TurnPoint to;
  switch (State()) {
    case stateAutomatic:
      if (stepCount >= steps) {
        finished = 1;
        return 1;
      }
      automaticStep(++stepCount, steps, to);
      break;
    case stateComplete:
    case stateReturn: {
      TurnPoint target = State() == stateComplete ? TurnPoint{leftPage.left, leftPage.bottom}
                                                  : TurnPoint{rightPage.right, rightPage.bottom};
      double ex = (double)releasePoint.x - target.x, ey = (double)releasePoint.y - target.y;
      float length = (float)std::sqrt(ex * ex + ey * ey);
      if (remaining < 0) remaining = length;
      float stride = State() == stateComplete ? length / steps : returnStep;
      // Also ends a turn released on its target, which has no length to divide by.
      if (remaining <= stride) {
        finished = 1;
        return 1;
      }
      remaining -= stride;
      float share = remaining / length;
      to = {clampCoordinate(target.x + (long long)toInt(share * ex)),
            clampCoordinate(target.y + (long long)toInt(share * ey))};
      break;
    }
    default:
      return 0;
  }
  // TrackTo mirrors mirrored turns again.
  if (Mirrored()) to.x = clampCoordinate((long long)rightPage.right + leftPage.left - to.x);
  return TrackTo(to.x, to.y);
}

TurnRect CPageTurnTool::GetUpdateRect() const {
  if (backCount <= 0) return {0, 0, 0, 0};
  TurnRect r = PointsBounds(backPolygon, backCount);
  r = {r.left - updateMargin, r.top - updateMargin, r.right + updateMargin, r.bottom + updateMargin};
  if (turnKind == kindSlide && stepCount == 1 && !(Mirrored() && viewMode == 1)) {
    // The first slide step leaves the resting corner's side uncovered at once: repaint up to the
    // area's edge there. For a normal vertical turn that side is the bottom of the view.
    if (Mirrored()) {
      if (vertical) {
        r.top = leftPage.left;
      } else {
        r.left = leftPage.left;
      }
    } else if (vertical) {
      r.bottom = rightPage.right;
    } else {
      r.right = rightPage.right;
    }
  }
  const kv::settings::ViewerPreferenceRecord& prefs = PageTurnPreferences();
  if (turnKind != kindRigid && prefs.PageTurnDrawShadow != 0) {
    TPoint p1 = ToView(foldBottom), p2 = ToView(foldTop);
    TurnPointF ends[2] = {pointF(p1.x, p1.y), pointF(p2.x, p2.y)};
    TurnRect band = PointsBounds(ends, 2);
    int size = std::clamp(prefs.PageTurnShadowSize, -coordinateLimit, coordinateLimit);
    bool sameX = p1.x == p2.x, sameY = p1.y == p2.y;
    if (sameX || !sameY) {
      band.left -= size;
      band.right += size;
    }
    if (sameY || !sameX) {
      band.top -= size;
      band.bottom += size;
    }
    r = unionRect(r, band);
  }
  return r;
}
