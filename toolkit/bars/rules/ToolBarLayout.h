// How a tool bar wraps, sizes and places its buttons, without windows.
//
// The dock bars and the floating frame ask a tool bar for its size; the bar wraps its buttons
// into rows (docked horizontally, floating) or stacks them (docked vertically), and places each
// button inside its client area. A docked bar shorter than its buttons keeps those that fit and
// hands the others to its content-expand button at its far end, whose menu shows them; the
// separators left at either end of what shows, or two in a row, disappear with them.
//
// The buttons are reached through ToolBarItems, so that the window bar lays out its own button
// objects in place and the tests a plain array. Every sum runs in 64 bits and is clamped: button
// texts and icons of any size, and a monitor narrower than one button, end every loop.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// The framework's tool-bar button style and state bits.
enum ToolBarButtonStyle : uint32_t {
  kTbbsSeparator = 0x00000001,
  kTbbsCheckBox = 0x00000002,
  kTbbsChecked = 0x00010000,
  kTbbsPressed = 0x00020000,
  kTbbsDisabled = 0x00040000,
  kTbbsHidden = 0x00080000,
  kTbbsIndeterminate = 0x00100000,
};

// The framework's layout modes of a dynamic size query.
enum ToolBarLayoutMode : uint32_t {
  kTbLmStretch = 0x01,
  kTbLmHorz = 0x02,
  kTbLmMruWidth = 0x04,
  kTbLmHorzDock = 0x08,
  kTbLmVertDock = 0x10,
  kTbLmLengthY = 0x20,
  kTbLmCommit = 0x40,
};

// The bar style bits the layout reads.
enum ToolBarBarStyle : uint32_t {
  kTbCbrsFloating = 0x0001,
  kTbCbrsSizeDynamic = 0x0004,
  kTbCbrsAlignTop = 0x2000,
  kTbCbrsAlignBottom = 0x8000,
  kTbCbrsOrientHorz = 0xA000,
};

// The length that stands for "no limit" in the framework's layout queries.
constexpr int kTbNoLimit = 32767;
// The default button size of every tool bar, the start of every measurement.
constexpr IntSize kTbDefaultButtonSize{23, 22};
// A separator's extent along the bar, and the drop-down arrow part's (glyph 5 plus 6).
constexpr int kTbSeparatorExtent = 6;
constexpr int kTbDropDownExtent = 11;
// The content-expand button's extent along the bar.
constexpr int kTbExpandExtent = 11;

// The buttons of one bar, in order; the content-expand button, when there is one, is the last.
// Measure runs the button's own measurement and keeps the size (Size answers it until the next).
class ToolBarItems {
public:
  virtual ~ToolBarItems() = default;
  virtual int Count() const = 0;
  virtual uint32_t Style(int i) const = 0;
  virtual bool IsExpand(int i) const = 0;
  virtual IntSize Measure(int i, bool horizontal) = 0;
  virtual IntSize Size(int i) const = 0;
  virtual bool IsWrap(int i, int kind) const = 0;
  virtual void SetWrap(int i, int kind, bool on) = 0;
  virtual bool IsVisible(int i) const = 0;
  virtual void SetVisible(int i, bool on) = 0;
  virtual void SetVerticalLayout(int i, bool on) = 0;
  virtual IntRect Rect(int i) const = 0;
  virtual void SetRect(int i, const IntRect& rect) = 0;
  virtual void SetStyle(int i, uint32_t style) = 0;

  bool IsSeparator(int i) const { return (Style(i) & kTbbsSeparator) != 0; }
  bool IsHidden(int i) const { return (Style(i) & kTbbsHidden) != 0; }
  // A separator directly before a hidden button goes with it: neither laid out nor painted.
  bool IsSeparatorBeforeHidden(int i) const { return IsSeparator(i) && i + 1 < Count() && IsHidden(i + 1); }
  bool HasExpand() const { return Count() > 0 && IsExpand(Count() - 1); }
};

// What the layout knows of the bar.
struct ToolBarLayoutBar {
  uint32_t style = kTbCbrsAlignTop;  // the bar style: alignment, CBRS_FLOATING, CBRS_SIZE_DYNAMIC
  bool hasWindow = true;
  bool floating = false;
  bool dockedHorizontally = true;  // the control bar's own tests of its dock bar
  bool dockedVertically = false;
  bool standalone = false;
  bool hasDockSite = true;
  IntSize defaultSize = kTbDefaultButtonSize;
  int rowGap = 6;         // the paint manager's row gap: 6 for tool bars, 0 for menu bars
  IntSize expandSpacing;  // the paint manager's spacing before the expand button
  IntSize buttonOffset;   // the paint manager's final button offset
  int borderLeft = 1, borderTop = 0, borderRight = 1, borderBottom = 0;  // the framework borders
  // What the bar's inside-rectangle calculation takes from each side (the border allowance).
  int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  // The framework control bar's own fixed size for a stretched query (the smallest result).
  IntSize baseStretchHorz, baseStretchVert, baseFixed;
  bool gripperWhenFloating = false;  // a floating bar with a gripper grows by its caption
  IntRect caption;
  int workAreaWidth = 0;  // of the bar's monitor, for the floating height search
  // Which wrap bit the buttons use: 0 docked horizontally, 1 docked vertically, 2 floating.
  int LayoutKind() const;
  bool OrientHorz() const { return (style & kTbCbrsOrientHorz) != 0; }
};

