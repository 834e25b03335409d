/*
 * Computes the cells, panel pixels, marks and picked colours of a colour picker from sizes and
 * points, without drawing. Cell views go from a layout function through cellAt to pickFromCell.
 * Panel and slider views come in pairs, one function from position to colour and one from colour
 * to position, and both must change together. The cyan, magenta and yellow variants invert the
 * colour, work on it as red, green and blue, and invert the result back.
 */
#include "toolkit/controls/rules/ColorPickerRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>

namespace kv::controls {

using namespace kv::toolkit;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The right and bottom edges are outside, so two rectangles that share an edge never both contain
// a point.
bool inRect(const IntRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Index 0 is red, 1 green, 2 blue. Values outside 0 to 255 are clamped, so 300 is stored as 255.
Rgb withComponent(Rgb color, int index, int value) {
  int c[3] = {redOf(color), greenOf(color), blueOf(color)};
  c[index] = std::clamp(value, 0, 255);
  return makeRgb(c[0], c[1], c[2]);
}

// HSLtoRGB takes the luminance before the saturation, while Hsl holds them the other way round.
Rgb fromHsl(const Hsl& h) { return HSLtoRGB(h.hue, h.luminance, h.saturation); }

}  // namespace

// Builds a hexagon with its tips at the top and bottom. Size 14 around (0, 0) gives sides at x =
// -7 and 7 that run from y = -4 to 5, and tips at y = -7 and 8.
void ColorCell::SetHexagon(int cx, int cy, int size) {
  const int half = size / 2;
  const float k = float(size) * 0.57735026f * 0.5f;
  const int up = roundAway(double(cy) - double(k)), down = roundAway(double(cy) + double(k)) + 1;
  points = {{{cx - half, up},
             {cx, cy - half},
             {cx + half, up},
             {cx + half, down},
             {cx, cy + half + 1},
             {cx - half, down}}};
  hexagon = true;
}

bool pointInPolygon(const IntPoint* points, int count, int x, int y) {
  // The pixel's centre against the outline, alternate fill.
  const double px = x + 0.5, py = y + 0.5;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested as well.
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const double xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
    // An edge counts only when its ends lie on different sides of the centre's height. That also
    // rules out level edges, for which the division would be by zero. Each crossing to the right
    // of the point flips the answer, and an odd number means inside.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

bool ColorCell::HitTest(int x, int y) const {
  return hexagon ? pointInPolygon(points.data(), 6, x, y) : inRect(rect, x, y);
}

// Fills indexes 0 to 143: the white centre, 126 cells in six rings, a large white cell, fifteen
// greys and a large black cell. With keepCells only the shapes are renewed, so a resize leaves the
// colours alone.
void layoutHoneycomb(std::vector<ColorCell>& cells, int width, int height, bool keepCells) {
  // Decided before the resize, after which the size would always match. Cells from another layout
  // get new colours.
  keepCells = keepCells && cells.size() == size_t(kHoneycombCells);
  cells.resize(kHoneycombCells);
  width = std::max(1, width), height = std::max(1, height);
  // The narrower direction sets the cell size. For 200 by 250 it is min(14, 17) = 14, and the
  // thirteen cells across the middle take 182 pixels.
  const int c = std::min(width / 16 + 2, (height - 10) / 16 + 2), d = 2 * c;
  const int x0 = width / 2, y0 = (height - d - 10) / 2;
  auto place = [&](int index, int x, int y, int size, Rgb color) {
    ColorCell& cell = cells[size_t(index)];
    cell.SetHexagon(x, y, size);
    if (!keepCells) cell.color = color;
  };
  place(0, x0, y0, c, kWhite);
  static constexpr double dx[6] = {-0.5, -1.0, -0.5, 0.5, 1.0, 0.5};
  static constexpr double dy[6] = {0.8660254, 0, -0.8660254, -0.8660254, 0, 0.8660254};
  int index = 1;
  // Ring j starts j cells to the right of the centre and walks six sides of j steps, which makes
  // 6j cells. Rings 1 to 6 hold 6 + 12 + ... + 36 = 126.
  for (int j = 1; j <= 6; ++j) {
    int x = x0 + j * c, y = y0;
    for (int m = 0; m < 6; ++m) {
      for (int step = 0; step < j; ++step) {
        // The hue is the cell's angle around the centre in whole degrees. The second argument
        // falls from about 0.96 in ring 1 to 0.24 in ring 6.
        const double hue = std::trunc(std::atan2(double(y - y0), double(x - x0)) * 180 / kPi);
        place(index++, x, y, c, HSLtoRGBDegrees(hue, (7 - j) / 7.0 + 0.1, 1));
        x += int(std::trunc(dx[m] * c));
        y += int(std::trunc(dy[m] * c));
      }
    }
  }
  const int yr = height - c - 5, g = int(std::trunc(c / 2.3));
  int x = (width - c / 2 - 15 * c / 2 - 3 * c) / 2;
  place(index++, x, yr, d, kWhite);
  x += d;
  for (int k = 1; k <= 15; ++k) {
    // Runs from 240 down to 30. Pure white and black are the large cells at the two ends.
    const int grey = 255 - 15 * k;
    // Neighbours are half a cell apart and alternate between a higher and a lower row, so that the
    // hexagons interlock.
    place(index++, x, k % 2 ? yr - g : yr + g, c, makeRgb(grey, grey, grey));
    x += c / 2;
  }
  x += 3 * c / 2 - 1;
  place(index++, x, yr, d, 0);
}

// Lays out bands of 256 cells, where a cell's index is column * 256 + value; selectedCells and
// pickFromCell rely on that numbering. Grey has a single band, placed in the middle column.
void layoutBands(std::vector<ColorCell>& cells, MixerKind kind, int width, int height, bool keepCells) {
  const int count = kind == MixerKind::Grey ? 256 : 768;
  keepCells = keepCells && cells.size() == size_t(count);
  cells.resize(size_t(count));
  // For a width of 300 the bands are 80 wide with gaps of 20, at x = 10, 110 and 210.
  const int f = width / 3 - 20;
  const int middle = width / 2 - f / 2;
  // The minimum of 2 keeps the cells from having no height in a low window.
  const int bandHeight = std::max(2, (height - 20) / 256);
  for (int i = 0; i < count; ++i) {
    const int column = kind == MixerKind::Grey ? 1 : i / 256, v = i % 256;
    const int left = middle + (column - 1) * (f + 20);
    // Multiplying before dividing spreads the rounding over the whole band instead of adding it up
    // at the bottom.
    const int top = v * (height - 20) / 256 + 10;
    ColorCell& cell = cells[size_t(i)];
    cell.rect = {left, top, left + f, top + bandHeight};
    if (keepCells) continue;
    cell.hexagon = false;
    Rgb color = kind == MixerKind::Grey ? makeRgb(v, v, v) : withComponent(0, column, v);
    // Inverting turns the red, green and blue bands into cyan, magenta and yellow: value 255 in
    // column 0 is pure cyan.
    if (kind == MixerKind::Cmy) color = InvertColor(color);
    cell.color = color;
  }
}

// Both halves get the same height, so an odd height leaves its last row uncovered: 51 gives rows 0
// to 24 and 25 to 49.
void layoutComparison(std::vector<ColorCell>& cells, Rgb current, Rgb old, int width, int height) {
  cells.resize(2);
  const int half = height / 2;
  cells[0].rect = {0, 0, width, half};
  cells[1].rect = {0, half, width, 2 * half};
  cells[0].color = current;
  cells[1].color = old;
  cells[0].hexagon = cells[1].hexagon = false;
}

// Finds the cells to mark for a colour. The result is empty when a plain layout does not contain
// the colour or when the grey mixer is given a colour that is not grey.
std::vector<int> selectedCells(const std::vector<ColorCell>& cells, MixerKind kind, bool isMixer, Rgb color) {
  std::vector<int> out;
  if (!isMixer) {
    // Up to two cells can match, since white occurs twice in the honeycomb, at the centre and in
    // the bottom row.
    for (size_t i = 0; i < cells.size() && out.size() < 2; ++i)
      if (cells[i].color == color) out.push_back(int(i));
    return out;
  }
  if (kind == MixerKind::Grey) {
    if (redOf(color) == greenOf(color) && greenOf(color) == blueOf(color) &&
        size_t(redOf(color)) < cells.size())
      out.push_back(redOf(color));
    return out;
  }
  const Rgb c = kind == MixerKind::Cmy ? InvertColor(color) : color;
  // One cell per band: the colour (10, 20, 30) gives 10, 276 and 542.
  if (cells.size() >= 768) out = {redOf(c), 256 + greenOf(c), 512 + blueOf(c)};
  return out;
}

// Where cells overlap, the lowest index wins. The -1 for no cell can go straight into
// pickFromCell, which then returns the colour unchanged.
int cellAt(const std::vector<ColorCell>& cells, int x, int y) {
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].HitTest(x, y)) return int(i);
  return -1;
}

