// Hit-testing a page's box annotations under the pointer (natively): 500 annotations in client
// pixels, a quarter each rectangles and redactions (the band test), ellipses, turned drag-source
// stamps and sticky notes, all tested at every one of 2,000 pointer positions, as the
// annotation layer does on a mouse move. Beside it, in the same rounds, the plainest test
// there is: whether the point lies in each annotation's box grown by the handles' reach. Prints
// the median time of a pointer move (all 500) and of one hit test, for both, and their ratio.
//
//   bench_annotation_hit [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "annotations/BoxAnnotRules.h"
#include "bench/BenchTiming.h"

using namespace kv::annot;

namespace {

struct Annot {
  int kind;  // 0 band, 1 ellipse, 2 turned stamp, 3 sticky note
  PixelRect box, inner;
  int half, hotspot, angle;
  bool filled;
};

std::vector<Annot> page() {
  std::vector<Annot> annots;
  // A grid of 25 x 20 annotations of 40 x 30 pixels with 4-pixel gaps over a 1100 x 680 page.
  for (int i = 0; i < 500; ++i) {
    const int x = 10 + (i % 25) * 44, y = 10 + (i / 25) * 34;
    Annot a = {i % 4, {x, y, x + 40, y + 30}, {x + 1, y + 1, x + 39, y + 29}, i % 3, -1, 0, i % 2 == 0};
    if (a.kind == 2) {
      a.angle = 15 + i % 90;
      a.hotspot = i % 5 == 0 ? 0x1E64 : -1;
    }
    if (a.kind == 3) a.inner = StickyIconRect({x, y}, 32, 32, 96);
    annots.push_back(a);
  }
  return annots;
}

int hit(const Annot& a, PixelPoint p) {
  switch (a.kind) {
    case 0:
      return BandHitTest(a.box, a.inner, a.half, p, a.filled);
    case 1:
      return EllipseHitTest(a.box, a.inner, a.half, p);
    case 2:
      return BandHitTest(a.box, a.inner, a.half, TurnBackAboutPivot(a.box, a.hotspot, a.angle, p), true);
    default:
      return StickyHitTest(a.inner, p);
  }
}

int plain(const Annot& a, PixelPoint p) {
  return Contains(Inflated(a.box, kHandleReach), p.x, p.y) ? kHitBody : kHitNothing;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
  const std::vector<Annot> annots = page();
  std::vector<PixelPoint> moves;
  for (int i = 0; i < 2000; ++i) moves.push_back({(i * 37) % 1120, (i * 53) % 700});
  std::vector<double> ours, theirs;
  long long hits = 0, plainHits = 0;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (const PixelPoint& p : moves)
      for (const Annot& a : annots) hits += hit(a, p) != kHitNothing;
    ours.push_back(Ms(t0) / (double)moves.size());
    t0 = std::chrono::steady_clock::now();
    for (const PixelPoint& p : moves)
      for (const Annot& a : annots) plainHits += plain(a, p) != kHitNothing;
    theirs.push_back(Ms(t0) / (double)moves.size());
  }
  const double move = Median(ours), plainMove = Median(theirs);
  printf("annotations %zu, pointer moves %zu, rounds %d (hits %lld, plain %lld)\n", annots.size(),
         moves.size(), rounds, hits, plainHits);
  printf("hit tests: %.4f ms a pointer move, %.1f ns a call\n", move, move * 1e6 / (double)annots.size());
  printf("plain box test: %.4f ms a pointer move, %.1f ns a call\n", plainMove,
         plainMove * 1e6 / (double)annots.size());
  printf("ratio %.2f; target: under 0.2 ms a pointer move: %s\n", plainMove > 0 ? move / plainMove : 0.0,
         move < 0.2 ? "met" : "NOT met");
  return move < 0.2 ? 0 : 1;
}
