// A tool-bar button's plain rules, without windows: its measurement from its parts, the text it
// measures and shows, its drop-down arrow part, the style changes of a click and of the command
// updates, the popup alignment and track flags of its menu, and which button a point hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/bars/rules/ToolBarLayout.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// What a button's measurement reads.
struct BarButtonParts {
  bool horizontal = true;  // laid out along a horizontal bar, or kept horizontal (no rotation)
  bool ctrlShown = false;  // a child control shows in the button's place
  IntSize ctrlSize;        // the control window's size
  bool separator = false;
  bool commandKnown = false;  // the command is registered in the bar's profile
  IntSize icon;               // 0 by 0 without an icon
  bool largeIcon = false;
  bool hasText = false;
  IntSize text;           // the measured text's extent as a single line (width, height)
  bool dropDown = false;  // it can track a menu and the bar is no menu bar
};

// The button's size for the default size.
IntSize MeasureBarButton(const BarButtonParts& parts, IntSize sizeDefault);

// The text a button measures: "&&" stands for one "&", any other "&" marks a mnemonic and
// takes no room.
std::wstring ButtonTextForMeasure(const std::wstring& text);
// The text a button shows of a command's tool-bar text: what comes before the first tab.
std::wstring ButtonTextBeforeTab(const std::wstring& text);

// The arrow part of a separated drop-down: the last 11 pixels along a horizontal arrow (the
// first ones right to left), the bottom 11 of a vertical one.
IntRect ButtonDropDownRect(const IntRect& rect, bool horizontalArrow, bool rightToLeft);

// The style a button takes on release: without the pressed bit; released over an enabled check
// box it also loses the third state and its check toggles.
uint32_t StyleAfterRelease(uint32_t style, bool over);
// The style a check update gives: 1 checked, 2 indeterminate, anything else unchecked; always
// a check box.
uint32_t StyleWithCheck(uint32_t style, int check);
// The style of a button whose menu opens (tracked) or closes.
uint32_t StyleWhenTracked(uint32_t style, bool tracked);

// The alignment code of a button's popup menu by where the bar sits.
enum class BarEdge { kTop, kBottom, kLeft, kRight, kFloating };
int TrackPopupAlignment(BarEdge edge);
// The dock bar ids of the framework's left, right and bottom dock bars give the edge.
BarEdge BarEdgeFromDockBarId(unsigned id);
// The popup's track flags for a button's menu.
uint32_t ButtonTrackFlags(int alignment, bool selectAny, bool keyboardOpen, bool extra, bool autoChangeId);

// Which button a point hits. candidates hold, in bar order, the buttons that may be hit (their
// index and rectangle). The first whose rectangle holds the point; with nearest the nearest by
// its centre, preferring buttons whose band across the bar holds the point (rows of a
// horizontally docked bar, columns of any other); -1 when none.
struct HitCandidate {
  int index = -1;
  IntRect rect;
};
int HitTestCandidates(const std::vector<HitCandidate>& candidates, IntPoint pt, bool nearest,
                      bool dockedHorizontally);

// The mnemonic of a button text: the character after the first "&" when that "&" is not the
// last character; 0 when none. The caller compares it upper-cased.
wchar_t ButtonMnemonic(const std::wstring& text);

}  // namespace kv::toolkit
