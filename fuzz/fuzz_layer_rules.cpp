// The page tools' rules over arbitrary input: the key of any page text is a part of it and is
// found again unchanged, the lookup without labels never fails, and the zoom, square and capture
// arithmetic over any numbers stay in range (a capture area that is valid lies in the client),
// and so does the annotation trackers' arithmetic; the creation tools' text bounds keep a place
// inside them, the caret's walk over any book ends within its steps, and any colour packs into
// three bytes.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <string>

#include "book/layout/PageLabelMap.h"
#include "fuzz/FuzzByteReader.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/rules/ToolRules.h"

namespace {

int AnyInt(FuzzByteReader& in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | in.byte();
  return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  const int zoom = AnyInt(in);
  const int clientWidth = in.below(4000) - 10;
  const int clientHeight = in.below(4000) - 10;
  const kv::layers::Point a = {AnyInt(in), AnyInt(in)};
  const kv::layers::Point b = {AnyInt(in), AnyInt(in)};
  const kv::layers::Band band = kv::layers::NormalizeBand(a, b);
  if (band.left > band.right || band.top > band.bottom) std::abort();
  const kv::layers::ZoomRequest request = kv::layers::ZoomToBand(zoom, clientWidth, clientHeight, band);
  if (request.valid && request.zoom < 0) std::abort();
  if (kv::layers::ZoomInStep(zoom) < 0 || kv::layers::ZoomOutStep(zoom) < 0) std::abort();
  kv::layers::SquareBandEnd(a, b);
  const kv::layers::CaptureArea area = kv::layers::CaptureAreaOfBand(a, b, clientWidth, clientHeight);
  if (area.valid && (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
                     area.x + area.width > clientWidth || area.y + area.height > clientHeight))
    std::abort();

  // The annotation trackers' arithmetic over any corners and mice: no overflow, a snapped end
  // on one of the eight directions, a clamp that keeps every value finite.
  const int handle = in.below(10) - 1;
  kv::layers::ScaleRect(band, handle, a, in.byte() & 1, in.byte() & 1);
  kv::layers::HandleAnchor(band, handle);
  // Within int a diagonal end lies as far along both axes.
  const kv::layers::Point snapped = kv::layers::SnapLineEnd(a, b);
  const long long sdx = (long long)snapped.x - a.x, sdy = (long long)snapped.y - a.y;
  const bool cut =
      snapped.x == INT_MAX || snapped.x == INT_MIN || snapped.y == INT_MAX || snapped.y == INT_MIN;
  if (!cut && sdx != 0 && sdy != 0 && sdx != sdy && sdx != -sdy) std::abort();
  kv::layers::TrackedCorner(a, b, in.below(65), in.below(65));
  kv::layers::MoveDrag drag;
  drag.press = a;
  drag.Step(b);
  double box[4];
  for (double& v : box) v = (double)AnyInt(in) / (1 + in.below(1000));
  const kv::layers::PageOffset offset =
      kv::layers::ClampMoveOffset(box, AnyInt(in), AnyInt(in), {(double)AnyInt(in), (double)AnyInt(in)});
  if (offset.dx != offset.dx || offset.dy != offset.dy) std::abort();

  // The creation tools' rules.
  kv::layers::TextBounds bounds;
  bounds.lower = {AnyInt(in), AnyInt(in), AnyInt(in)};
  bounds.upper = {AnyInt(in), AnyInt(in), AnyInt(in)};
  kv::layers::TextPlace place = {AnyInt(in), AnyInt(in), AnyInt(in)};
  kv::layers::ClampTextPage(place.page, bounds);
  const kv::layers::TextClamp clamp = kv::layers::ClampTextPlace(&place, bounds);
  if (bounds.upper.word >= 0 &&
      kv::layers::TextPlaceBefore(bounds.upper.word, bounds.upper.character, place.word, place.character))
    std::abort();
  if (clamp == kv::layers::TextClamp::kNone && bounds.lower.word >= 0 &&
      kv::layers::TextPlaceBefore(place.word, place.character, bounds.lower.word, bounds.lower.character))
    std::abort();
  if (kv::layers::TypewriterBoxPixels(box[0]) < 0) std::abort();
  kv::layers::TextBoxBandTooSmall(band);
  if (kv::layers::PackPdfColor(box[0], box[1], box[2]) & ~0xFFFFFF) std::abort();
  // A book of up to 64 pages, some without text, that turns to any page or sticks at one.
  const int pageCount = in.below(64);
  const uint64_t withText = (uint64_t)AnyInt(in) << 32 | (uint32_t)AnyInt(in);
  const int stuck = in.below(66) - 1;
  int turns = 0;
  const kv::layers::CaretWalk walk = kv::layers::WalkCaretOffPage(
      (in.byte() & 1) ? -1 : kv::layers::kOffPageEnd, in.below(66) - 1, pageCount,
      [&](int target) { return ++turns, target == stuck ? target - 1 : target; },
      [&](int page, bool) { return (withText >> (page & 63)) & 1 ? 1 : kv::layers::kOffPageEnd; });
  if (turns > pageCount) std::abort();
  (void)walk;

  std::wstring text;
  while (in.more()) text += static_cast<wchar_t>(in.byte() | (in.byte() << 8));
  const std::wstring key = kv::layers::PageLabelKey(text);
  if (key.size() > text.size() || text.find(key) == std::wstring::npos) std::abort();
  if (!key.empty() && kv::layers::PageLabelKey(key) != key && key.find(L'(') == std::wstring::npos &&
      key.find(L'/') == std::wstring::npos)
    std::abort();
  PageLabelMap numbers(nullptr, 100);
  if (kv::layers::PageOfText(&numbers, text) < -2147483647) std::abort();
  return 0;
}
