// The colour picker's window-free geometry and colour maths: honeycomb and band cells,
// the comparison halves, the HSL panels and their sliders, the roller wheel, the axis
// planes, the isometric cubes with their faces and handles, and the colour dialog's field
// conversions. Colours are COLORREF-laid-out `Rgb` values; points and rectangles are in the
// picker kind's own coordinates. A degenerate size never divides: such a kind makes no
// bitmap and takes no drag (the `usable` answers below).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/foundation/rules/ToolkitColors.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::controls {

using kv::toolkit::IntRect;
using kv::toolkit::Rgb;

using kv::toolkit::IntPoint;

constexpr Rgb kWhite = 0xFFFFFF;

// Mouse flags of the window messages that the kinds read.
enum PickerMouseFlags : unsigned { kMouseLeft = 0x01, kMouseShift = 0x04, kMouseCtrl = 0x08 };

// One cell: a hexagon of six points (left-upper, top, right-upper, right-lower, bottom,
// left-lower) or a rectangle, filled with one colour.
struct ColorCell {
  Rgb color = kWhite;
  IntRect rect;
  std::array<IntPoint, 6> points{};
  bool hexagon = true;
  void SetHexagon(int cx, int cy, int size);
  bool HitTest(int x, int y) const;
};
// Whether a point lies inside a polygon (alternate fill), edges as a region holds them.
bool pointInPolygon(const IntPoint* points, int count, int x, int y);

// The basic colours: 144 hexagons (centre, rings 1..6 of 6j cells, the grey row).
constexpr int kHoneycombCells = 144;
// Lays the cells out for a kind of W x H; with keepCells only the geometry changes.
void layoutHoneycomb(std::vector<ColorCell>& cells, int width, int height, bool keepCells);
// The mixers' bands: 256 cells for the grey mixer, 768 for the RGB and CMY mixers.
enum class MixerKind { Grey, Rgb, Cmy };
void layoutBands(std::vector<ColorCell>& cells, MixerKind kind, int width, int height, bool keepCells);
// The comparison's two halves: the current colour above the old one.
void layoutComparison(std::vector<ColorCell>& cells, Rgb current, Rgb old, int width, int height);
// The cells drawn selected for a colour, in the order they are drawn.
std::vector<int> selectedCells(const std::vector<ColorCell>& cells, MixerKind kind, bool isMixer, Rgb color);
// The first cell (in cell order) under a point, -1 for none.
int cellAt(const std::vector<ColorCell>& cells, int x, int y);
// The colour a drag over cell `index` picks: the cell's colour, or for a mixer band the
// colour with that band's component replaced.
Rgb pickFromCell(const std::vector<ColorCell>& cells, int index, bool isMixer, MixerKind kind, Rgb color);

// The HSL panel family's layout from the kind's size.
struct PanelLayout {
  int panelWidth = 10, panelHeight = 10, sliderWidth = 10, sliderHeight = 20;
  int margin = 4;
  int storedWidth = 1, storedHeight = 1;  // the kind's width and height afterwards
  bool usable() const { return panelWidth > 0 && panelHeight > 0 && sliderWidth > 0 && sliderHeight > 0; }
  IntPoint panelOrigin() const { return {margin, margin}; }
  IntPoint sliderOrigin() const { return {margin, panelHeight + 2 * margin}; }
};
PanelLayout layoutPanel(int width, int height);

// What a press in a panel family kind drags: 4 slider, 5 panel (wheel), 0 nothing.
constexpr int kDragSlider = 4, kDragPanel = 5;
int panelDragMode(const PanelLayout& l, int y);
// Panel points relative to the panel, clamped; Ctrl keeps x at the mark, Shift keeps y.
IntPoint panelPoint(const PanelLayout& l, int x, int y, unsigned flags, IntPoint mark);
int sliderPoint(const PanelLayout& l, int x);

struct Hsl {
  double hue = 0, saturation = 0, luminance = 1;
};
Hsl hslOf(Rgb color);

