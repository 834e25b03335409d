// The geometry of the annotations that follow text and strokes with hostile numbers (NaN,
// infinities, 1e300, zero quads, long strokes): quad normalisation, mark lines, the band, pen
// widths, line endings and pulled ends, ink smoothing and the hit codes of lines, polylines
// and ink. The first byte chooses the road, the rest gives the numbers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "annotations/MarkupAnnotRules.h"
#include "annotations/StrokeAnnotRules.h"
#include "fuzz/FuzzByteReader.h"

using namespace kv::annot;

namespace {

// Both lookups take a byte modulo 12, so that number must follow the length of this list. The
// lower-case, empty and null entries exercise names that match no ending exactly.
const wchar_t* const kNames[] = {L"OpenArrow", L"ClosedArrow", L"ROpenArrow", L"RClosedArrow",
                                 L"Square",    L"Circle",      L"Diamond",    L"Slash",
                                 L"Butt",      L"openarrow",   L"",           nullptr};

int pixel(FuzzByteReader& in) { return in.below(1 << 15) - (1 << 14); }

void quads(FuzzByteReader& in) {
  while (in.more()) {
    CParallelogram q = {in.number(16), in.number(16), in.number(16),
                        in.number(16), in.number(16), in.number(16)};
    NormalizeQuad(&q, in.byte() & 3);
    StrikeLine(q);
    const CPDFRect line = UnderLine(q);
    // Four corners take 8 doubles and the band's eight points take 16; the count passed to
    // EvenOddSpans below must agree with this.
    double corners[8], band[16];
    QuadCorners(q, corners);
    BandPoints(corners, band);
    const int eight = 8;
    int filled = 0;
    // Adding 1 keeps both grid sizes between 1 and 256, never zero.
    EvenOddSpans(band, &eight, 1, 1 + in.byte(), 1 + in.byte(),
                 [&](int, int x0, int x1) { filled += x1 - x0; });
    RectCorners(line, corners);
    BandPoints(corners, band);
    const double dpi = in.number(4);
    MarkPenPixels(q, dpi);
    LinePenPixels(line, dpi);
    AlphaOfOpacity(in.below(400) - 100);
    MultiplyByte(in.byte(), in.byte());
  }
}

void lines(FuzzByteReader& in) {
  while (in.more()) {
    const double ends[4] = {in.number(16), in.number(16), in.number(16), in.number(16)};
    const wchar_t* start = kNames[in.byte() % 12];
    const wchar_t* end = kNames[in.byte() % 12];
    TFPoint drawn[2];
    DrawnLineEnds(ends, start, end, in.number(16), drawn);
    const double scale = in.number(16);
    LineEndingOutline(start, drawn[0], drawn[1], scale);
    // The points are swapped so that each outline gets its own end first and the opposite end
    // second.
    LineEndingOutline(end, drawn[1], drawn[0], scale);
    // The four edges are independent, so the box may be inverted.
    const PixelRect box = {pixel(in), pixel(in), pixel(in), pixel(in)};
    const PixelPoint a = {pixel(in), pixel(in)}, b = {pixel(in), pixel(in)};
    const int w = HitPenPixels(in.number(16), in.number(4));
    DrawPenPixels(in.number(16), in.number(4));
    LineHitCode(box, a, b, w, pixel(in), pixel(in));
  }
}

void strokes(FuzzByteReader& in) {
  std::vector<std::vector<TFPoint>> all;
  std::vector<PixelPoint> vertices;
  // At most 64 strokes of fewer than 4096 points each bound the work for one input.
  while (in.more() && all.size() < 64) {
    std::vector<TFPoint> stroke;
    const int n = in.below(4096);
    // The count is only a claim: the loop also stops when the input runs out. A count of 0 still
    // stores an empty stroke, which is why the code below tests all[0] before using its first
    // point.
    for (int i = 0; i < n && in.more(); ++i) {
      stroke.push_back({in.number(16), in.number(16)});
      // Vertices of all strokes run together into one list, tested below as a single polyline.
      vertices.push_back({pixel(in), pixel(in)});
    }
    all.push_back(stroke);
  }
  std::vector<TFPoint> smooth;
  for (const auto& s : all) SmoothStroke(s.data(), s.size(), &smooth);
  // The first x coordinate doubles as the resolution, so it can be zero, negative or not finite;
  // 96 stands in when there is no first point.
  const double dpi = all.empty() || all[0].empty() ? 96 : all[0][0].x;
  InkHitCode(all, TFPoint{dpi, dpi}, InkTolerance(dpi), dpi);
  PolylineHitCode(PixelRect{-100, -100, 100, 100}, vertices.data(), vertices.size(), 2, 0, 0);
  if (!all.empty() && !all[0].empty()) {
    double bounds[4];
    PointBounds(all[0].data(), all[0].size(), bounds);
    ScalePointsInto(all[0].data(), all[0].size(), bounds, dpi, -dpi, 2 * dpi, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The reader starts after the choosing byte, so that byte never counts as geometry: a first byte
  // of 7 gives 7 % 3 = 1 and feeds the rest to lines.
  FuzzByteReader in{data + 1, size - 1};
  switch (data[0] % 3) {
    case 0:
      quads(in);
      break;
    case 1:
      lines(in);
      break;
    default:
      strokes(in);
      break;
  }
  return 0;
}