Rgb pickFromCell(const std::vector<ColorCell>& cells, int index, bool isMixer, MixerKind kind, Rgb color) {
  if (index < 0 || size_t(index) >= cells.size()) return color;
  if (!isMixer || kind == MixerKind::Grey) return cells[size_t(index)].color;
  // A band cell changes only its own component. Index 300 is column 1, value 44, so green becomes
  // 44 and the rest stays.
  const int column = index / 256, v = index % 256;
  if (kind == MixerKind::Rgb) return withComponent(color, column, v);
  return InvertColor(withComponent(InvertColor(color), column, v));
}

// From top to bottom: margin, panel, margin, a slider 20 high, margin. In a small window the
// panel's size can be zero or negative, while the stored sizes are at least 1.
PanelLayout layoutPanel(int width, int height) {
  PanelLayout l;
  l.panelWidth = l.sliderWidth = width - 2 * l.margin;
  l.panelHeight = height - 3 * l.margin - 20;
  l.sliderHeight = 20;
  l.storedWidth = std::max(1, l.panelWidth);
  l.storedHeight = std::max(1, height - 3 * l.margin);
  return l;
}

int panelDragMode(const PanelLayout& l, int y) {
  // The margin between panel and slider still counts as the panel.
  return y - 2 * l.margin > l.panelHeight ? kDragSlider : kDragPanel;
}