// Mode 1, the HSL mixer panel.
Rgb mixerPanelPixel(const PanelLayout& l, int x, int y);
Rgb mixerSliderPixel(const PanelLayout& l, int x, const Hsl& hsl);
IntPoint mixerMark(const PanelLayout& l, const Hsl& hsl);  // inside the panel
// Mode 2, the basic hue: the panel at the current hue, the slider of pure hues.
Rgb basicHuePanelPixel(const PanelLayout& l, int x, int y, double hue);
Rgb basicHueSliderPixel(const PanelLayout& l, int x);
IntPoint basicHueMark(const PanelLayout& l, const Hsl& hsl);  // relative to the panel origin

// Mode 3, the roller's wheel.
struct RollerGeometry {
  int centreX = 0, centreY = 0, radius = 1;
  bool usable = false;
};
RollerGeometry rollerGeometry(const PanelLayout& l);
// The wheel pixel at a bitmap point, none outside the wheel.
std::optional<Rgb> rollerPixel(const RollerGeometry& g, int x, int y);
bool inRollerRing(const RollerGeometry& g, int x, int y);
// The hue and saturation a point of the ring picks (point relative to the wheel bitmap).
void rollerPick(const RollerGeometry& g, int x, int y, double& hue, double& saturation);
IntPoint rollerMark(const RollerGeometry& g, const Hsl& hsl);  // relative to the wheel bitmap

// Modes 9..14, the axis planes: axis 0..5 = red, green, blue, cyan, magenta, yellow.
Rgb planeColorAt(int axis, Rgb color, int x, int y, const PanelLayout& l);
Rgb sliderColorAt(int axis, int x, const PanelLayout& l);
Rgb setAxisValue(int axis, Rgb color, int value);
void planeMarks(int axis, Rgb color, const PanelLayout& l, IntPoint& plane, int& sliderX);

// Modes 4 and 7, the isometric cubes.
struct CubeGeometry {
  IntRect rect;
  IntPoint top, lowerLeft, lowerRight, centre, upperLeft, upperRight, bottom;
  bool usable() const { return rect.height() >= 2 && rect.width() >= 2; }
};
CubeGeometry cubeGeometry(int width, int height);
// The cube bitmap (rect-sized, row-major, white background). cmy inverts the components.
std::vector<Rgb> cubeBitmap(const CubeGeometry& g, bool cmy);
struct CubeHandles {
  IntPoint first, second, third, firstSecond, firstThird, secondThird, all;
};
// The components of a colour in the cube's order (R, G, B or C, M, Y).
std::array<int, 3> cubeComponents(Rgb color, bool cmy);
Rgb cubeColor(const std::array<int, 3>& components, bool cmy);
CubeHandles cubeHandles(const CubeGeometry& g, Rgb color, bool cmy);
// Which handle (1..3) a press hits, 0 for none.
int cubeHandleAt(const CubeHandles& h, int x, int y);
// The colour a handle drag gives, the colour unchanged when the component stays.
Rgb cubeDrag(const CubeGeometry& g, int mode, Rgb color, bool cmy, int x, int y);
// A press on a face: the bitmap colour there (Ctrl keeps the face's own byte), none on
// white, outside the faces or at 8 bits per pixel or fewer.
std::optional<Rgb> cubeFacePick(const CubeGeometry& g, const std::vector<Rgb>& bitmap, Rgb color, bool cmy,
                                int x, int y, unsigned flags, int bitsPerPixel);

// The colour dialog's fields.
struct FieldValue {
  int64_t value = 0;
  bool inRange = false;  // 0..255; a number that does not fit 32 bits is out of range
};
FieldValue parseColorField(const wchar_t* text);
std::array<int, 3> rgbFields(Rgb color);
std::array<int, 3> cmyFields(Rgb color);
std::array<int, 3> hslFields(Rgb color);
Rgb colorFromRgbFields(int red, int green, int blue);
Rgb colorFromCmyFields(int cyan, int magenta, int yellow);
Rgb colorFromHslFields(int hue, int saturation, int luminance);

// The mode names of modes 0..14 in English, each beginning with a blank; empty otherwise.
const wchar_t* colorModeEnglishName(int mode);
constexpr int kColorModeNameFirstId = 30343;

}  // namespace kv::controls
