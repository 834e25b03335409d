#include "tests/gdiplus/PageCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool ink(const unsigned char* p) { return p[0] < 224 || p[1] < 224 || p[2] < 224; }

// Whether some pixel of page within one pixel of (x, y) is ink.
bool inkNear(const RgbPage& page, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int xx = x + dx, yy = y + dy;
      if (xx >= 0 && yy >= 0 && xx < page.width && yy < page.height && ink(page.at(xx, yy))) return true;
    }
  return false;
}

// The pixel's 3 x 3 neighbourhood is one colour (components within 8): away from edges.
bool uniformAround(const RgbPage& page, int x, int y) {
  if (x < 1 || y < 1 || x + 1 >= page.width || y + 1 >= page.height) return false;
  const unsigned char* p = page.at(x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const unsigned char* q = page.at(x + dx, y + dy);
      for (int c = 0; c < 3; ++c)
        if (abs(p[c] - q[c]) > 8) return false;
    }
  return true;
}

// Stray pixels of a against b: ink with no ink of b within one pixel, or inside a one-colour
// area of both renderings a colour that differs by more than 64 in a component.
double oneWay(const RgbPage& a, const RgbPage& b) {
  long long stray = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned char* p = a.at(x, y);
      if (ink(p) && !inkNear(b, x, y)) {
        ++stray;
      } else if (uniformAround(a, x, y) && uniformAround(b, x, y)) {
        const unsigned char* q = b.at(x, y);
        if (abs(p[0] - q[0]) > 64 || abs(p[1] - q[1]) > 64 || abs(p[2] - q[2]) > 64) ++stray;
      }
    }
  }
  return a.width && a.height ? (double)stray / ((double)a.width * a.height) : 0;
}

bool within(const Box& a, const Box& b, int tol) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return abs(a.x0 - b.x0) <= tol && abs(a.x1 - b.x1) <= tol && abs(a.y0 - b.y0) <= tol &&
         abs(a.y1 - b.y1) <= tol;
}

std::string boxText(const Box& b) {
  if (b.empty()) return "none";
  char buf[64];
  snprintf(buf, sizeof buf, "%d,%d-%d,%d", b.x0, b.y0, b.x1, b.y1);
  return buf;
}

}  // namespace

Box inkBox(const RgbPage& page, int yFrom, int yTo) {
  Box b;
  b.x0 = page.width;
  b.y0 = page.height;
  if (yTo < 0) yTo = page.height - 1;
  for (int y = std::max(0, yFrom); y <= std::min(yTo, page.height - 1); ++y)
    for (int x = 0; x < page.width; ++x)
      if (ink(page.at(x, y))) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
  if (b.x1 < 0) return Box{};
  return b;
}

std::vector<std::pair<int, int>> inkBands(const RgbPage& page) {
  std::vector<std::pair<int, int>> bands;
  int start = -1;
  for (int y = 0; y <= page.height; ++y) {
    bool any = false;
    for (int x = 0; y < page.height && x < page.width && !any; ++x) any = ink(page.at(x, y));
    if (any && start < 0) start = y;
    if (!any && start >= 0) {
      bands.push_back({start, y - 1});
      start = -1;
    }
  }
  return bands;
}

double strayShare(const RgbPage& a, const RgbPage& b) { return std::max(oneWay(a, b), oneWay(b, a)); }

PageVerdict comparePages(const RgbPage& raster, const RgbPage& gdiplus, bool perLine) {
  PageVerdict v;
  if (raster.width != gdiplus.width || raster.height != gdiplus.height) {
    v.pass = false;
    v.detail = "sizes differ";
    return v;
  }
  Box a = inkBox(raster), b = inkBox(gdiplus);
  if (!within(a, b, 2)) {
    v.pass = false;
    v.detail += "ink box " + boxText(a) + " against " + boxText(b) + "; ";
  }
  // Lines of text: each band of rows with ink against the bands of the other rendering that
  // overlap it (within 2 rows). Where those reach into a neighbouring line, the lines run
  // together and only the page-wide rules apply.
  if (perLine) {
    std::vector<std::pair<int, int>> ours = inkBands(raster), theirs = inkBands(gdiplus);
    for (size_t i = 0; i < ours.size(); ++i) {
      int y0 = ours[i].first, y1 = ours[i].second;
      int from = y0 - 2, to = y1 + 2;
      bool found = false;
      for (const auto& t : theirs) {
        if (t.second < y0 - 2 || t.first > y1 + 2) continue;
        from = found ? std::min(from, t.first) : t.first;
        to = found ? std::max(to, t.second) : t.second;
        found = true;
      }
      bool merged = (i > 0 && from <= ours[i - 1].second) || (i + 1 < ours.size() && to >= ours[i + 1].first);
      if (merged) continue;
      Box la = inkBox(raster, y0, y1);
      Box lb = found ? inkBox(gdiplus, from, to) : Box{};
      if (!within(la, lb, 2)) {
        v.pass = false;
        v.detail += "line " + boxText(la) + " against " + boxText(lb) + "; ";
        break;
      }
    }
  }
  double stray = strayShare(raster, gdiplus);
  char buf[64];
  snprintf(buf, sizeof buf, "stray %.3f%%", stray * 100);
  v.detail += buf;
  if (stray > 0.01) v.pass = false;
  return v;
}