// The sizes a layout query leaves behind on the bar.
struct ToolBarRemembered {
  int mruWidth = kTbNoLimit;  // the framework's most recently used floating width
  int horzLength = 0, horzThickness = 0, ncExtentX = 0;
  int vertThickness = 0, vertLength = 0, ncExtentY = 0;
  int floatWidth = 0, floatHeight = 0;
};

class ToolBarLayout {
public:
  ToolBarLayout(ToolBarItems& items, const ToolBarLayoutBar& bar) : items_(items), bar_(bar) {}

  // The size for a layout query; remembers it on the bar.
  IntSize CalcLayout(uint32_t mode, int length, ToolBarRemembered& remembered);
  IntSize CalcFixedLayout(bool stretch, bool horz, ToolBarRemembered& remembered);
  IntSize CalcDynamicLayout(int length, uint32_t mode, ToolBarRemembered& remembered);
  // Wraps for a length along (or across, vert) the bar; a floating bar searches the narrowest
  // width that keeps its rows (or the narrowest width that fits a height, in 11-pixel steps).
  void SizeToolBar(int length, bool vert);
  // Sets the wrap bits for the width; the number of rows.
  int WrapToolBar(int width, int height);
  // The size of the wrapped buttons.
  IntSize CalcSize(bool vertical);

  // Places the buttons in the area (the client rectangle less the framework borders) of a
  // client area of the given size. Fills hidden with the indexes the expand button's menu
  // shows, separators between parted buttons included.
  void RecalcButtonPositions(const IntRect& area, IntSize client, std::vector<int>& hidden);

  // The smallest size of a docked bar: the expand button and the narrowest button along it,
  // with the window's non-client extent.
  IntSize GetMinSize(bool horz, IntSize ncExtent) const;

  // How many measurements the last calls ran (the floating width search is bounded).
  int measurements() const { return measurements_; }

private:
  IntSize MeasureItem(int i, bool horizontal);
  int Step() const;

  ToolBarItems& items_;
  const ToolBarLayoutBar bar_;
  int measurements_ = 0;
};

// The entries of the expand button's menu: the hidden list less a separator in first place.
std::vector<int> ExpandMenuEntries(const ToolBarItems& items, const std::vector<int>& hidden);

// A plain array of buttons for the layout, as the tests and measurements use it: each button
// measures at its given sizes (horizontal and vertical).
struct ToolBarBox {
  uint32_t style = 0;
  bool expand = false;
  bool visible = true;
  bool verticalLayout = false;
  uint8_t wrap = 0;
  IntSize horz = kTbDefaultButtonSize, vert = kTbDefaultButtonSize;  // what Measure answers
  IntSize size;
  IntRect rect;
};

class ToolBarBoxes : public ToolBarItems {
public:
  std::vector<ToolBarBox> boxes;
  int Count() const override { return int(boxes.size()); }
  uint32_t Style(int i) const override { return boxes[i].style; }
  bool IsExpand(int i) const override { return boxes[i].expand; }
  IntSize Measure(int i, bool horizontal) override;
  IntSize Size(int i) const override { return boxes[i].size; }
  bool IsWrap(int i, int kind) const override;
  void SetWrap(int i, int kind, bool on) override;
  bool IsVisible(int i) const override { return boxes[i].visible; }
  void SetVisible(int i, bool on) override { boxes[i].visible = on; }
  void SetVerticalLayout(int i, bool on) override { boxes[i].verticalLayout = on; }
  IntRect Rect(int i) const override { return boxes[i].rect; }
  void SetRect(int i, const IntRect& rect) override { boxes[i].rect = rect; }
  void SetStyle(int i, uint32_t style) override { boxes[i].style = style; }
};

// The wrap bit of a layout kind: 0 docked horizontally, 1 docked vertically, any other floating.
inline uint16_t ToolBarWrapBit(int kind) { return kind == 0 ? 0x0001 : kind == 1 ? 0x0002 : 0x0004; }

}  // namespace kv::toolkit