// Gives a point relative to the panel, clamped to it, so a drag may leave the panel. Ctrl keeps
// the mark's x and Shift its y, which limits the drag to one direction.
IntPoint panelPoint(const PanelLayout& l, int x, int y, unsigned flags, IntPoint mark) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  IntPoint p{std::clamp(x - l.margin, 0, std::max(0, l.panelWidth)),
             std::clamp(y - l.margin, 0, std::max(0, l.panelHeight))};
  if (flags & kMouseCtrl) p.x = mark.x;
  if (flags & kMouseShift) p.y = mark.y;
  return p;
}

int sliderPoint(const PanelLayout& l, int x) {
  return std::clamp(x - l.margin, 0, std::max(0, l.sliderWidth));
}

Hsl hslOf(Rgb color) {
  Hsl h;
  RGBtoHSL(color, h.hue, h.saturation, h.luminance);
  return h;
}

// Hue runs from left to right and saturation from bottom to top, at luminance 0.5. The panel must
// not be empty, since its sizes are divisors.
Rgb mixerPanelPixel(const PanelLayout& l, int x, int y) {
  return HSLtoRGB(double(x) / l.panelWidth, 0.5, double(l.panelHeight - y - 1) / l.panelHeight);
}

Rgb mixerSliderPixel(const PanelLayout& l, int x, const Hsl& hsl) {
  return HSLtoRGB(hsl.hue, double(x) / l.sliderWidth, hsl.saturation);
}

// The inverse of mixerPanelPixel: with a height of 100, saturation 0.5 gives y = 49, and the pixel
// at y = 49 has saturation 0.5 again.
IntPoint mixerMark(const PanelLayout& l, const Hsl& hsl) {
  return {int(l.panelWidth * hsl.hue), l.panelHeight - int(l.panelHeight * hsl.saturation) - 1};
}

// With the hue fixed, luminance runs from bottom to top and saturation from left to right;
// basicHueMark uses the same axes.
Rgb basicHuePanelPixel(const PanelLayout& l, int x, int y, double hue) {
  return HSLtoRGB(hue, double(l.panelHeight - y - 1) / l.panelHeight, double(x) / l.panelWidth);
}

