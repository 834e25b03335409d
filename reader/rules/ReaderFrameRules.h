// The full-screen reader frame without a window: where its bars go for each alignment code and
// mode, when the pointer slides them in or out, the bars' pictures, the start page of "/page:",
// the window title, the printed-page check with its range text, the page history, the zoom
// steps, the chapter table of config.xml, where the side panels open, the page-icon request of
// another process and the keys an edit control keeps. Everything here reads values that come
// from documents, skins, config files or other processes: no figure overflows, no table grows
// past its cap and no text is read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/rules/SkinValueParsers.h"

namespace kv::reader {

// The frame's smallest tracking size.
constexpr int kReaderMinTrackWidth = 870;
constexpr int kReaderMinTrackHeight = 400;
// The bottom bar's heights: expanded, and collapsed to its handle.
constexpr int kBottomBarExpandedHeight = 102;
constexpr int kBottomBarHandleHeight = 29;

// Where a bar goes. x, y are client coordinates of the frame unless screenX/screenY say that the
// figure is already a screen coordinate; width and height are the size to give the bar.
struct BarPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool screenX = false, screenY = false;
  bool operator==(const BarPlace& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && screenX == o.screenX &&
           screenY == o.screenY;
  }
};

// The frame's client area: its size and where its origin lies on the screen.
struct ClientBox {
  int width = 0, height = 0;
  int screenLeft = 0, screenTop = 0;
};

// The top bar of size w x h for an alignment code in a reader mode (1 to 4; 2 counts as 3).
// docked: the bar is docked (alignment 0 when it was made), which in mode 3 with code 2 gives it
// the client width.
BarPlace TopBarPlace(int code, int mode, const ClientBox& client, int w, int h, bool docked);

// The bottom bar of width w and current height h. firstPage is the layout rectangle of the first
// visible page (client coordinates), bookOpen whether there is one.
struct BottomBarInput {
  int code = 4;
  int mode = 1;
  ClientBox client;
  int w = 0, h = 0;
  bool expanded = false;
  bool bookOpen = true;
  SkinRect firstPage;
};
BarPlace BottomBarPlace(const BottomBarInput& in);

// Whether the pointer is on the top bar's band: (x, y) is the pointer converted to the screen,
// bar the bar's window rectangle.
bool TopBarTrackInside(int alignment, int x, int y, const SkinRect& bar);
// Whether the pointer (page-window client coordinates) is on the bottom bar's band: clientBottom
// is the frame's client bottom, barWidth and barHeight the bar's client size.
bool BottomBarTrackInside(int alignment, int x, int y, int clientBottom, int barWidth, int barHeight);

// What a pointer move does to a sliding bar: show it, hide it or leave it.
enum class BarSlide { kNone, kShow, kHide };
BarSlide TrackSlide(bool shown, bool inside);

// The bottom bar's picture for the course kind (1 "cc", 11 "en", 12 "en2", else plain) and its
// alignment (7 takes the "_l" pictures): the handle strip or the normal background, below the
// resources folder (which ends with its separator).
std::wstring BottomBarPicture(std::wstring_view resources, int courseKind, int alignment, bool handle);

// The page "/page:" opens at: the printed number start less page 1's printed number, plus one;
// page 1 when that is not positive or page 1 has no label, the last page when it lies past the
// book's end.
int StartPageOf(int startPrinted, bool firstHasLabel, int firstNumber, int pageCount);

// The reader's title: the textbook title (the display name when there is none), then " - " and
// the suffix when the suffix is not empty.
std::wstring ReaderWindowTitle(std::wstring_view textbookTitle, std::wstring_view displayName,
                               std::wstring_view suffix);

// The printed numbers' runs of consecutive numbers over pages 1 to n (labelNumbers[i] is page
// i + 1's), as "a ~ b, c ~ d".
std::wstring PrintedPageRuns(const std::vector<int>& labelNumbers);
// Whether a typed printed number n may be gone to: within the first and last page's printed
// numbers and naming a page (found says whether its text finds one). Otherwise rangeText is what
// the message shows: "first ~ last" outside them, else the runs.
struct PageNumberCheck {
  bool valid = false;
  std::wstring rangeText;
};
PageNumberCheck CheckPrintedPageNumber(int n, const std::vector<int>& labelNumbers,
                                       const std::function<bool(int)>& found);
// The message of an invalid number.
std::wstring PageNumberMessage(std::wstring_view rangeText);
extern const wchar_t kPageNumberTitle[];   // "오류"
extern const wchar_t kNoMorePagesText[];   // "더 이상 이동할 페이지가 없습니다."
extern const wchar_t kNoMorePagesTitle[];  // "이동 불가"

