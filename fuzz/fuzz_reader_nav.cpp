// The reader's ways around a book over any figures: the scroll bar's geometry, positions and thumb
// pixels both ways, tracking steps, the repeat and the wheel for any range and track; the pieces of
// its picture for any width, height and length; the quick bar's layouts, places and margins for
// any course kind and rectangles; the see-through runs of any picture and their joined rows. No overflow
// reaches an int, a position stays within the range, a piece stays inside its picture and its image, and a
// run inside the picture.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzByteReader.h"
#include "reader/rules/ReaderNavRules.h"

namespace {

int AnyInt(FuzzByteReader& in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(in.byte()) << (8 * i);
  // Mostly small figures, sometimes any.
  return (v & 0x80000000u) ? int32_t(v) : int((v & 0xFFFF) - 0x4000);
}

void CheckSlices(const std::vector<kv::reader::ScrollSlice>& slices, int pictureHeight, int length) {
  for (const kv::reader::ScrollSlice& s : slices) {
    if (s.srcY < 0 || s.srcHeight <= 0 || int64_t(s.srcY) + s.srcHeight > pictureHeight) std::abort();
    if (s.dstY < 0 || s.dstHeight < 0 || int64_t(s.dstY) + s.dstHeight > length) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  using namespace kv::reader;
  const int total = AnyInt(in), page = AnyInt(in), track = AnyInt(in);
  ScrollRangeActionFor(AnyInt(in), AnyInt(in), total, page);
  const ScrollBarGeometry g = ScrollBarGeometryFor(total, page, track);
  const int position = AnyInt(in);
  const int thumb = ScrollThumbFor(g, position);
  if (g.total > 0 && (thumb < 0 || thumb > std::max(g.travel, 0))) std::abort();
  const int back = ScrollPositionFor(g, AnyInt(in));
  if (back < 0 || back > std::max(g.maximum, 0)) std::abort();
  const auto mode = static_cast<ScrollTrackMode>(int(in.byte() % 9) - 1);
  const int tracked = ScrollTrackPosition(g, mode, thumb, AnyInt(in), AnyInt(in), AnyInt(in));
  if (tracked < 0 || tracked > std::max(g.maximum, 0)) std::abort();
  ScrollPressMode(g, thumb, AnyInt(in));
  ScrollRepeatTick(g, mode, thumb, AnyInt(in));
  ScrollRepeatAtEnd(g, mode, tracked);
  if (auto wheel = ScrollWheelPosition(g, thumb, AnyInt(in), AnyInt(in)))
    if (*wheel < 0 || *wheel > std::max(g.maximum, 0)) std::abort();

  // The picture's pieces.
  const int w = in.below(70), h = in.below(300), length = in.below(5000) - 10;
  if (ScrollPictureUsable(w, h)) {
    CheckSlices(ScrollThumbSlices(w, std::max(length, 0)), h, std::max(length, 0));
    CheckSlices(ScrollChannelSlices(w, h, std::max(length, 0), in.byte() & 1), h, std::max(length, 0));
  }

  // The quick bar.
  const int kind = in.byte() & 0x80 ? AnyInt(in) : in.below(16);
  const QuickLayoutResult layout =
      QuickLayout(kind, in.byte() & 1, in.byte() & 1, in.byte() & 1, in.byte() & 1);
  if (layout.valid) {
    for (const QuickButtonPlace& p : layout.buttons)
      if (p.visible && (p.y < 0 || p.y + p.height > layout.height)) std::abort();
  }
  const QuickRect old{AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)};
  QuickWindowRect(old, layout, in.byte() & 1, in.byte() & 1, in.byte() & 1);
  QuickClampMoving(old, {AnyInt(in), AnyInt(in), AnyInt(in), AnyInt(in)}, in.byte() & 1);
  QuickOpensDownward(AnyInt(in), AnyInt(in));
  QuickPressIsClick(int64_t(AnyInt(in)) * AnyInt(in), AnyInt(in));

  // The see-through runs of a small picture from the rest of the input.
  const int pw = in.below(40) + 1, ph = in.below(40) + 1;
  std::vector<uint32_t> pixels(size_t(pw) * size_t(ph));
  for (uint32_t& px : pixels) px = (in.byte() & 1) ? 0x00FF00u : uint32_t(in.byte()) << 16;
  const std::vector<QuickRect> runs = QuickOpaqueRuns(pixels.data(), pw, ph, AnyInt(in));
  int64_t area = 0, joinedArea = 0;
  for (const QuickRect& r : runs) {
    if (r.left < 0 || r.right > pw || r.left >= r.right || r.top < 0 || r.bottom > ph) std::abort();
    area += int64_t(r.right - r.left) * (r.bottom - r.top);
  }
  // Joined rows cover the same pixels.
  for (const QuickRect& r : QuickJoinRows(runs)) joinedArea += int64_t(r.right - r.left) * (r.bottom - r.top);
  if (area != joinedArea) std::abort();
  return 0;
}