Rgb basicHueSliderPixel(const PanelLayout& l, int x) { return HSLtoRGB(double(x) / l.sliderWidth, 0.5, 1); }

IntPoint basicHueMark(const PanelLayout& l, const Hsl& hsl) {
  return {int(l.panelWidth * hsl.saturation), l.panelHeight - int(l.panelHeight * hsl.luminance)};
}

RollerGeometry rollerGeometry(const PanelLayout& l) {
  RollerGeometry g;
  g.centreX = l.panelWidth / 2;
  g.centreY = l.panelHeight / 2;
  g.radius = (std::min(l.panelWidth, l.panelHeight) - l.margin) / 2;
  g.usable = l.usable() && g.radius >= 1;
  // A radius of 1 keeps the divisions by its square valid even when the roller cannot be used.
  if (!g.usable) g.radius = 1;
  return g;
}

// The saturation grows with the square of the distance: halfway to the rim it is 0.25. Points
// outside the disc have no colour. The products are 64 bits wide so that they cannot overflow.
std::optional<Rgb> rollerPixel(const RollerGeometry& g, int x, int y) {
  const int64_t dx = g.centreX - x, dy = g.centreY - y, d2 = dx * dx + dy * dy,
                r2 = int64_t(g.radius) * g.radius;
  if (d2 > r2) return std::nullopt;
  return HSLtoRGB(std::atan2(double(dy), double(dx)) / (2 * kPi), 0.5, double(d2) / double(r2));
}

// Accepts points up to 18 pixels outside the disc, where rollerPick answers full saturation.
bool inRollerRing(const RollerGeometry& g, int x, int y) {
  const int64_t dx = g.centreX - x, dy = g.centreY - y, outer = g.radius + 18;
  return g.usable && dx * dx + dy * dy <= outer * outer;
}

void rollerPick(const RollerGeometry& g, int x, int y, double& hue, double& saturation) {
  const int64_t dx = g.centreX - x, dy = g.centreY - y, d2 = dx * dx + dy * dy;
  hue = std::atan2(double(dy), double(dx)) / (2 * kPi);
  // atan2 gives negative angles for half of the circle; adding 1 brings the hue into 0 to 1.
  if (hue < 0) hue += 1;
  const double r2 = double(g.radius) * g.radius;
  saturation = int64_t(std::sqrt(double(d2))) > g.radius ? 1.0 : double(d2) / r2;
}

IntPoint rollerMark(const RollerGeometry& g, const Hsl& hsl) {
  // The root undoes the square in rollerPixel, so saturation 0.25 puts the mark at half the
  // radius.
  const double reach = std::sqrt(std::max(0.0, hsl.saturation)) * g.radius;
  return {g.centreX - int(std::cos(2 * kPi * hsl.hue) * reach),
          g.centreY - int(std::sin(2 * kPi * hsl.hue) * reach)};
}

// Keeps the axis's own component and takes the other two from x and y. With axis 1 and a panel 200
// wide, x = 100 gives red 127, y gives blue, and green stays. Axes 3 to 5 do the same on the
// inverted colour.
Rgb planeColorAt(int axis, Rgb color, int x, int y, const PanelLayout& l) {
  if (l.panelWidth <= 0 || l.panelHeight <= 0) return color;
  const int a = std::min(int(int64_t(x) * 255 / l.panelWidth), 255);
  const int b = std::min(int(int64_t(y) * 255 / l.panelHeight), 255);
  const bool cmy = axis >= 3;
  const Rgb base = cmy ? InvertColor(color) : color;
  int c[3];
  switch (axis % 3) {
    case 0:
      c[0] = redOf(base), c[1] = a, c[2] = b;
      break;
    case 1:
      c[0] = a, c[1] = greenOf(base), c[2] = b;
      break;
    default:
      c[0] = a, c[1] = b, c[2] = blueOf(base);
      break;
  }
  const Rgb out = makeRgb(c[0], c[1], c[2]);
  return cmy ? InvertColor(out) : out;
}