// The pages gone to through the page box, with the index of the one shown. It keeps at most
// kMaxEntries: the oldest go first.
class PageHistory {
public:
  static constexpr size_t kMaxEntries = 1000;
  // Records a goto: false when the page is the entry shown (nothing recorded); otherwise the
  // entries after the index are dropped, the page appended and shown.
  bool Go(int page);
  // The page to show going back or forward, or nothing at either end.
  std::optional<int> Back();
  std::optional<int> Forward();
  bool Empty() const { return entries.empty(); }
  int Current() const { return entries.empty() ? 0 : entries[index]; }
  size_t Index() const { return index; }
  const std::vector<int>& Entries() const { return entries; }

private:
  std::vector<int> entries;
  size_t index = 0;
};

// The zoom steps of the bottom bar: 10 points, kept within 10 and 400.
int ZoomStepPercent(int value, bool larger);
// A fit zoom as the bar keeps it: at most 400.
int BarFitPercent(int fitZoom);
// The book's zoom in percent (render resolution over device resolution, rounded) as the bar
// shows it: at most 400, 0 for a resolution that is not positive.
int BarZoomOfResolution(double renderResolution, double deviceResolution);
// A zoom typed into the bar's box: its leading decimal number, saturated (never wrapped); 0 when
// it does not start with one.
int TypedZoomPercent(std::wstring_view text);

// One child node of a "toc_list": its name and the "label" and "page" attributes when present.
struct TocNode {
  std::wstring name;
  std::optional<std::wstring> label;
  std::optional<std::wstring> page;
};
// The chapter table is indexed by printed page number and capped at this many entries.
constexpr size_t kMaxChapterTable = 100000;
// Whether a "toc_list" names the document: the names compared without regard to case.
bool SameDocumentName(std::wstring_view listName, std::wstring_view documentName);
// Fills the chapter table from a "toc_list"'s nodes for a book whose printed pages run first to
// last: "toc" nodes in order, a missing "label" ends the walk, a missing or empty "page" skips
// the node, a page outside first..last is ignored; each label is inserted at its page; then empty
// entries take the chapter before them and the pages after the last chapter carry its title. The
// table ends with last + 1 entries (at most kMaxChapterTable). lastChapterPage is updated.
void FillChapterTable(std::vector<std::wstring>& table, int& lastChapterPage, int first, int last,
                      const std::vector<TocNode>& nodes);

// The side panels and the commands that toggle them.
enum class ReaderPanelKind {
  kOutline,
  kSearch,
  kThumbnails,
  kBookmarks,
  kAnnotations,
  kAttachments,
  kLayers
};
std::optional<ReaderPanelKind> PanelOfCommand(unsigned id);
// The dialog template each panel is made from.
int PanelTemplate(ReaderPanelKind kind);
// Whether a panel is placed when it is first made: always the search panel; the others when
// they are at most 10 pixels a side or lie wholly off the desktop.
bool PanelNeedsPlacing(ReaderPanelKind kind, const SkinRect& panel, const SkinRect& desktop);
// Where a panel of size w x h goes against the page window's screen rectangle.
struct PanelPoint {
  int x = 0, y = 0;
  bool operator==(const PanelPoint& o) const { return x == o.x && y == o.y; }
};
PanelPoint PanelPlace(ReaderPanelKind kind, const SkinRect& pageWindow, int w, int h);
// The search panel over the bottom bar's search button (screen rectangle).
PanelPoint SearchPanelOverButton(const SkinRect& button, int w, int h);

// A page-icon request another process sends: UTF-16 text "label|target".
struct PageIconRequest {
  std::wstring label, target;
};
// The largest request taken, in bytes.
constexpr size_t kMaxCopyDataBytes = 64 * 1024;
// Reads exactly byteCount / 2 UTF-16 units (little-endian) up to the first NUL; nothing for null
// data, no bytes, an odd count or more than kMaxCopyDataBytes. Without "|" the label is empty and
// the target the whole text.
std::optional<PageIconRequest> ReadPageIconRequest(const void* data, size_t byteCount);

// What the frame does with a key press, by the class of the window with the focus.
enum class FocusKeyAction {
  kContinue,       // the frame's own keys apply
  kUntranslated,   // the control gets the key; no accelerator runs
  kSendToControl,  // sent straight to the control, then taken
  kPostCommand     // the command posted to the control, then taken
};
struct FocusKeyRule {
  FocusKeyAction action = FocusKeyAction::kContinue;
  unsigned command = 0;
};
// vk is the virtual key; ctrl and shift the modifiers held.
FocusKeyRule FocusKeyRuleFor(std::wstring_view focusClass, unsigned vk, bool ctrl, bool shift);

}  // namespace kv::reader
