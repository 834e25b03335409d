// The reader's tool bars without windows: the top bar's main-menu pictures and button rows by
// width class and course kind, the bottom bar's pictures and buttons of both width classes and of
// the clip reader's handle, the page edit's selection, the bitmap slider's position-to-pixel
// mapping and its inverse (plain and with the two-part zoom scale), the slider's value tip, the
// page-icon window's size and drag limits, and the skin values the bars read, kept in range.
// Every figure here may come from a skin, a document or a drag: no division by zero, no NaN or
// infinity turned into an int, no rectangle or table past its bounds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/rules/SkinValueParsers.h"

namespace kv::reader {

// The bars' width classes: wide when the frame's client area is wider than 1215 pixels.
enum class BarWidthClass { kNone = 0, kSmall = 1, kWide = 2 };
BarWidthClass BarWidthClassOf(int clientWidth);

// One button of a bar: its command, its rectangle (already one pixel shorter at the top and the
// bottom) and its toggle value.
struct BarButton {
  int commandId = 0;
  SkinRect rect;
  int toggle = 0;
  bool operator==(const BarButton& o) const {
    return commandId == o.commandId && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && toggle == o.toggle;
  }
};

// A bar's pictures below the resource folder: the background (normal) and the hover and pushed
// picture. Empty names: none.
struct BarPictures {
  std::wstring normal;
  std::wstring hover;
};

// ---- The top bar

// The main-menu pictures ("Main\..."), or none for a course kind outside 0 to 12.
BarPictures TopMenuPictures(BarWidthClass widthClass, int courseKind, bool onePage, bool unlocked);
// The main-menu row of the course kind followed by command 920's square; none for a course kind
// outside 0 to 12 or without a width class.
std::vector<BarButton> TopMenuButtons(BarWidthClass widthClass, int courseKind);

// Where the page edit's focus selection ends: before the last '(' or else before the first '/';
// the whole text when neither is there or the text begins with it.
int PageEditSelectionEnd(std::wstring_view text);

// ---- The bottom bar

// Reader mode 1 pictures by class and lock.
struct BottomBarPictures {
  std::wstring background, hover;
  std::wstring pageTrack, pageTrackActive, pageThumb;
  std::wstring zoomTrack, zoomThumb;
};
BottomBarPictures BottomPictures(BarWidthClass widthClass, bool unlocked);
// Reader mode 1's 11 buttons of the class (toggle -1).
std::vector<BarButton> BottomButtons(BarWidthClass widthClass);
// Reader modes 2 and 3: the normal (PNG) and hover (BMP) picture by course kind; the normal
// picture ends in "_l" for alignment code 7.
BarPictures ClipHandlePictures(int courseKind, int alignment);
// Reader modes 2 and 3: the course kind's row, then 916 (the handle) over a background of that
// width, centred unless the alignment code is 7.
std::vector<BarButton> ClipHandleButtons(int courseKind, int backgroundWidth, int alignment);

// Where the sliders go: left and top in the bar, width and height.
struct SliderPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SliderPlace& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};
// The margin that centres a background of that width in the frame's client width.
int BottomBarMargin(int clientWidth, int backgroundWidth);
// The sliders as a new width class places them (LayoutButtons) ...
SliderPlace PageSliderPlaceOnBuild(BarWidthClass widthClass, int margin);
SliderPlace ZoomSliderPlace(BarWidthClass widthClass, int margin);
// ... and as every resize places the page slider (400 wide from 1216 pixels on).
SliderPlace PageSliderPlaceOnResize(int clientWidth, int margin, int leftOffset);

// The page slider's display offset for a page label: the label's leading number minus the page
// (a label without a leading number gives minus the page).
int PageLabelDisplayOffset(std::wstring_view label, int page);
// The longest page label the page edit takes.
constexpr size_t kPageEditTextLimit = 260;
std::wstring CutPageEditText(std::wstring_view text);

// ---- The bitmap slider