// Shows the axis's component alone, the others being 0; for axes 3 to 5 the result is inverted, so
// the slider starts at white.
Rgb sliderColorAt(int axis, int x, const PanelLayout& l) {
  if (l.sliderWidth <= 0) return 0;
  const int v = std::min(int(int64_t(x) * 255 / l.sliderWidth), 255);
  const Rgb c = withComponent(0, axis % 3, v);
  return axis >= 3 ? InvertColor(c) : c;
}

Rgb setAxisValue(int axis, Rgb color, int value) {
  if (axis < 3) return withComponent(color, axis, value);
  // Setting cyan to 255, for example, sets red to 0 and leaves green and blue as they were.
  return InvertColor(withComponent(InvertColor(color), axis % 3, value));
}

void planeMarks(int axis, Rgb color, const PanelLayout& l, IntPoint& plane, int& sliderX) {
  const Rgb c = axis >= 3 ? InvertColor(color) : color;
  const int comp[3] = {redOf(c), greenOf(c), blueOf(c)};
  // The lower remaining component goes with x and the higher with y, as in planeColorAt: green and
  // blue for axis 0, red and blue for axis 1, red and green for axis 2.
  const int own = axis % 3, first = own == 0 ? 1 : 0, second = own == 2 ? 1 : 2;
  // These marks include the margin, unlike those of mixerMark and basicHueMark, which are relative
  // to the panel.
  plane = {l.margin + int(comp[first] / 255.0 * l.panelWidth),
           l.margin + int(comp[second] / 255.0 * l.panelHeight)};
  sliderX = l.margin + int(comp[own] / 255.0 * l.sliderWidth);
}

// Fits a centred square inside a border of 5 and derives the cube's hexagon from it. For 210 by
// 310 the square runs from (5, 55) to (205, 255), the centre is (105, 155) and the left corners
// are at y = 105 and 205.
CubeGeometry cubeGeometry(int width, int height) {
  CubeGeometry g;
  IntRect r{5, 5, width - 5, height - 5};
  const int w = r.width(), h = r.height();
  if (w > h) {
    r.left += (w - h) / 2;
    r.right -= (w - h) / 2;
  } else if (h > w) {
    r.top += (h - w) / 2;
    r.bottom -= (h - w) / 2;
  }
  if (r.width() % 4 != 0) r.right -= 3;
  if (r.height() % 4 != 0) r.bottom -= 3;
  g.rect = r;
  const int hh = r.height();
  g.centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  g.top = {g.centre.x, r.top};
  g.lowerLeft = {r.left, r.bottom - hh / 4};
  g.lowerRight = {r.right, r.bottom - hh / 4};
  g.upperLeft = {r.left, r.top + hh / 4};
  g.upperRight = {r.right, r.top + hh / 4};
  g.bottom = {g.centre.x, r.bottom};
  return g;
}

std::array<int, 3> cubeComponents(Rgb color, bool cmy) {
  const Rgb c = cmy ? InvertColor(color) : color;
  return {redOf(c), greenOf(c), blueOf(c)};
}

Rgb cubeColor(const std::array<int, 3>& k, bool cmy) {
  const Rgb c = makeRgb(k[0], k[1], k[2]);
  return cmy ? InvertColor(c) : c;
}

// Paints the three visible faces, each with one component at 0. Everything around them stays
// white, which cubeFacePick takes as no colour.
std::vector<Rgb> cubeBitmap(const CubeGeometry& g, bool cmy) {
  if (!g.usable()) return {};
  const int w = g.rect.width(), h = g.rect.height(), n = h / 2, m = w / 2;
  std::vector<Rgb> bits(size_t(w) * size_t(h), kWhite);
  auto put = [&](int x, int y, int first, int second, int third) {
    // The loops include both ends, so the outermost points can fall just outside the bitmap and
    // are dropped here.
    if (x >= 0 && x < w && y >= 0 && y < h)
      bits[size_t(y) * size_t(w) + size_t(x)] = cubeColor({first, second, third}, cmy);
  };
  for (int i = 0; i <= n; ++i)
    for (int v = 0; v <= n; ++v) put(m - 1 - v, v / 2 + n - i, i * 255 / n, v * 255 / n, 0);
  for (int i = 0; i <= n; ++i)
    for (int t = 0; t <= n; ++t) put(m + t, t / 2 + n - i, i * 255 / n, 0, t * 255 / n);
  for (int t = 0; t <= n; ++t)
    for (int v = 0; v <= n; ++v) {
      // Halving v and t separately leaves holes: no pair reaches pixel (m, n + 1), because t = v =
      // 1 lands in row n and t = v = 2 in row n + 2. The second put, one pixel to the left, fills
      // them.
      const int x = m + t - v, y = n + v / 2 + t / 2;
      put(x, y, 0, v * 255 / n, t * 255 / n);
      put(x - 1, y, 0, v * 255 / n, t * 255 / n);
    }
  return bits;
}

