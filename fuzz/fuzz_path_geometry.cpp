// Vector paths and Bezier segments over hostile numbers (sticker paths come from files): a path
// built of moves, lines, curves, closed subpaths and copies, then every question asked of it and
// of single segments, with any coordinates, positions, distances, tolerances and matrices.
#include <cstddef>
#include <cstdint>

#include "engine/document/geometry/BezierSegment.h"
#include "engine/document/geometry/TPath.h"
#include "fuzz/FuzzByteReader.h"

namespace {

struct Reader : FuzzByteReader {
  double coordinate() { return number(16); }
  TPathPosition position() {
    // Mostly plausible positions (subpath 0 to 3, point 0 to 15), sometimes any number.
    if (byte() & 1) return {(double)(below(4) * 10000 + below(16)), below(1025) / 1024.0};
    return {number(1), number(1024)};
  }
};

// Keeps each input quick: every query walks the path.
const int maxBuildSteps = 256;
const int maxQueries = 64;

void askSegment(Reader& in) {
  BezierSegment s;
  double v[8];
  for (double& x : v) x = in.coordinate();
  if (in.byte() & 1) {
    s.SetLine(v[0], v[1], v[6], v[7]);
  } else {
    s.Set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
  double t = in.number(1024);
  s.PointAt(t);
  BezierSegment a, b;
  s.Split(t, a, b);
  s.Length();
  double box[4] = {v[0], v[1], v[0], v[1]};
  s.ExtendBox(box[0], box[1], box[2], box[3]);
  s.NearestT(in.coordinate(), in.coordinate(), in.number(16));
  s.TangentAngle(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  TPath path;
  TSubpath loose;
  for (int step = 0; step < maxBuildSteps && in.more(); ++step) {
    int choice = in.byte() % 8;
    if (choice == 7) break;
    switch (choice) {
      case 0:
        path.MoveTo(in.coordinate(), in.coordinate());
        break;
      case 1:
      case 2:
        path.LineTo(in.coordinate(), in.coordinate());
        break;
      case 3: {
        double v[6];
        for (double& x : v) x = in.coordinate();
        path.CurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      }
      case 4:
        if (path.SubpathCount() > 0) path.Subpath(path.SubpathCount() - 1)->closed = true;
        break;
      case 5:
        loose.LineTo(in.coordinate(), in.coordinate());
        if (in.byte() & 1) loose.CurveTo(in.coordinate(), 0, 0, in.coordinate(), in.coordinate(), 1);
        break;
      case 6:
        path.AddSubpathCopy(loose);
        break;
    }
  }
  if (in.byte() & 1) {
    path.GetBoundingBox();
  } else {
    path.CombineBounds();
  }
  path.IsEmpty();
  path.GetLength();
  for (int q = 0; q < maxQueries && in.more(); ++q) {
    switch (in.byte() % 8) {
      case 0: {
        double m[4];
        for (double& x : m) x = in.number(64);
        path.FindNearestPosition(m, in.coordinate(), in.coordinate(), in.number(16), in.position());
        break;
      }
      case 1:
        path.GetPointAtPosition(in.position(), in.number(4));
        break;
      case 2:
        path.TangentAtPosition(in.position(), in.number(4));
        break;
      case 3:
        path.CopyUpTo(in.position())->GetBoundingBox();
        break;
      case 4:
        path.GetDistanceBetween(in.position(), in.position());
        break;
      case 5:
        path.PositionAtDistance(in.number(4));
        break;
      case 6:
        askSegment(in);
        break;
      case 7:
        path.GetBoundingBox();
        break;
    }
  }
  return 0;
}