struct SliderGeometry {
  int minimum = 0, maximum = 100;
  int channelWidth = 0, channelHeight = 0;
  int thumbWidth = 0, thumbHeight = 0;
  int leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
  bool vertical = false;
  bool scaled = false;
};
// The margins every slider of the bars gets.
void SetSliderMargins(SliderGeometry& g);
// The position limited to the range: first to the maximum, then to the minimum.
int ClampSliderPosition(int position, int minimum, int maximum);
// The thumb centre of a position along the axis.
int SliderPixelOfPosition(const SliderGeometry& g, int position);
// The position of a thumb centre (not yet limited to the range).
int SliderPositionOfPixel(const SliderGeometry& g, int pixel);
// Where a drag may put the thumb centre: [low, high].
int SliderDragLow(const SliderGeometry& g);
int SliderDragHigh(const SliderGeometry& g);
// The thumb's left (horizontal) or top (vertical) edge for a position.
int SliderThumbStart(const SliderGeometry& g, int position);
// The value tip's two texts.
struct SliderTipText {
  std::wstring first, second;
};
SliderTipText SliderTipTexts(int position, int maximum, int displayOffset,
                             const std::vector<std::wstring>& labels);
// The new position of a key (VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_RIGHT, VK_DOWN, VK_LEFT,
// VK_UP), limited to the range; none for another key.
std::optional<int> SliderKeyPosition(unsigned key, int position, int minimum, int maximum, int pageSize);

// ---- The page-icon window

// The icon's size on the screen at the icon zoom percentage; none for a zoom of 0 or less (the
// icon keeps the size it has).
struct IconSize {
  int width = 0, height = 0;
};
std::optional<IconSize> PageIconSize(int imageWidth, int imageHeight, int zoomPercent);
// The dragged window rectangle kept 10 pixels inside the parent's (right, left, bottom, top).
SkinRect KeepIconInside(const SkinRect& proposed, const SkinRect& parent);
// The icon record's place at 100 % for an icon window at (x, y) on the screen; none for a zoom of
// 0 or less (the record keeps its place).
struct IconPlaceInput {
  int x = 0, y = 0;
  int clientLeft = 0, clientTop = 0;  // the frame's client area on the screen
  int originX = 0, originY = 0;       // the current page's origin
  int scrollX = 0, scrollY = 0;
  int pageWidth = 0, pageHeight = 0;  // the current page at the current zoom
  bool twoPages = false;
  int zoomPercent = 100;
};
struct IconRecordPlace {
  double x = 0, y = 0;
};
std::optional<IconRecordPlace> PageIconRecordPlace(const IconPlaceInput& in);
// Where a window goes so that the bottom centre of its client area is at (x, y).
struct TipOrigin {
  int left = 0, top = 0;
};
TipOrigin TooltipOrigin(int x, int y, int clientWidth, int clientHeight);

// ---- The clip reader's course table (the top bar's three combos)

struct CourseSection {
  std::wstring title, file;
  bool hidden = false;
};
struct CourseUnit {
  std::wstring title, file;
  bool hidden = false;
  std::vector<CourseSection> sections;
};
struct Course {
  std::wstring title;
  std::vector<CourseUnit> units;
};
// Indices into the table; -1 for none.
struct TocChoice {
  int course = -1, unit = -1, section = -1;
  bool operator==(const TocChoice& o) const {
    return course == o.course && unit == o.unit && section == o.section;
  }
};
// The units (sections) a combo lists: those not hidden, by index.
std::vector<int> VisibleUnits(const Course& course);
std::vector<int> VisibleSections(const CourseUnit& unit);
// The first course, unit or section (each unit before its sections) whose file contains the text;
// a hidden unit found gives the nearest visible unit before it. matched false: course 0 and its
// first visible unit.
struct TocMatch {
  TocChoice choice;
  bool matched = false;
};
TocMatch FindTocEntry(const std::vector<Course>& courses, std::wstring_view text);
// The combos' left edges about the bar's centre (all 390 wide at y 18); course kind 1 shows three,
// the others two.
struct TocComboLayout {
  int left[3] = {0, 0, 0};
  bool thirdShown = false;
};
TocComboLayout TocComboLayoutFor(int clientWidth, int courseKind);

// ---- Skin values the bars read

// A split point kept inside the background picture: a negative or too large value becomes the
// last column (row); 0 without a picture.
int ClampBarSplit(int value, int pictureSize);
// "Transparency" kept within 0 to 100.
int ClampBarTransparency(int percent);
// "TransparentColor" as "%d,%d,%d" with each part kept within 0 to 255; none when it is not three
// numbers.
std::optional<uint32_t> ParseBarTransparentColor(const std::wstring& text);

}  // namespace kv::reader