// Places a handle on each of the three edges from the centre, as far out as its component is
// large, and adds the offsets up for the combined corners. With half = 100 and a second component
// of 255, that handle is 100 left and 50 below the centre, on the lower left corner.
CubeHandles cubeHandles(const CubeGeometry& g, Rgb color, bool cmy) {
  CubeHandles h;
  if (g.rect.width() <= 0 || g.rect.height() <= 0) return h;
  const auto k = cubeComponents(color, cmy);
  const int cx = g.centre.x, cy = g.centre.y, half = g.rect.height() / 2;
  const int d = k[0] * half / 255, e = half * k[1], f = half * k[2];
  h.first = {cx, cy - d};
  h.second = {cx - e / 255, cy + e / 510};
  h.third = {cx + f / 255, cy + f / 510};
  h.firstSecond = {h.second.x, h.second.y - d};
  h.firstThird = {h.third.x, h.third.y - d};
  h.secondThird = {h.second.x + f / 255, h.second.y + f / 510};
  h.all = {h.secondThird.x, h.secondThird.y - d};
  return h;
}

// The answer is the mode that cubeDrag expects. When handles overlap, as they do at the centre
// when all components are 0, the first one wins.
int cubeHandleAt(const CubeHandles& h, int x, int y) {
  const IntPoint* handles[3] = {&h.first, &h.second, &h.third};
  for (int i = 0; i < 3; ++i)
    if (inRect({handles[i]->x - 4, handles[i]->y - 4, handles[i]->x + 4, handles[i]->y + 4}, x, y))
      return i + 1;
  return 0;
}

// Each handle follows one coordinate only: mode 1 the height, modes 2 and 3 the horizontal
// distance from the centre. If the left edge is 100 away, a pointer 40 to the left gives 40 * 255
// / 100 = 102. The test before each division keeps the divisor positive.
Rgb cubeDrag(const CubeGeometry& g, int mode, Rgb color, bool cmy, int x, int y) {
  if (!g.usable()) return color;
  const int cx = g.centre.x, cy = g.centre.y;
  auto k = cubeComponents(color, cmy);
  int index, value;
  switch (mode) {
    case 1:
      if (cy <= g.rect.top) return color;
      index = 0, value = (cy - std::clamp(y, g.rect.top, cy)) * 255 / (cy - g.rect.top);
      break;
    case 2:
      if (cx <= g.rect.left) return color;
      index = 1, value = (cx - std::clamp(x, g.rect.left, cx)) * 255 / (cx - g.rect.left);
      break;
    case 3:
      if (g.rect.right <= cx) return color;
      index = 2, value = (std::clamp(x, cx, g.rect.right) - cx) * 255 / (g.rect.right - cx);
      break;
    default:
      return color;
  }
  if (k[size_t(index)] == value) return color;
  k[size_t(index)] = value;
  return cubeColor(k, cmy);
}

