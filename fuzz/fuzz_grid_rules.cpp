// The grids' scroll rules over hostile totals, sizes, positions, wheel deltas and pop-up
// rectangles, as derived windows and the system may hand them in: nothing may overflow, divide
// by zero or make an unbounded number of dots.
#include <climits>
#include <cstdint>
#include <vector>

#include "FuzzByteReader.h"
#include "toolkit/grid/rules/ContentExpandGeometry.h"
#include "toolkit/grid/rules/GridBaseRules.h"
#include "toolkit/grid/rules/ScrollRules.h"

using namespace kv::toolkit;

namespace {

// Four bytes as any int, INT_MIN and INT_MAX included.
int AnyInt(FuzzByteReader& in) {
  // Each byte is widened to uint32_t before it is shifted, because a byte promoted to plain int
  // would overflow the sign bit when shifted left by 24.
  const uint32_t v = uint32_t(in.byte()) | (uint32_t(in.byte()) << 8) | (uint32_t(in.byte()) << 16) |
                     (uint32_t(in.byte()) << 24);
  // Values above INT_MAX become negative here, so 0xFFFFFFFF gives -1 and 0x80000000 gives
  // INT_MIN.
  return int32_t(v);
}

}  // namespace

// Only two results are checked by a trap, the dot count and the split size. The other calls
// discard theirs and are run for their arithmetic, where a signed overflow shows up reliably only
// in a sanitizer build.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  // Braced initialisers are evaluated left to right, so the order of the members fixes which input
  // bytes they take. Reordering the reads changes what saved inputs mean.
  const IntSize client{AnyInt(in), AnyInt(in)}, thickness{AnyInt(in), AnyInt(in)},
      total{AnyInt(in), AnyInt(in)};
  const IntPoint pos{AnyInt(in), AnyInt(in)};
  const int hMode = in.byte() & 3, vMode = in.byte() & 3;
  // One byte supplies the switches for the whole run, and its bits are reused: bit 0 also sets
  // gridAxis.uniform and key.hasRanges further down, so those choices vary together.
  const uint8_t flags = in.byte();
  (void)CalcScrollBarState(client, thickness, total, pos, flags & 1);
  (void)CalcItemScrollBarState(client, thickness, total, pos, flags & 1, hMode, vMode, flags & 2, flags & 4);
  (void)WheelScrollAmount(AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in));

  ScrollCodeAxis axis;
  axis.oldPos = AnyInt(in);
  axis.lineBack = AnyInt(in), axis.lineForward = AnyInt(in);
  axis.pageBack = AnyInt(in), axis.pageForward = AnyInt(in);
  axis.thumbTrack = flags & 8;
  axis.thumbPos = AnyInt(in);
  // Gives -1 to 3, one value below the range of hMode and vMode; a byte of 7 leaves 2 and so gives
  // 1.
  axis.mode = int(in.byte() % 5) - 1;
  const ScrollStep step = ScrollCodeStep(in.byte(), axis);
  (void)ClampScrollPos(step.pos, AnyInt(in));

  ScrollBarDockInput dock;
  dock.remaining = {AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)};
  dock.side = ScrollBarAlignment(in.byte() % 6, uint32_t(AnyInt(in)));
  dock.horzBarHeight = AnyInt(in), dock.vertBarWidth = AnyInt(in);
  dock.yield = PeerCornerYield(in.byte() % 5, in.byte() % 5, flags & 16, flags & 32);
  dock.arrowWidth = AnyInt(in), dock.arrowHeight = AnyInt(in);
  dock.placing = flags & 64;
  // The explicit bool is needed because list initialisation rejects narrowing a non-constant int.
  dock.start = {true, bool(flags & 128), {AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)}};
  dock.end = {true, false, {AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)}};
  (void)DockScrollBar(dock);

  const IntSize perPage = ItemsPerPage({AnyInt(in), AnyInt(in)}, {AnyInt(in), AnyInt(in)});
  (void)VisibleItemRange(total, perPage, pos, hMode, vMode);
  (void)ItemAxisBarRecord(hMode, AnyInt(in), AnyInt(in), flags & 1, AnyInt(in), AnyInt(in), AnyInt(in),
                          flags & 2, flags & 4);

  const IntRect rect{AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)};
  const ContentExpandShapes shapes = BuildContentExpandShapes(rect, uint32_t(AnyInt(in)));
  // The rectangle's sides can be billions long, so the dot count must be capped by
  // kMaxDottedLength and not by the size. Were that 1000, the limit would be 4 * (125 + 1) = 504.
  if (shapes.dots.size() > 4 * (kMaxDottedLength / 8 + 1)) __builtin_trap();

  // The grid base window's rules over counts, extents, positions and ranges as callers and
  // providers may hand them in: bounded walks, no wrapped sums, no unbounded splits.
  GridAxis gridAxis;
  // The remainder keeps its sign, so counts run from -199999 to 199999: negative ones still get
  // through, while a walk over the items stays short.
  gridAxis.count = AnyInt(in) % 200000;
  gridAxis.mode = in.byte() & 3;
  gridAxis.defaultExtent = AnyInt(in);
  gridAxis.uniform = flags & 1;
  // Read even when the callback is not installed, so that bit 1 of the flags does not shift the
  // bytes used afterwards.
  const int ext = AnyInt(in);
  // Gives neighbouring items different extents, negative ones included: with ext 5, items 0, 1 and
  // 2 get 5, 4 and 7.
  if (flags & 2) gridAxis.extent = [ext](int i) { return ext ^ i; };
  (void)GridItemsExtent(gridAxis, AnyInt(in));
  (void)GridScrollTotal(gridAxis);
  (void)CalcGridAreas(rect, AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in));
  (void)GridPixelVisibleRange(gridAxis, AnyInt(in), AnyInt(in), AnyInt(in));
  (void)GridItemsPerPage(gridAxis, AnyInt(in), AnyInt(in), AnyInt(in));
  (void)GridEnsureVisibleDistance(gridAxis, AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in));
  std::vector<IntRect> ranges;
  // Up to seven ranges, which may be inverted, overlapping or outside the grid.
  for (int n = in.byte() % 8; n > 0; --n) ranges.push_back({AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)});
  IntPoint focus{AnyInt(in), AnyInt(in)};
  const int count = AnyInt(in);
  (void)GridRemoveItems(count, gridAxis.mode, AnyInt(in), AnyInt(in), flags & 4, focus, ranges);
  (void)GridInsertItems(count, gridAxis.mode, AnyInt(in), AnyInt(in), flags & 4, focus.x, ranges);
  (void)IsGridCellSelected(ranges, flags & 8, AnyInt(in), AnyInt(in));
  (void)FindGridSelectedCell(ranges, flags & 8, flags & 16, flags & 32, AnyInt(in), AnyInt(in),
                             AnyInt(in) % 5000, AnyInt(in) % 5000);
  // The limit of 4096 is enforced only when the split reports success; after a false return the
  // size is not looked at.
  if (SplitGridRanges(ranges, flags & 64, flags & 128, 4096) && ranges.size() > 4096) __builtin_trap();
  GridKeyInput key;
  key.key = in.byte();
  key.modifiers = in.byte() & 3;
  key.repeat = AnyInt(in);
  key.style = uint32_t(AnyInt(in));
  key.columnCount = AnyInt(in), key.rowCount = AnyInt(in);
  key.horzMode = in.byte() & 3, key.vertMode = in.byte() & 3;
  key.focus = {AnyInt(in), AnyInt(in)};
  // Set independently of lastRange, which is filled in either way.
  key.hasRanges = flags & 1;
  key.lastRange = {AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)};
  key.firstFullRow = AnyInt(in), key.lastFullRow = AnyInt(in);
  (void)GridKeyTarget(key);
  return 0;
}
