// Tool-bar resources from a replaceable resource library and tool-bar layouts of hostile
// buttons: the resource reader checks what it reads, and wrapping, sizing, the floating width
// searches and placing end for any button sizes, styles, bar sizes and monitor widths.
#include <cstdint>
#include <vector>

#include "FuzzByteReader.h"
#include "toolkit/bars/rules/ToolBarButtonRules.h"
#include "toolkit/bars/rules/ToolBarLayout.h"
#include "toolkit/foundation/rules/ToolBarResource.h"

using namespace kv::toolkit;

namespace {

// Gives any 32-bit value, negative ones included. Each byte is widened to unsigned before its
// shift, so the top byte never shifts into a sign bit.
int FuzzInt(FuzzByteReader& in) {
  const uint32_t v = uint32_t(in.byte()) | (uint32_t(in.byte()) << 8) | (uint32_t(in.byte()) << 16) |
                     (uint32_t(in.byte()) << 24);
  return int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ToolBarResource resource;
  (void)ReadToolBarResource(data, size, resource);

  // Reading starts again at the first byte, so the same input serves as a resource above and as
  // layout choices from here on.
  FuzzByteReader in{data, size};
  ToolBarBoxes items;
  const int count = in.byte() % 48;
  for (int i = 0; i < count; ++i) {
    ToolBarBox b;
    const uint8_t kind = in.byte();
    // The three style bits are independent: a kind of 3 makes a separator that is also hidden.
    b.style = (kind & 1 ? uint32_t(kTbbsSeparator) : 0u) | (kind & 2 ? uint32_t(kTbbsHidden) : 0u) |
              (kind & 4 ? uint32_t(kTbbsCheckBox) : 0u);
    b.horz = {FuzzInt(in), FuzzInt(in)};
    b.vert = {FuzzInt(in), FuzzInt(in)};
    items.boxes.push_back(b);
  }
  if (in.byte() & 1) {
    ToolBarBox e;
    e.expand = true;
    items.boxes.push_back(e);
  }
  ToolBarLayoutBar bar;
  // One byte decides many choices down to the end of the function, each by its own bit, so a new
  // choice needs a free bit or another byte.
  const uint8_t place = in.byte();
  bar.floating = place & 1;
  // Floating, docked horizontally and docked vertically exclude each other: 0 docks horizontally,
  // 2 vertically, and 1 or 3 floats.
  bar.dockedHorizontally = !bar.floating && !(place & 2);
  bar.dockedVertically = !bar.floating && (place & 2);
  bar.style = (place & 2 ? 0x1000u : uint32_t(kTbCbrsAlignTop)) |
              (place & 4 ? uint32_t(kTbCbrsSizeDynamic) : 0) | (bar.floating ? uint32_t(kTbCbrsFloating) : 0);
  bar.standalone = place & 8;
  bar.hasDockSite = place & 16;
  bar.workAreaWidth = FuzzInt(in);
  bar.rowGap = in.byte() % 16;
  ToolBarRemembered mem;
  // The same mem goes into all three layout calls, starting from any width, and the committing
  // call comes last.
  mem.mruWidth = FuzzInt(in);
  ToolBarLayout layout(items, bar);
  (void)layout.CalcDynamicLayout(FuzzInt(in), uint32_t(in.byte()) & 0x7F, mem);
  (void)layout.CalcDynamicLayout(FuzzInt(in), kTbLmHorz | kTbLmLengthY, mem);
  (void)layout.CalcDynamicLayout(FuzzInt(in), kTbLmHorz | kTbLmCommit, mem);
  // The list goes through RecalcButtonPositions first and then into ExpandMenuEntries, so these
  // two calls must keep their order.
  std::vector<int> hidden;
  // The four numbers are unrelated, so the area may be inverted or too large for its width to fit
  // an int.
  const IntRect area{FuzzInt(in), FuzzInt(in), FuzzInt(in), FuzzInt(in)};
  layout.RecalcButtonPositions(area, {FuzzInt(in), FuzzInt(in)}, hidden);
  (void)ExpandMenuEntries(items, hidden);
  (void)layout.GetMinSize(place & 32, {FuzzInt(in), FuzzInt(in)});

  BarButtonParts parts;
  parts.commandKnown = true;
  parts.icon = {FuzzInt(in), FuzzInt(in)};
  parts.hasText = true;
  parts.text = {FuzzInt(in), FuzzInt(in)};
  parts.largeIcon = place & 64;
  parts.dropDown = place & 128;
  (void)MeasureBarButton(parts, {FuzzInt(in), FuzzInt(in)});
  return 0;
}
