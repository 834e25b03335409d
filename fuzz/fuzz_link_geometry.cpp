// The link layer's geometry over hostile point lists: any numbers (NaN and infinities too) and
// any counts give an answer without reading past the list, quadrilaterals put around their corners
// keep their corners, and the figures of a highlight path are at most one per quadrilateral.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "layers/link/LinkGeometry.h"

namespace {

int AnyInt(FuzzByteReader& in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | in.byte();
  return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  const int pointCount = in.below(64);
  const int claimed = in.below(80) - 8;  // a count that may not match the list
  std::vector<double> points(2 * pointCount);
  for (double& v : points) v = in.number(16);
  const double x = in.number(16), y = in.number(16);
  const int usable = UsableQuadCount(points.data(), pointCount);
  if (usable < 0 || usable > pointCount / 4) std::abort();
  const int answer = PointInQuads(points.data(), usable, x, y);
  if (answer != 0 && answer != 1) std::abort();
  if (claimed < 1 && PointInQuads(points.data(), claimed, x, y) != 1) std::abort();

  std::vector<ClientPoint> client(pointCount);
  for (ClientPoint& p : client) {
    p.x = AnyInt(in);
    p.y = AnyInt(in);
  }
  for (int q = 0; q + 4 <= pointCount; q += 4) {
    ClientPoint corners[4] = {client[q], client[q + 1], client[q + 2], client[q + 3]};
    PerimeterOrder(corners);
    // The same four corners, only reordered.
    long long before = 0, after = 0;
    for (int k = 0; k < 4; ++k)
      before += (long long)client[q + k].x + client[q + k].y, after += (long long)corners[k].x + corners[k].y;
    if (before != after) std::abort();
  }
  std::vector<QuadFigure> figures;
  QuadsToFigures(client.data(), pointCount, in.byte() & 1, &figures);
  if ((int)figures.size() > pointCount / 4) std::abort();
  for (const QuadFigure& f : figures) {
    if (f.width < 0 || f.height < 0) std::abort();
  }
  return 0;
}
