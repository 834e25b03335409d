// The pickers' plain rules over hostile sizes, points, dates and typed field text: the
// colour dialog's number parsing, every colour picker kind's geometry, and the date picker's
// layout, hit tests, keys and month arithmetic. Nothing may crash, divide by zero or grow
// without bound.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzByteReader.h"
#include "toolkit/controls/rules/ColorPickerRules.h"
#include "toolkit/controls/rules/DatePickerRules.h"

using namespace kv::controls;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  // Field text: the rest after a length byte, as wide characters.
  std::wstring text;
  // Up to 39 characters, one input byte each, so codes stay within 0 to 255. Zero is possible
  // among them, which ends the text early for a parser that stops at NUL.
  const int length = in.byte() % 40;
  for (int i = 0; i < length; ++i) text.push_back(wchar_t(in.byte()));
  (void)parseColorField(text.c_str());

  // Sizes run from -100 to 1099 and points from -200 to 1199, so empty and negative areas occur
  // and points fall outside on every side.
  const int w = in.below(1200) - 100, h = in.below(1200) - 100;
  const int x = in.below(1400) - 200, y = in.below(1400) - 200;
  const Rgb color = kv::toolkit::makeRgb(in.byte(), in.byte(), in.byte());
  // One byte steers several checks: bits 0 and 1 are reused as switches by the cube, the month
  // grid and the key state.
  const unsigned flags = in.byte();
  std::vector<ColorCell> cells;
  // The 600 limit bounds the work and the cell list; larger sizes still reach the panel and cube
  // geometry below.
  if (w > 0 && h > 0 && w <= 600 && h <= 600) {
    layoutHoneycomb(cells, w, h, false);
    (void)cellAt(cells, x, y);
    for (MixerKind kind : {MixerKind::Grey, MixerKind::Rgb, MixerKind::Cmy}) {
      layoutBands(cells, kind, w, h, false);
      (void)pickFromCell(cells, cellAt(cells, x, y), true, kind, color);
      (void)selectedCells(cells, kind, true, color);
    }
  }
  // Unlike the cells, the panel is laid out from unchecked sizes, so usable() has to be asked
  // before any point is mapped into it.
  const PanelLayout panel = layoutPanel(w, h);
  if (panel.usable()) {
    const IntPoint p = panelPoint(panel, x, y, flags, {x, y});
    (void)mixerPanelPixel(panel, p.x, p.y);
    (void)basicHuePanelPixel(panel, p.x, p.y, 0.5);
    for (int axis = 0; axis < 6; ++axis) {
      (void)planeColorAt(axis, color, p.x, p.y, panel);
      (void)sliderColorAt(axis, sliderPoint(panel, x), panel);
    }
  }
  const RollerGeometry roller = rollerGeometry(panel);
  if (roller.usable && inRollerRing(roller, x, y)) {
    // Neither variable has a starting value; rollerMark relies on rollerPick having set both.
    double hue, saturation;
    rollerPick(roller, x, y, hue, saturation);
    (void)rollerMark(roller, {hue, saturation, 0.5});
  }
  const CubeGeometry cube = cubeGeometry(w, h);
  // Dragging runs before usable() is asked, so cubeDrag must cope with a cube that has no usable
  // size.
  for (int mode = 0; mode <= 4; ++mode) (void)cubeDrag(cube, mode, color, flags & 1, x, y);
  if (cube.usable() && w <= 600 && h <= 600) {
    const std::vector<Rgb> bits = cubeBitmap(cube, flags & 2);
    (void)cubeFacePick(cube, bits, color, flags & 2, x, y, flags, 32);
    (void)cubeHandleAt(cubeHandles(cube, color, flags & 2), x, y);
  }

  // The date picker: hostile measures, client sizes and dimensions.
  DatePickerMeasures m;
  m.letterWidth = in.below(300), m.letterHeight = in.below(300);
  m.numberWidth = in.below(300), m.numberHeight = in.below(300);
  m.nameWidth = in.below(2000), m.nameHeight = in.below(300);
  const DatePickerMetrics metrics = computeDatePickerMetrics(m);
  const uint32_t style = uint32_t(in.byte()) | (uint32_t(in.byte()) << 8) | (uint32_t(in.byte() & 3) << 16);
  // The two ranges are independent, so lo can exceed hi, as with 5 against 0.
  const Dimension lo{in.below(6), in.below(6)}, hi{in.below(8), in.below(8)};
  const DatePickerLayout layout = layoutDatePicker(metrics, style, w * 4, h * 4, lo, hi);
  if (layout.months.size() <= 64) (void)hitTestDatePicker(metrics, layout, w * 4, h * 4, x * 4, y * 4);
  // Months 0 and 13 lie just outside the calendar, and years run from -1000 to 10999.
  const int year = in.below(12000) - 1000, month = in.below(14);
  // The signed 16-bit cast makes shifts go both ways: 65535 becomes -1 and so -1000 months.
  const YearMonth shifted =
      shiftMonths({year, month}, int64_t(int16_t(in.below(65536))) * 1000, in.below(100));
  if (validYmd(shifted.year, shifted.month, 1))
    (void)buildMonthGrid(shifted.year, shifted.month, in.below(9) - 1, style, flags & 1, flags & 2);
  DateKeyInput key;
  key.key = DateKey(in.below(8));
  key.shift = flags & 1, key.ctrl = flags & 2, key.alt = flags & 4, key.inPopup = flags & 8;
  key.style = style;
  // Bits 4 and 5 set the ends separately, so either may be absent and end may precede begin. Days
  // run from -1000000 to 3194240.
  if (flags & 16) key.begin = DayNumber(int32_t(in.below(65536)) * 64 - 1000000);
  if (flags & 32) key.end = DayNumber(int32_t(in.below(65536)) * 64 - 1000000);
  // A fixed day instead of the clock keeps a given input's result repeatable.
  key.today = dayNumberOf(2026, 1, 1);
  (void)applyDateKey(key);
  (void)monthListScrollInterval(x * 1000);
  return 0;
}
