/*
 * Computes what the reader's bars, sliders, page icons and course boxes show and where, as plain
 * values without touching a window. The client width picks a width class, and this with the course
 * kind selects picture names and button rectangles. The slider functions share one SliderGeometry
 * and convert between a position and the pixel of the thumb's centre in both directions, so a
 * change to one conversion needs the same change in the other. The course table functions work
 * with indexes into the full unit and section lists, hidden entries counted.
 */
#include "reader/rules/ReaderBarRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "reader/rules/PageWindowRules.h"

namespace kv::reader {

namespace {

// A floating-point figure as an int: truncated toward zero, NaN as fallback, kept in range.
int TruncToInt(double value, int fallback) {
  // NaN fails both range tests below, and converting it or a figure beyond int's range is
  // undefined, so these cases must leave before the cast.
  if (std::isnan(value)) return fallback;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

SkinRect ButtonRect(int left, int top, int width, int height) {
  // One pixel is taken off at the top and at the bottom: top 8 and height 58 give 9 to 65.
  return SkinRect{left, top + 1, left + width, top + height - 1};
}

bool KnownCourseKind(int kind) { return kind >= 0 && kind <= 12; }

}  // namespace

BarWidthClass BarWidthClassOf(int clientWidth) {
  return clientWidth > 1215 ? BarWidthClass::kWide : BarWidthClass::kSmall;
}

// ---- The top bar

BarPictures TopMenuPictures(BarWidthClass widthClass, int courseKind, bool onePage, bool unlocked) {
  if (!KnownCourseKind(courseKind) || widthClass == BarWidthClass::kNone) return {};
  const std::wstring small = widthClass == BarWidthClass::kSmall ? L"small_" : L"";
  const std::wstring lock = unlocked ? L"unlock" : L"lock";
  const std::wstring base = L"Main\\btn_mainmenu_";
  // These two kinds have no separate two-page pictures, so onePage has no effect on them.
  if (courseKind == 11 || courseKind == 12) {
    const std::wstring kind = courseKind == 11 ? L"2_" : L"3_";
    return {base + small + L"normal_" + kind + lock + L".bmp",
            base + small + L"over_" + kind + lock + L".bmp"};
  }
  // Two pages unlocked, or any other state that isn't one page: the two-page pictures.
  const std::wstring layout = onePage ? L"" : L"2page_";
  // The layout part stands before the size part: two pages, small and locked give
  // "Main\btn_mainmenu_2page_small_normal_lock.bmp".
  return {base + layout + small + L"normal_" + lock + L".bmp",
          base + layout + small + L"over_" + lock + L".bmp"};
}

std::vector<BarButton> TopMenuButtons(BarWidthClass widthClass, int courseKind) {
  if (!KnownCourseKind(courseKind) || widthClass == BarWidthClass::kNone) return {};
  // The order in a row is the order on the bar, and the place in it is also the index handed to
  // the button. Inserting an id shifts the indexes and rectangles of those behind it.
  static const int kRow0to10[] = {900, 901, 902, 903, 39910, 905, 906, 907, 908, 32840, 910, 911};
  static const int kRow11[] = {900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 912, 913, 911};
  static const int kRow12[] = {900, 914, 903, 39910, 905, 906, 907, 908, 32840, 910, 913, 911};
  const int* row = kRow0to10;
  size_t count = std::size(kRow0to10);
  if (courseKind == 11) {
    row = kRow11;
    count = std::size(kRow11);
  } else if (courseKind == 12) {
    row = kRow12;
    count = std::size(kRow12);
  }
  // The left edge of the first button, the step from one to the next, the button's width and
  // height, the gap before the closing square and the square's side.
  struct Measures {
    int e, s, w, h, g, q;
  };
  const bool wide = widthClass == BarWidthClass::kWide;
  const Measures m = courseKind == 11
                         ? (wide ? Measures{22, 90, 84, 58, 0, 26} : Measures{6, 61, 60, 52, 0, 20})
                         : (wide ? Measures{21, 98, 84, 58, 2, 26} : Measures{44, 63, 62, 52, 18, 20});
  std::vector<BarButton> buttons;
  buttons.reserve(count + 1);
  for (size_t k = 0; k < count; ++k)
    buttons.push_back({row[k], ButtonRect(m.e + int(k) * m.s, 8, m.w, m.h), int(k)});
  // The square follows the last button's right edge. For kind 0 in the wide class that is 21 + 11
  // * 98 + 84 + 2 = 1185, and the square ends at 1211, inside the narrowest wide client of 1216.
  const int squareLeft = m.e + int(count - 1) * m.s + m.w + m.g;
  buttons.push_back({920, ButtonRect(squareLeft, 15, m.q, m.q), int(count)});
  return buttons;
}

int PageEditSelectionEnd(std::wstring_view text) {
  // The last bracket wins over a slash: "12(3/40)" gives 2, and so does "12/40". With neither, or
  // with the mark found at the very start, the whole text is selected.
  size_t at = text.rfind(L'(');
  if (at == std::wstring_view::npos) at = text.find(L'/');
  if (at == std::wstring_view::npos || at == 0) return int(text.size());
  return int(at);
}

// ---- The bottom bar

BottomBarPictures BottomPictures(BarWidthClass widthClass, bool unlocked) {
  // kNone gets the small pictures here, while BottomButtons gives no buttons for it.
  const bool small = widthClass != BarWidthClass::kWide;
  const std::wstring s = small ? L"_small" : L"";
  const std::wstring lock = unlocked ? L"_unlock" : L"_lock";
  BottomBarPictures p;
  p.background = L"Main\\btn_progress" + s + L"_normal" + lock + L".bmp";
  p.hover = L"Main\\btn_progress" + s + L"_over" + lock + L".bmp";
  p.pageTrack = L"Main\\bar_progress" + s + L"_off.bmp";
  p.pageTrackActive = L"Main\\bar_progress" + s + L"_on.bmp";
  p.pageThumb = L"Main\\btn_progress" + s + L".bmp";
  p.zoomTrack = L"Main\\bar_viewer_zoom" + s + L".bmp";
  p.zoomThumb = L"Main\\btn_viewer_zoom" + s + L".bmp";
  return p;
}

std::vector<BarButton> BottomButtons(BarWidthClass widthClass) {
  // Left, top, width and height for each width class, relative to the bar's picture. ButtonRect
  // then trims the height by two. The -1 stands where the other bars pass a running index.
  struct Row {
    int id;
    int wide[4];
    int small[4];
  };
  static const Row kRows[] = {
      {1201, {16, 11, 32, 32}, {12, 9, 25, 25}},     {1202, {152, 11, 32, 32}, {122, 9, 25, 25}},
      {1099, {636, 11, 48, 26}, {346, 7, 36, 20}},   {32801, {692, 11, 32, 32}, {390, 9, 25, 25}},
      {591, {752, 11, 116, 26}, {438, 7, 74, 20}},   {23341, {875, 11, 32, 32}, {521, 9, 25, 25}},
      {1203, {919, 16, 24, 24}, {554, 10, 22, 22}},  {1204, {1024, 16, 24, 24}, {640, 10, 22, 22}},
      {6237, {1054, 11, 60, 26}, {664, 7, 36, 20}},  {32851, {1106, 11, 32, 32}, {705, 9, 25, 25}},
      {1207, {1143, 16, 24, 24}, {736, 10, 22, 22}},
  };
  if (widthClass == BarWidthClass::kNone) return {};
  std::vector<BarButton> buttons;
  for (const Row& r : kRows) {
    const int* v = widthClass == BarWidthClass::kWide ? r.wide : r.small;
    buttons.push_back({r.id, ButtonRect(v[0], v[1], v[2], v[3]), -1});
  }
  return buttons;
}

BarPictures ClipHandlePictures(int courseKind, int alignment) {
  const std::wstring kind = courseKind == 1    ? L"cc_"
                            : courseKind == 11 ? L"en_"
                            : courseKind == 12 ? L"en2_"
                                               : L"";
  // The alignment changes the first picture only; the second is shared by both sides.
  const std::wstring left = alignment == 7 ? L"_l" : L"";
  return {L"Main\\btn_tool_popup_" + kind + L"handle" + left + L".png",
          L"Main\\btn_tool_popup_" + kind + L"pre.bmp"};
}

std::vector<BarButton> ClipHandleButtons(int courseKind, int backgroundWidth, int alignment) {
  // The id 39910 stands twice in each list, so the id alone doesn't tell these two buttons apart;
  // their index does.
  std::vector<int> ids;
  if (courseKind == 1)
    ids = {921, 39910, 39910, 917, 919, 915};
  else if (courseKind == 11)
    ids = {39910, 39910, 917, 912, 913, 915};
  else if (courseKind == 12)
    ids = {39910, 39910, 917, 913, 915};
  else
    ids = {39910, 39910, 917};
  std::vector<BarButton> buttons;
  for (size_t k = 0; k < ids.size(); ++k)
    buttons.push_back({ids[k], ButtonRect(16 + int(k) * 78, 40, 68, 52), int(k)});
  // Button 916 is 111 pixels wide and centred, unless the alignment is 7: a background of 500
  // gives 194. Its rectangle is built directly and so keeps its full height of 29.
  const int x = alignment == 7 ? 0 : (std::max(backgroundWidth, 0) - 111) / 2;
  buttons.push_back({916, SkinRect{x, 0, x + 111, 29}, int(ids.size())});
  return buttons;
}

int BottomBarMargin(int clientWidth, int backgroundWidth) {
  // The margin is negative when the picture is wider than the client area, which shifts the
  // sliders left by the same amount.
  return int((static_cast<long long>(clientWidth) - backgroundWidth) / 2);
}

SliderPlace PageSliderPlaceOnBuild(BarWidthClass widthClass, int margin) {
  return widthClass == BarWidthClass::kWide ? SliderPlace{margin + 204, 17, 300, 25}
                                            : SliderPlace{margin + 162, 11, 150, 21};
}

SliderPlace ZoomSliderPlace(BarWidthClass widthClass, int margin) {
  // The slider fits between the buttons 1203 and 1204 of BottomButtons: wide from 946 to 1022
  // between 943 and 1024, small from 577 to 637 between 576 and 640. Moving either button means
  // moving this too.
  return widthClass == BarWidthClass::kWide ? SliderPlace{margin + 946, 16, 76, 25}
                                            : SliderPlace{margin + 577, 13, 60, 21};
}

SliderPlace PageSliderPlaceOnResize(int clientWidth, int margin, int leftOffset) {
  // The limit repeats that of BarWidthClassOf (above 1215) and must change with it. The tracks are
  // longer than those at the build, 400 and 160 against 300 and 150.
  return clientWidth >= 1216 ? SliderPlace{margin + leftOffset, 17, 400, 25}
                             : SliderPlace{margin + leftOffset, 11, 160, 21};
}

int PageLabelDisplayOffset(std::wstring_view label, int page) {
  // A label that reads as 5 on page 8 gives -3. The subtraction runs in 64 bits, and the result is
  // brought back into int's range.
  const long long offset = static_cast<long long>(ReadBase10Prefix(label)) - page;
  return int(std::clamp<long long>(offset, INT_MIN, INT_MAX));
}

std::wstring CutPageEditText(std::wstring_view text) {
  return std::wstring(text.substr(0, std::min(text.size(), kPageEditTextLimit)));
}

// ---- The bitmap slider

void SetSliderMargins(SliderGeometry& g) {
  g.leftMargin = 2;
  g.rightMargin = 2;
  g.topMargin = 3;
  g.bottomMargin = 0;
}

int ClampSliderPosition(int position, int minimum, int maximum) {
  // The minimum is applied last and so wins when the maximum lies below it; std::clamp would be
  // undefined for such a range.
  return std::max(std::min(position, maximum), minimum);
}

int SliderPixelOfPosition(const SliderGeometry& g, int position) {
  const bool vertical = g.vertical;
  const int size = vertical ? g.channelHeight : g.channelWidth;
  const int low = vertical ? g.topMargin : g.leftMargin;
  const int high = vertical ? g.bottomMargin : g.rightMargin;
  const int thumb = vertical ? g.thumbHeight : g.thumbWidth;
  double p = position;
  // The scaled track gives its first half to the positions up to 100 and its second half to the
  // rest. With a maximum of 1000, position 50 counts as 50 * 5 = 250, and 550 as 445 + 305.6,
  // truncated to 750.
  if (g.scaled && !vertical && g.maximum > 100) {
    const long long max = g.maximum;
    if (position <= 100)
      p = double(static_cast<long long>(position) * (max / 200));
    else
      p = std::trunc(double(max - max * max / 2 / (max - 100)) +
                     double(position) * double(max) / 2.0 / double(max - 100));
  }
  const double span = double(g.maximum) - double(g.minimum);
  // The way the thumb can travel: a channel of 300 with margins of 2 and a thumb of 20 leaves 276.
  const double free = double(size) - high - thumb - low;
  // An empty range would divide by zero; the thumb then rests at the low end.
  double along = span == 0 ? 0.0 : (p - g.minimum) / span * free;
  // A scaled figure of a range that starts below 0 may leave the track: it stays on it.
  along = free > 0 ? std::clamp(along, 0.0, free) : 0.0;
  // Half the thumb is added because the result is its centre: 12 at the minimum of the channel
  // above, 288 at the maximum.
  return TruncToInt(along + low + thumb / 2, low + thumb / 2);
}

int SliderPositionOfPixel(const SliderGeometry& g, int pixel) {
  const bool vertical = g.vertical;
  const int size = vertical ? g.channelHeight : g.channelWidth;
  const int low = vertical ? g.topMargin : g.leftMargin;
  const int high = vertical ? g.bottomMargin : g.rightMargin;
  const int thumb = vertical ? g.thumbHeight : g.thumbWidth;
  const double freeTrack = double(size) - high - low - thumb;
  const long long span = static_cast<long long>(g.maximum) - g.minimum;
  // Without room to travel or without a range there is nothing to divide by, and each pixel means
  // the minimum.
  if (freeTrack <= 0 || span == 0) return g.minimum;
  // The pixel's share of the travel, in units of the range. It isn't limited to the track: a pixel
  // before its start gives a position below the minimum, which ClampSliderPosition can bring back.
  const double f = (double(pixel) - thumb / 2 - low) / freeTrack * double(span);
  const long long min = g.minimum;
  if (!g.scaled || vertical || g.maximum <= 100) return TruncToInt(double(min) + f, g.minimum);
  const long long half = span / 2;
  // A range of 1, such as 100 to 101, halves to zero and would divide by it further down.
  if (half == 0) return g.minimum;
  if (f <= double(half))
    return TruncToInt(double(min) + double(100 - min) * 2.0 * f / double(span), g.minimum);
  const long long h = static_cast<long long>(g.maximum) - 100;
  // The second half runs from 100 to the maximum. For 0 to 1000, f = 750 gives 750 * 900 / 500 -
  // 800 = 550, the reverse of SliderPixelOfPosition; f = 250 took the branch above and gave 50.
  const double value = double(min) + f * double(h) / double(half) - double((min + half) * h / half - 100);
  return TruncToInt(value, g.minimum);
}

int SliderDragLow(const SliderGeometry& g) {
  // This and SliderDragHigh limit the thumb's centre, not its edge: 12 and 288 for a channel of
  // 300, a thumb of 20 and margins of 2.
  return g.vertical ? g.topMargin + g.thumbHeight / 2 : g.leftMargin + g.thumbWidth / 2;
}

int SliderDragHigh(const SliderGeometry& g) {
  return g.vertical ? g.channelHeight - g.bottomMargin - g.thumbHeight / 2
                    : g.channelWidth - g.rightMargin - g.thumbWidth / 2;
}

int SliderThumbStart(const SliderGeometry& g, int position) {
  const int pixel = SliderPixelOfPosition(g, position);
  const int half = g.vertical ? g.thumbHeight / 2 : g.thumbWidth / 2;
  // The test keeps the subtraction from running below INT_MIN.
  return pixel > INT_MIN + half ? pixel - half : INT_MIN;
}

SliderTipText SliderTipTexts(int position, int maximum, int displayOffset,
                             const std::vector<std::wstring>& labels) {
  const long long shown = static_cast<long long>(displayOffset) + position;
  const long long last = static_cast<long long>(maximum) + displayOffset;
  std::wstring label;
  // The label is looked up by the shown number, offset included, not by the slider position.
  // Position 4 with offset 1 reads labels[5]; outside the list the label stays empty.
  if (shown >= 0 && shown < static_cast<long long>(labels.size())) label = labels[size_t(shown)];
  return {std::to_wstring(shown) + L" / ", std::to_wstring(last) + L"  " + label};
}

std::optional<int> SliderKeyPosition(unsigned key, int position, int minimum, int maximum, int pageSize) {
  long long next;
  switch (key) {
    case 0x21:
      next = static_cast<long long>(position) - pageSize;
      break;  // VK_PRIOR
    case 0x22:
      next = static_cast<long long>(position) + pageSize;
      break;  // VK_NEXT
    case 0x23:
      next = maximum;
      break;  // VK_END
    case 0x24:
      next = minimum;
      break;    // VK_HOME
    case 0x27:  // VK_RIGHT
    case 0x28:
      next = static_cast<long long>(position) + 1;
      break;    // VK_DOWN
    case 0x25:  // VK_LEFT
    case 0x26:
      next = static_cast<long long>(position) - 1;
      break;  // VK_UP
    default:
      // No value means the key doesn't move the slider, as opposed to a move that ends where it
      // began.
      return std::nullopt;
  }
  // The sums are made in 64 bits, so a large page size can't wrap round; this step makes the cast
  // below exact.
  next = std::clamp<long long>(next, INT_MIN, INT_MAX);
  return ClampSliderPosition(int(next), minimum, maximum);
}

// ---- The page-icon window

std::optional<IconSize> PageIconSize(int imageWidth, int imageHeight, int zoomPercent) {
  if (zoomPercent <= 0) return std::nullopt;
  constexpr double kMaxSide = 32767;
  const auto side = [&](int size) {
    // The icon is a quarter of the zoomed picture: 800 pixels at 150 percent give 300. Negative
    // sizes count as 0.
    const double value = double(std::max(size, 0)) * zoomPercent / 100.0 * 0.25;
    return TruncToInt(std::min(value, kMaxSide), 0);
  };
  return IconSize{side(imageWidth), side(imageHeight)};
}

SkinRect KeepIconInside(const SkinRect& proposed, const SkinRect& parent) {
  SkinRect r = proposed;
  const auto shift = [](SkinRect& rect, int dx, int dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
  };
  // The right edge is handled before the left and the bottom before the top, so an icon too large
  // for the parent keeps its left and top margins of 10 and runs over at the other side. The size
  // never changes.
  if (r.right > parent.right - 10) shift(r, parent.right - 10 - r.right, 0);
  if (r.left < parent.left + 10) shift(r, parent.left + 10 - r.left, 0);
  if (r.bottom > parent.bottom - 10) shift(r, 0, parent.bottom - 10 - r.bottom);
  if (r.top < parent.top + 10) shift(r, 0, parent.top + 10 - r.top);
  return r;
}

std::optional<IconRecordPlace> PageIconRecordPlace(const IconPlaceInput& in) {
  if (in.zoomPercent <= 0) return std::nullopt;
  double left = double(in.clientLeft) + in.originX - in.scrollX;
  if (in.twoPages) left += in.pageWidth / 2;
  // Heights count from the middle of the page, so a point above it gets a negative y. The division
  // by the zoom makes the place independent of it: 50 pixels at 200 percent are 25.
  const double top = in.pageHeight / 2 + double(in.clientTop) + in.originY - in.scrollY;
  return IconRecordPlace{(in.x - left) * 100.0 / in.zoomPercent, (in.y - top) * 100.0 / in.zoomPercent};
}

TipOrigin TooltipOrigin(int x, int y, int clientWidth, int clientHeight) {
  // The tip is centred over the point with its bottom edge on it: 60 x 20 at (100, 100) starts at
  // (70, 80).
  return {x - clientWidth / 2, y - clientHeight};
}

// ---- The clip reader's course table

std::vector<int> VisibleUnits(const Course& course) {
  // The entries are indexes into course.units, so row k of a box filled from this list stands for
  // unit visible[k], not for unit k.
  std::vector<int> visible;
  for (size_t i = 0; i < course.units.size(); ++i)
    if (!course.units[i].hidden) visible.push_back(int(i));
  return visible;
}

std::vector<int> VisibleSections(const CourseUnit& unit) {
  std::vector<int> visible;
  for (size_t i = 0; i < unit.sections.size(); ++i)
    if (!unit.sections[i].hidden) visible.push_back(int(i));
  return visible;
}

TocMatch FindTocEntry(const std::vector<Course>& courses, std::wstring_view text) {
  const auto contains = [&](const std::wstring& file) { return file.find(text) != std::wstring::npos; };
  for (size_t c = 0; c < courses.size(); ++c) {
    const Course& course = courses[c];
    for (size_t u = 0; u < course.units.size(); ++u) {
      const CourseUnit& unit = course.units[u];
      int section = -1;
      // The unit's own file is tried before its sections, and the first match in table order wins.
      // Section -1 means the unit itself matched.
      bool found = contains(unit.file);
      for (size_t s = 0; !found && s < unit.sections.size(); ++s)
        if (contains(unit.sections[s].file)) {
          found = true;
          section = int(s);
        }
      if (!found) continue;
      // A hidden unit can't be chosen, so the nearest visible one before it is taken: with units 1
      // and 2 hidden, a match in unit 2 gives unit 0. It is -1 when none before it is visible.
      int shown = int(u);
      while (shown >= 0 && course.units[size_t(shown)].hidden) --shown;
      if (shown != int(u)) section = -1;  // the section belongs to the hidden unit
      return {{int(c), shown, section}, true};
    }
  }
  TocMatch none;
  // Without a match the choice falls on the first course and its first visible unit.
  if (!courses.empty()) {
    none.choice.course = 0;
    const std::vector<int> visible = VisibleUnits(courses[0]);
    none.choice.unit = visible.empty() ? -1 : visible[0];
  }
  return none;
}

TocComboLayout TocComboLayoutFor(int clientWidth, int courseKind) {
  const int centre = clientWidth / 2;
  TocComboLayout layout;
  if (courseKind == 1) {
    // The boxes start 426 pixels apart in both layouts: a client width of 1280 gives 19, 445 and
    // 871 here.
    layout.left[0] = centre - 621;
    layout.left[1] = centre - 195;
    layout.left[2] = centre + 231;
    layout.thirdShown = true;
  } else {
    layout.left[0] = centre - 408;
    layout.left[1] = centre + 18;
  }
  return layout;
}

// ---- Skin values the bars read

int ClampBarSplit(int value, int pictureSize) {
  if (pictureSize <= 0) return 0;
  // A value out of range becomes the last pixel, even a negative one: for a picture of 30 both -1
  // and 30 give 29.
  if (value < 0 || value >= pictureSize) return pictureSize - 1;
  return value;
}

int ClampBarTransparency(int percent) { return std::clamp(percent, 0, 100); }

std::optional<uint32_t> ParseBarTransparentColor(const std::wstring& text) {
  int parts[3] = {};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      while (pos < text.size() && text[pos] == L' ') ++pos;
      if (pos >= text.size() || text[pos] != L',') return std::nullopt;
      ++pos;
    }
    while (pos < text.size() && text[pos] == L' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) negative = text[pos++] == L'-';
    // A sign alone is no number, so at least one digit must follow it.
    if (pos >= text.size() || text[pos] < L'0' || text[pos] > L'9') return std::nullopt;
    long long value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
      // The cap keeps a long run of digits from overflowing while it is still read to its end; the
      // result is limited to 255 afterwards anyway.
      value = std::min<long long>(value * 10 + (text[pos] - L'0'), 100000);
      ++pos;
    }
    parts[i] = int(std::clamp<long long>(negative ? -value : value, 0, 255));
  }
  // The first number goes into the lowest byte: "255, 0,128" gives 0x8000FF. Text behind the third
  // number is ignored.
  return uint32_t(parts[0]) | uint32_t(parts[1]) << 8 | uint32_t(parts[2]) << 16;
}

}  // namespace kv::reader
