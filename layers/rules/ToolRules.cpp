/*
 * Holds the arithmetic behind page labels, zooming and dragged bands. Two drag points, squared
 * first if wanted, are put in order as a band, which can then be measured against a minimum or
 * turned into a zoom request; the capture area starts from the raw points and orders them itself.
 * Differences of coordinates are mostly taken in a wider type, and results are brought back into
 * int range before they are cast.
 */
#include "layers/rules/ToolRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kv::layers {

namespace {

bool IsPageTextBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring TrimLeadingBlanks(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && IsPageTextBlank(text[i])) ++i;
  // Text of blanks alone gives an empty string, as substr accepts a start equal to the size.
  return text.substr(i);
}

// The percent a double stands for: 0 for no positive number, the largest int beyond it.
int TruncatedPercent(double value) {
  // Written as a negation so that a value that is not a number also gives 0.
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

int ClampTo(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

// Reduces the shown text to the bare label: "iv (4 / 20)" becomes "iv", and "12 / 300" becomes
// "12".
std::wstring PageLabelKey(const std::wstring& text) {
  std::wstring key = TrimLeadingBlanks(text);
  // The last parenthesis is taken, so a label with its own keeps it: "A (b) (3)" gives "A (b)".
  // One at the very start cuts nothing, since the key would be empty, and the slash is then not
  // looked for either.
  const size_t paren = key.rfind(L'(');
  if (paren != std::wstring::npos) {
    if (paren > 0) key.resize(paren);
  } else {
    const size_t slash = key.find(L'/');
    if (slash != std::wstring::npos && slash > 0) key.resize(slash);
  }
  key = TrimLeadingBlanks(key);
  // The label map holds labels as the document writes them, without the blank that separated
  // the label from what was cut.
  while (!key.empty() && IsPageTextBlank(key.back())) key.pop_back();
  return key;
}

// The fraction is dropped, not rounded: 125 times 1.5 gives 187.
int ScaleZoom(int zoom, double factor) { return TruncatedPercent(static_cast<double>(zoom) * factor); }

ZoomRequest ZoomToBand(int zoom, int clientWidth, int clientHeight, const Band& band) {
  ZoomRequest request;
  const long long width = static_cast<long long>(band.right) - band.left;
  const long long height = static_cast<long long>(band.bottom) - band.top;
  // The band must already be in order; a reversed or empty one leaves the request not valid. This
  // also keeps the divisions below from dividing by zero.
  if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0) return request;
  const double sx = static_cast<double>(clientWidth) / static_cast<double>(width);
  const double sy = static_cast<double>(clientHeight) / static_cast<double>(height);
  request.valid = true;
  // The smaller ratio lets the whole band fit. An 800 by 600 client and a 200 by 100 band give 4
  // and 6, so zoom 100 becomes 400.
  request.zoom = ScaleZoom(zoom, std::min(sx, sy));
  request.centre.x = static_cast<int>((static_cast<long long>(band.left) + band.right) / 2);
  request.centre.y = static_cast<int>((static_cast<long long>(band.top) + band.bottom) / 2);
  return request;
}

Band NormalizeBand(Point start, Point end) {
  Band band;
  band.left = std::min(start.x, end.x);
  band.right = std::max(start.x, end.x);
  band.top = std::min(start.y, end.y);
  band.bottom = std::max(start.y, end.y);
  return band;
}

// One side over its minimum is enough, so a long thin band passes; a side equal to its minimum
// does not count.
bool BandExceedsMinimum(const Band& band, int minWidth, int minHeight) {
  return static_cast<long long>(band.right) - band.left > minWidth ||
         static_cast<long long>(band.bottom) - band.top > minHeight;
}

Point SquareBandEnd(Point start, Point end) {
  const long long dx = static_cast<long long>(end.x) - start.x;
  const long long dy = static_cast<long long>(end.y) - start.y;
  // The side is the mean of both distances, and each axis keeps its own direction. From (0, 0) to
  // (30, -10) the side is 20 and the end becomes (20, -20).
  const long long side = (std::llabs(dx) + std::llabs(dy)) / 2;
  const long long x = start.x + (dx < 0 ? -side : side);
  const long long y = start.y + (dy < 0 ? -side : side);
  Point square;
  square.x = static_cast<int>(std::min<long long>(std::max<long long>(x, INT_MIN), INT_MAX));
  square.y = static_cast<int>(std::min<long long>(std::max<long long>(y, INT_MIN), INT_MAX));
  return square;
}

CaptureArea CaptureAreaOfBand(Point start, Point end, int clientWidth, int clientHeight) {
  CaptureArea area;
  if (clientWidth <= 0 || clientHeight <= 0) return area;
  // Clamped before ordering, so a drag wholly beyond one edge collapses to zero width and ends up
  // not valid.
  start.x = ClampTo(start.x, 0, clientWidth);
  end.x = ClampTo(end.x, 0, clientWidth);
  start.y = ClampTo(start.y, 0, clientHeight);
  end.y = ClampTo(end.y, 0, clientHeight);
  const Band band = NormalizeBand(start, end);
  area.x = band.left + 2;
  area.y = band.top + 2;
  // Two pixels of frame on either side and one more are taken off: a band 100 wide and 50 high
  // leaves 95 by 45.
  area.width = band.Width() - 4 - 1;
  area.height = band.Height() - 4 - 1;
  // A band of 5 pixels or less in a direction leaves nothing once its frame is cut away.
  area.valid = area.width > 0 && area.height > 0;
  return area;
}

}  // namespace kv::layers
