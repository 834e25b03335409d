// The reader's page window without a window: how far it may scroll, the fit a book opens with,
// the document's background colour, the zoom commands, the step scrolls and what they do when the
// layout cannot move, where an overlay button sits and when the layout hides it, which chapter a
// page belongs to and whether its content is there, which files a launch action refuses and how it
// shows the others, the named actions, which notifications go on to the frame, and the slide
// show's next step. Everything here comes from documents, skins and config files: no figure
// overflows and no text is read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/layout/HostViewRules.h"
#include "reader/rules/SkinValueParsers.h"

namespace kv::reader {

// What bounds the scroll position: the book's layout and the client area (document pixels), and
// the window's switches.
struct ScrollLimits {
  int layoutWidth = 0, layoutHeight = 0;
  int clientWidth = 0, clientHeight = 0;
  bool freeZoom = true;        // own zoom and horizontal scrolling
  bool verticalScroll = true;  // vertical scrolling without FreeZoom
  bool scrollBar = false;      // a scroll bar is attached: the layout counts one pixel less
};
struct ScrollPoint {
  int x = 0, y = 0;
  bool operator==(const ScrollPoint& o) const { return x == o.x && y == o.y; }
};
// The position a request for (x, y) ends at: within 0 .. layout - client on each axis that may
// scroll and is larger than the client, else 0.
ScrollPoint ClampPageWindowScroll(const ScrollLimits& limits, int x, int y);

// The answer to code 2048: y in the high 16 bits, x in the low 16 bits (each cut to 16 bits;
// callers that need more read codes 2049 and 2050).
uint32_t PackScrollPosition(int x, int y);

// The document's "Viewer.Background.Color" as the player setting's values: exactly three (r, g,
// b, each cut to its low byte) give a COLORREF (red in the low byte); any other count leaves the
// colours alone.
std::optional<uint32_t> ReaderBackgroundSetting(const std::vector<int>& values);

// The fit a book opens with: the document's "Viewer.Fit" (1 to 4) when set, else the
// preference for the view mode (see chooseInitialFit): a fit, a zoom percent above 10 with fit
// mode 0, or fit page in page modes and fit width in continuous ones.
kv::book::InitialFit ReaderInitialFit(int viewerFit, int viewMode, int initialFitSingle,
                                      int initialFitDouble);
// "Viewer.Fit" as the window keeps it: 1 to 4, else -1 (unset).
int ReaderViewerFit(int setting);

// The preset of the relative zoom commands 32773 ("25%") to 32785 ("400%"), 0 for other ids.
int ReaderZoomPresetOfCommand(int id);
// What a relative zoom does: the preset is a share of the fit-page zoom (the smaller of the
// fit-width and fit-height zooms), so "100%" fits the page. A result on a fit zoom runs that fit.
enum class ZoomAction { kFitPage, kFitWidth, kFitHeight, kZoomTo };
struct RelativeZoom {
  ZoomAction action = ZoomAction::kZoomTo;
  int zoom = 0;
};
RelativeZoom RelativeZoomTo(int preset, int fitWidthZoom, int fitHeightZoom);

// The step of the scroll commands from the "ScrollSize" preference: 10 when not positive.
int StepScrollSize(int preference);
// The step-scroll commands 32780 (left), 32781 (right), 32782 (up), 32783 (down): a step on an
// axis where the layout is larger than the client, else a page change: left and down go back,
// right and up forward. Other ids do nothing.
struct StepScroll {
  int dx = 0, dy = 0;
  int pageStep = 0;
};
StepScroll StepScrollMove(int id, int step, int layoutWidth, int layoutHeight, int clientWidth,
                          int clientHeight);

// Where an overlay button of that size goes against the page window's client rectangle (screen
// coordinates): horizontally "C" centred, "L" at the left, "R" at the right, any other letter at
// 0; vertically "B" at the bottom, "M" centred, "T" at the top, "U" 120 below the top, any other
// at 0. The offsets of the skin's "Pos" take no part.
ScrollPoint OverlayButtonOrigin(wchar_t horizontal, wchar_t vertical, const SkinRect& client, int width,
                                int height);
// Whether the layout hides an overlay button: the page buttons (32771, 32772) in the continuous
// modes, the horizontal step buttons (32780, 32781) when the client is at least as wide as the
// layout, the vertical ones (32782, 32783) when it is at least as high.
bool OverlayButtonHiddenByLayout(int command, int viewMode, int clientWidth, int clientHeight,
                                 int layoutWidth, int layoutHeight);

// Chapter ranges of config.xml: first page in the low 16 bits, last page in the high 16 bits.
// A config file holds at most this many (a larger list is cut there).
constexpr size_t kMaxChapterRanges = 4096;
uint32_t PackChapterRange(int firstPage, int lastPage);
// A number attribute as the config's base-10 reading takes it: blanks, a sign and the leading
// digits, saturated at the 32-bit limits; 0 when it does not start with a number.
int ReadBase10Prefix(std::wstring_view text);
// A page label as a number: at most its first 10 characters, read as above (a label that is no
// number is page 0).
int PageLabelNumber(std::wstring_view label);
// Whether the content of the chapter of page label number n is there: the last range that starts
// at or below n decides. A range with a non-zero last page below n is past its chapter (there);
// otherwise the chapter's folder must exist: folderExists gets its 1-based position in the list.
// A page before every range is there.
bool IsChapterAvailable(const std::vector<uint32_t>& ranges, int n,
                        const std::function<bool(int)>& folderExists);

// Files a document may not hand to the shell: programs, scripts, shortcuts and registry files,
// whatever the case of the extension and any dots and blanks the shell drops at the end.
bool IsRefusedLaunchType(std::wstring_view path);
bool IsZipPath(std::wstring_view path);
// The show command a launched file opens with: maximised (3) for ".html", else normal (1).
int LaunchShowCommand(std::wstring_view path);
// The shell result shown for a refused file (access denied).
constexpr int kRefusedLaunchResult = 5;

// The named actions the window runs; any other name is kNone (answered 0).
enum class NamedAction {
  kNone,
  kCloseDocument,
  kResetPage,
  kKTapOpenAll,
  kKTapCloseAll,
  kCheckAnswers,
  kClearAnswers
};
NamedAction NamedActionOf(std::string_view name);

// Whether the window passes a notification it handled on to its frame: every code but 10, 23,
// 512, 514, 2048 to 2051 and 100 with a value other than 100.
bool PassesNotificationOn(int code, intptr_t value);

// The slide show's next tick: the next page while the book can move on, else the first page when
// the show repeats, else the end of the show.
enum class SlideStep { kNext, kFirst, kStop };
SlideStep SlideShowStep(bool canGoNext, bool repeat);
// The interval of the slide show from the "SlideShowInterval" preference: 5000 ms when not
// positive.
int SlideShowInterval(int preference);

}  // namespace kv::reader