// Picks the colour under the pointer from the bitmap, which must come from the same geometry; a
// different size gives no result.
std::optional<Rgb> cubeFacePick(const CubeGeometry& g, const std::vector<Rgb>& bitmap, Rgb color, bool cmy,
                                int x, int y, unsigned flags, int bitsPerPixel) {
  if (bitsPerPixel <= 8 || !g.usable()) return std::nullopt;
  const IntPoint faces[3][4] = {{g.lowerLeft, g.upperLeft, g.top, g.centre},
                                {g.lowerRight, g.upperRight, g.top, g.centre},
                                {g.lowerLeft, g.bottom, g.lowerRight, g.centre}};
  static constexpr int kKept[3] = {2, 1, 0};  // the component a face does not show
  for (int f = 0; f < 3; ++f) {
    if (!pointInPolygon(faces[f], 4, x, y)) continue;
    const int bx = x - g.rect.left, by = y - g.rect.top;
    const int w = g.rect.width(), h = g.rect.height();
    if (bx < 0 || by < 0 || bx >= w || by >= h || bitmap.size() != size_t(w) * size_t(h)) return std::nullopt;
    const Rgb picked = bitmap[size_t(by) * size_t(w) + size_t(bx)];
    if (picked == kWhite) return std::nullopt;
    if (!(flags & kMouseCtrl)) return picked;
    auto k = cubeComponents(picked, cmy);
    // With Ctrl the component that the face lacks is kept from the current colour; without it that
    // component becomes 0.
    k[size_t(kKept[f])] = cubeComponents(color, cmy)[size_t(kKept[f])];
    return cubeColor(k, cmy);
  }
  return std::nullopt;
}

// Reads leading blanks, one sign and digits, and stops at the first other character: 12x gives 12.
// Null and empty text give 0 and count as in range.
FieldValue parseColorField(const wchar_t* text) {
  FieldValue out;
  if (!text) return {0, true};
  while (*text && std::iswspace(wint_t(*text))) ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
  int64_t v = 0;
  bool overflow = false;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    v = v * 10 + (*text - L'0');
    if (v > int64_t(INT32_MAX) + 1) {
      overflow = true;
      // Holding the value at this limit keeps the 64-bit sum from overflowing, however many digits
      // follow.
      v = int64_t(INT32_MAX) + 1;
    }
  }
  if (negative) v = -v;
  overflow = overflow || v > INT32_MAX || v < INT32_MIN;
  out.value = v;
  out.inRange = !overflow && v >= 0 && v <= 255;
  return out;
}

std::array<int, 3> rgbFields(Rgb color) { return {redOf(color), greenOf(color), blueOf(color)}; }

std::array<int, 3> cmyFields(Rgb color) { return rgbFields(InvertColor(color)); }

std::array<int, 3> hslFields(Rgb color) {
  const Hsl h = hslOf(color);
  // Rounds to the nearest step, so 0.5 gives 128; the cap keeps the result at 255 or below.
  auto field = [](double v) { return std::min(int(std::trunc(v * 255 + 0.5)), 255); };
  return {field(h.hue), field(h.saturation), field(h.luminance)};
}

// Keeps only the low byte of each field, so 256 becomes 0 and is not clamped. The range has to be
// checked beforehand, as parseColorField does.
Rgb colorFromRgbFields(int red, int green, int blue) {
  return Rgb(red & 0xFF) | (Rgb(green & 0xFF) << 8) | (Rgb(blue & 0xFF) << 16);
}

Rgb colorFromCmyFields(int cyan, int magenta, int yellow) {
  return InvertColor(colorFromRgbFields(cyan, magenta, yellow));
}

Rgb colorFromHslFields(int hue, int saturation, int luminance) {
  // Half a step is added, so 0 becomes about 0.002; the cap brings 255 back to 1.
  auto unit = [](int v) { return std::min((v + 0.5) / 255, 1.0); };
  return fromHsl({unit(hue), unit(saturation), unit(luminance)});
}

const wchar_t* colorModeEnglishName(int mode) {
  // The position is the mode number, so a name inserted in the middle would renumber those after
  // it. The last six follow the axis order 0 to 5.
  static const wchar_t* const kNames[15] = {
      L" basic colors",
      L" hue, saturation and luminance - mixer",
      L" hue, saturation and luminance - basic hue",
      L" hue, saturation and luminance - roller",
      L" red, green and blue - cube",
      L" red, green and blue - mixer",
      L" gray scale mixer",
      L" cyan, magenta and yellow - cube",
      L" cyan, magenta and yellow - mixer",
      L" red axis",
      L" green axis",
      L" blue axis",
      L" cyan axis",
      L" magenta axis",
      L" yellow axis",
  };
  return mode >= 0 && mode < 15 ? kNames[mode] : L"";
}

}  // namespace kv::controls
