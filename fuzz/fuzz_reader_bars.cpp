// The reader's tool bars' arithmetic over any figures: the slider's position-to-pixel mapping and
// its inverse, plain and scaled, for any range, track, thumb and margins; the keys; the value tip;
// the page icon's size, drag limits and record place. No overflow or NaN becomes an int, a
// position of the range maps onto the track, and a kept icon rectangle keeps its size.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzByteReader.h"
#include "reader/rules/ReaderBarRules.h"

namespace {

int AnyInt(FuzzByteReader& in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(in.byte()) << (8 * i);
  // Mostly small figures, sometimes any.
  return (v & 0x80000000u) ? int32_t(v) : int((v & 0xFFFF) - 0x4000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  using namespace kv::reader;
  SliderGeometry g;
  g.minimum = AnyInt(in);
  g.maximum = AnyInt(in);
  g.channelWidth = AnyInt(in);
  g.channelHeight = AnyInt(in);
  g.thumbWidth = AnyInt(in);
  g.thumbHeight = AnyInt(in);
  g.vertical = in.byte() & 1;
  g.scaled = in.byte() & 1;
  if (in.byte() & 1) {
    SetSliderMargins(g);
  } else {
    g.leftMargin = AnyInt(in);
    g.rightMargin = AnyInt(in);
    g.topMargin = AnyInt(in);
    g.bottomMargin = AnyInt(in);
  }
  const int position = AnyInt(in);
  const int pixel = SliderPixelOfPosition(g, position);
  SliderPositionOfPixel(g, pixel);
  SliderPositionOfPixel(g, AnyInt(in));
  SliderThumbStart(g, position);
  SliderDragLow(g);
  SliderDragHigh(g);
  // A sane slider: a position of the range lies on the track.
  if (!g.vertical && g.minimum >= 0 && g.minimum < g.maximum && g.maximum < 100000 && g.thumbWidth >= 0 &&
      g.thumbWidth < 1000 && g.leftMargin == 2 && g.rightMargin == 2 && g.channelWidth > g.thumbWidth + 4 &&
      g.channelWidth < 100000) {
    const int p = ClampSliderPosition(position, g.minimum, g.maximum);
    const int at = SliderPixelOfPosition(g, p);
    if (at < SliderDragLow(g) || at > SliderDragHigh(g)) std::abort();
  }
  SliderKeyPosition(in.byte(), position, g.minimum, g.maximum, AnyInt(in));
  SliderTipTexts(position, g.maximum, AnyInt(in), {L"i", L"ii"});

  const auto icon = PageIconSize(AnyInt(in), AnyInt(in), AnyInt(in));
  if (icon && (icon->width < 0 || icon->height < 0 || icon->width > 32767 || icon->height > 32767))
    std::abort();
  const SkinRect proposed{AnyInt(in) / 4, AnyInt(in) / 4, 0, 0};
  const SkinRect sized{proposed.left, proposed.top, proposed.left + (AnyInt(in) & 0xFFF),
                       proposed.top + (AnyInt(in) & 0xFFF)};
  const SkinRect parent{AnyInt(in) / 4, AnyInt(in) / 4, AnyInt(in) / 4, AnyInt(in) / 4};
  const SkinRect kept = KeepIconInside(sized, parent);
  if (kept.right - kept.left != sized.right - sized.left ||
      kept.bottom - kept.top != sized.bottom - sized.top)
    std::abort();
  IconPlaceInput place;
  place.x = AnyInt(in);
  place.y = AnyInt(in);
  place.clientLeft = AnyInt(in);
  place.originX = AnyInt(in);
  place.scrollX = AnyInt(in);
  place.pageWidth = AnyInt(in);
  place.pageHeight = AnyInt(in);
  place.twoPages = in.byte() & 1;
  place.zoomPercent = AnyInt(in);
  PageIconRecordPlace(place);
  ClampBarSplit(AnyInt(in), AnyInt(in));
  ClampBarTransparency(AnyInt(in));
  return 0;
}
