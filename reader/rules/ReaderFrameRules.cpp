/*
 * Answers the reader frame's layout and input questions from plain numbers and strings: where bars
 * and panels go, when a bar slides in or out, which pages, zooms and titles apply, and what a key
 * press should do. Apart from the page history, which keeps its entries and current index between
 * calls, the functions hold no state, so a caller passes in current sizes and applies the result
 * itself. Sums that could leave the int range are mostly done in 64 bits and then limited. The
 * window title, printed page and chapter table helpers work on document data, where labels may be
 * missing or out of range.
 */
#include "reader/rules/ReaderFrameRules.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "reader/rules/PageWindowRules.h"

namespace kv::reader {

const wchar_t kPageNumberTitle[] = L"\uC624\uB958";
const wchar_t kNoMorePagesText[] =
    L"\uB354 \uC774\uC0C1 \uC774\uB3D9\uD560 \uD398\uC774\uC9C0\uAC00 \uC5C6\uC2B5\uB2C8\uB2E4.";
const wchar_t kNoMorePagesTitle[] = L"\uC774\uB3D9 \uBD88\uAC00";

namespace {

// Halves of differences in 64 bits: sizes come from windows and skins.
int Centre(int outer, int inner) { return static_cast<int>((static_cast<int64_t>(outer) - inner) / 2); }
// Saturates instead of wrapping, so an extreme size from a skin yields a far-off coordinate and
// not one with the wrong sign.
int Clamp64(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Right and bottom edges are outside, so an empty or inverted rectangle contains no point.
bool InRect(const SkinRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int BottomHeight(bool expanded) { return expanded ? kBottomBarExpandedHeight : kBottomBarHandleHeight; }

}  // namespace

// Starts centred on both axes; a code then overrides only the axis it pins. With a client 1000
// wide and a bar 200 wide, code 1 gives x 0, code 3 gives x 800, and both keep the centred y. An
// unknown code stays centred.
BarPlace TopBarPlace(int code, int mode, const ClientBox& client, int w, int h, bool docked) {
  const int W = client.width, H = client.height;
  BarPlace place{Centre(W, w), Centre(H, h), w, h};
  switch (code) {
    case 0:
      break;
    case 1:
      place.x = 0;
      break;
    case 2:
      if (mode == 4) {
        place.x = 0;
        place.y = 0;
      } else if (mode == 3) {
        place.x = Clamp64(static_cast<int64_t>(client.screenLeft) + Centre(W, w));
        place.y = client.screenTop;
        // These flags tell the caller that x and y are screen coordinates here; in the other cases
        // they are relative to the client area.
        place.screenX = place.screenY = true;
        if (docked) place.width = W;
      } else {
        place.y = 0;
      }
      break;
    case 3:
      place.x = Clamp64(static_cast<int64_t>(W) - w);
      break;
    case 4:
      place.y = Clamp64(static_cast<int64_t>(H) - h);
      break;
    default:
      break;
  }
  return place;
}

BarPlace BottomBarPlace(const BottomBarInput& in) {
  const int W = in.client.width, H = in.client.height;
  const bool clip = in.mode == 2 || in.mode == 3;
  // The height comes from the expanded state, not from in.h, which only takes part in the vertical
  // positions.
  BarPlace place{Centre(W, in.w), Centre(H, in.h), in.w, BottomHeight(in.expanded)};
  const int barBottom = Clamp64(static_cast<int64_t>(H) - in.h);
  // Uses the height the bar has right now, so in the clip modes a collapsed handle still sits on
  // the client's bottom edge; barBottom uses the passed height instead.
  const int handleBottom = Clamp64(static_cast<int64_t>(H) - BottomHeight(in.expanded));
  switch (in.code) {
    case 0:
      break;
    case 1:
      place.x = 0;
      break;
    case 2:
    case 5:
      place.y = 0;
      break;
    case 3:
      place.x = Clamp64(static_cast<int64_t>(W) - in.w);
      break;
    case 4:
      place.y = clip ? handleBottom : barBottom;
      break;
    case 6:
      // Lines the bar's right edge up with the first page's right edge; in the clip modes its
      // bottom edge follows that page too, not the client area.
      place.x = Clamp64(static_cast<int64_t>(in.firstPage.right) - in.w);
      place.y =
          clip ? Clamp64(static_cast<int64_t>(in.firstPage.bottom) - BottomHeight(in.expanded)) : barBottom;
      break;
    case 7:
      place.x = in.firstPage.left;
      place.y = clip ? handleBottom : barBottom;
      if (!in.bookOpen) {
        // Without a book the client height stands for a screen coordinate: the bar drops out of
        // sight, and while collapsed it has no height at all.
        place.y = H;
        place.screenY = true;
        if (!in.expanded) place.height = 0;
      }
      break;
    default:
      break;
  }
  return place;
}

// Codes 0 and 4 ignore x, so the whole horizontal band counts. Under code 2 the upper-half band
// ends before the middle: for a bar from 0 to 40 that is y 0 to 19.
bool TopBarTrackInside(int alignment, int x, int y, const SkinRect& bar) {
  switch (alignment) {
    case 0:
    case 4:
      return y >= bar.top && y < bar.bottom;
    case 2: {
      const int64_t width = static_cast<int64_t>(bar.right) - bar.left;
      if (x > 0 && y < width) {
        // The band at the top of the page: only its upper half brings the bar.
        const int64_t middle = bar.top + (static_cast<int64_t>(bar.bottom) - bar.top) / 2;
        return y >= bar.top && y < middle;
      }
      return InRect(bar, x, y);
    }
    default:
      return InRect(bar, x, y);
  }
}

bool BottomBarTrackInside(int alignment, int x, int y, int clientBottom, int barWidth, int barHeight) {
  switch (alignment) {
    case 0:
    case 2:
      return y >= 0 && y <= barHeight;
    case 4:
      // Only the lower half of the bar's height counts, measured up from the client's bottom with
      // both ends included: bottom 800 and height 60 give y 770 to 800.
      return y >= static_cast<int64_t>(clientBottom) - barHeight / 2 && y <= clientBottom;
    default:
      return x >= 0 && x < barWidth && y >= 0 && y < barHeight;
  }
}

// Asks for a slide only when the bar's state disagrees with the pointer, so repeated mouse moves
// on the same side start nothing new.
BarSlide TrackSlide(bool shown, bool inside) {
  if (!shown && inside) return BarSlide::kShow;
  if (shown && !inside) return BarSlide::kHide;
  return BarSlide::kNone;
}

// Builds the name in a fixed order: course kind, state, alignment. Kind 11 with the handle and
// alignment 7 gives "btn_tool_popup_en_handle_l.png". No separator is added after the resource
// folder, so it must end with its own.
std::wstring BottomBarPicture(std::wstring_view resources, int courseKind, int alignment, bool handle) {
  std::wstring name(resources);
  name += L"Main\\btn_tool_popup";
  switch (courseKind) {
    case 1:
      name += L"_cc";
      break;
    case 11:
      name += L"_en";
      break;
    case 12:
      name += L"_en2";
      break;
    default:
      break;
  }
  name += handle ? L"_handle" : L"_nor";
  if (alignment == 7) name += L"_l";
  return name + L".png";
}

// Turns a printed number into a 1-based page by its distance from the first label: printed 15 with
// a first label of 11 is page 5. Results before the document become page 1 and those past it the
// last page; a page count below 1 sets no upper limit.
int StartPageOf(int startPrinted, bool firstHasLabel, int firstNumber, int pageCount) {
  if (!firstHasLabel) return 1;
  const int64_t page = static_cast<int64_t>(startPrinted) - firstNumber + 1;
  if (page < 1) return 1;
  if (pageCount >= 1 && page > pageCount) return pageCount;
  return static_cast<int>(page);
}

std::wstring ReaderWindowTitle(std::wstring_view textbookTitle, std::wstring_view displayName,
                               std::wstring_view suffix) {
  std::wstring title(textbookTitle.empty() ? displayName : textbookTitle);
  if (!suffix.empty()) {
    title += L" - ";
    title += suffix;
  }
  return title;
}

// Joins consecutive labels into runs: 1, 2, 3, 7 becomes "1 ~ 3, 7 ~ 7". A repeated or falling
// number starts a new run, so the order of the input matters.
std::wstring PrintedPageRuns(const std::vector<int>& labelNumbers) {
  std::wstring text;
  size_t i = 0;
  while (i < labelNumbers.size()) {
    size_t j = i;
    while (j + 1 < labelNumbers.size() &&
           static_cast<int64_t>(labelNumbers[j + 1]) == labelNumbers[j] + int64_t{1})
      ++j;
    // Each run ends with a separator; the loop below strips the last one.
    text += std::to_wstring(labelNumbers[i]) + L" ~ " + std::to_wstring(labelNumbers[j]) + L", ";
    i = j + 1;
  }
  while (!text.empty() && (text.back() == L',' || text.back() == L' ')) text.pop_back();
  return text;
}

// The range is taken from the front and back labels, not from a search for the smallest and
// largest, so the labels must ascend. With labels 1, 2, 3, 7, a 9 is answered with the span "1 ~
// 7", while a 5 that the lookup refuses gets the runs, which show the gap. An empty lookup
// function counts as not found.
PageNumberCheck CheckPrintedPageNumber(int n, const std::vector<int>& labelNumbers,
                                       const std::function<bool(int)>& found) {
  PageNumberCheck check;
  const int first = labelNumbers.empty() ? 0 : labelNumbers.front();
  const int last = labelNumbers.empty() ? 0 : labelNumbers.back();
  if (n >= first && n <= last && found && found(n)) {
    check.valid = true;
    return check;
  }
  if (n < first || n > last)
    check.rangeText = std::to_wstring(first) + L" ~ " + std::to_wstring(last);
  else
    check.rangeText = PrintedPageRuns(labelNumbers);
  return check;
}

std::wstring PageNumberMessage(std::wstring_view rangeText) {
  std::wstring text =
      L"\uC815\uD655\uD55C \uD398\uC774\uC9C0 \uBC88\uD638\uB97C \uC785\uB825\uD558\uC138\uC694.\n(";
  text += rangeText;
  return text + L")";
}

// Works like a browser history: the current page again records nothing, and a new page drops the
// entries ahead. With 3, 8, 12 and the index on 8, going to 20 leaves 3, 8, 20. The index must
// name an existing entry whenever the list is not empty.
bool PageHistory::Go(int page) {
  if (!entries.empty() && entries[index] == page) return false;
  if (!entries.empty()) entries.resize(index + 1);
  entries.push_back(page);
  if (entries.size() > kMaxEntries) entries.erase(entries.begin());
  // Set after the oldest entry may have been erased, since that shifts the rest down by one.
  index = entries.size() - 1;
  return true;
}

std::optional<int> PageHistory::Back() {
  if (entries.empty() || index == 0) return std::nullopt;
  return entries[--index];
}

std::optional<int> PageHistory::Forward() {
  // Adding to the index, rather than subtracting from the size, keeps an empty list from wrapping
  // the unsigned value.
  if (index + 1 >= entries.size()) return std::nullopt;
  return entries[++index];
}

// Steps by ten without snapping to round values: 95 goes to 105, and 395 stops at 400.
int ZoomStepPercent(int value, bool larger) {
  const int64_t next = static_cast<int64_t>(value) + (larger ? 10 : -10);
  return static_cast<int>(std::clamp<int64_t>(next, 10, 400));
}

int BarFitPercent(int fitZoom) { return std::min(fitZoom, 400); }

int BarZoomOfResolution(double renderResolution, double deviceResolution) {
  // The negated comparison also turns away NaN, which fails every ordered comparison.
  if (!(deviceResolution > 0) || !std::isfinite(renderResolution) || !std::isfinite(deviceResolution))
    return 0;
  const double percent = std::round(renderResolution * 100.0 / deviceResolution);
  if (!(percent > 0)) return 0;
  // The limit is applied before the conversion, so a huge or infinite percentage never reaches the
  // int cast. Resolutions 108 and 72 give 150.
  return percent > 400 ? 400 : static_cast<int>(percent);
}

int TypedZoomPercent(std::wstring_view text) { return ReadBase10Prefix(text); }

// Ignores case one character at a time; the length test first keeps the index valid in both
// strings. The focus key rules compare window class names through it as well.
bool SameDocumentName(std::wstring_view listName, std::wstring_view documentName) {
  if (listName.size() != documentName.size()) return false;
  for (size_t i = 0; i < listName.size(); ++i)
    if (std::towlower(static_cast<wint_t>(listName[i])) !=
        std::towlower(static_cast<wint_t>(documentName[i])))
      return false;
  return true;
}

// Resizes the table to one title per page index up to last, keeps titles already there, inserts
// the chapters found in nodes, then carries titles forward over the pages between them.
// lastChapterPage is read as well as written: if no chapter is accepted, its incoming value still
// steers the filling.
void FillChapterTable(std::vector<std::wstring>& table, int& lastChapterPage, int first, int last,
                      const std::vector<TocNode>& nodes) {
  // The cast comes before the addition so that the largest int does not overflow; a negative last
  // gives an empty table and a top of -1.
  const size_t size = last < 0 ? 0 : std::min<size_t>(static_cast<size_t>(last) + 1, kMaxChapterTable);
  const int top = static_cast<int>(size) - 1;
  // Titles by index into a pool, so that an insertion moves numbers, not strings.
  std::vector<std::wstring> pool(1);
  // Id 0 means no title, which is why the pool starts with one unused entry.
  std::vector<uint32_t> ids(size, 0);
  for (size_t i = 0; i < std::min(table.size(), size); ++i) {
    if (table[i].empty()) continue;
    pool.push_back(table[i]);
    ids[i] = static_cast<uint32_t>(pool.size() - 1);
  }
  size_t taken = 0;
  for (const TocNode& node : nodes) {
    if (node.name != L"toc") continue;
    // A chapter without a label ends the whole scan, while one without a page is merely skipped.
    if (!node.label) break;
    if (!node.page || node.page->empty()) continue;
    // More chapters than pages only push titles out of the table.
    if (++taken > size) break;
    const int p = ReadBase10Prefix(*node.page);
    if (p < first || p < 0 || p > top) continue;
    pool.push_back(*node.label);
    // Inserting moves the titles at p and after it one page on, and the pop that follows restores
    // the size. Two chapters on the same page therefore end up with the later one at p and the
    // earlier one at p + 1.
    ids.insert(ids.begin() + p, static_cast<uint32_t>(pool.size() - 1));
    ids.pop_back();
    // Holds the page of the last accepted node, which is not the highest page if the nodes are out
    // of order.
    lastChapterPage = p;
  }
  if (lastChapterPage > top) lastChapterPage = top;
  if (lastChapterPage >= 0 && top >= 0) {
    uint32_t recent = 0;
    // Blank pages take the title before them. With A on 1, B on 4 and a top of 6, page 0 stays
    // blank, 1 to 3 read A and 4 to 6 read B.
    for (int i = std::max(first, 0); i <= lastChapterPage; ++i) {
      if (ids[i])
        recent = ids[i];
      else
        ids[i] = recent;
    }
    // Overwrites whatever lies past the last chapter page, including old titles that the
    // insertions pushed there.
    for (int i = lastChapterPage + 1; i <= top; ++i) ids[i] = ids[lastChapterPage];
  }
  table.assign(size, std::wstring());
  for (size_t i = 0; i < size; ++i)
    if (ids[i]) table[i] = pool[ids[i]];
}

std::optional<ReaderPanelKind> PanelOfCommand(unsigned id) {
  switch (id) {
    case 23368:
      return ReaderPanelKind::kOutline;
    case 23341:
      return ReaderPanelKind::kSearch;
    case 32864:
      return ReaderPanelKind::kThumbnails;
    case 32892:
      return ReaderPanelKind::kBookmarks;
    case 33157:
      return ReaderPanelKind::kAnnotations;
    case 33290:
      return ReaderPanelKind::kAttachments;
    case 33327:
      return ReaderPanelKind::kLayers;
    default:
      return std::nullopt;
  }
}

int PanelTemplate(ReaderPanelKind kind) {
  switch (kind) {
    case ReaderPanelKind::kOutline:
      return 23356;
    case ReaderPanelKind::kSearch:
      return 23355;
    case ReaderPanelKind::kThumbnails:
      return 30723;
    case ReaderPanelKind::kBookmarks:
      return 23354;
    case ReaderPanelKind::kAnnotations:
      return 30728;
    case ReaderPanelKind::kAttachments:
      return 30729;
    case ReaderPanelKind::kLayers:
      return 30730;
  }
  return 0;
}

// The search panel is placed anew each time; another panel only when it is 10 pixels or less in a
// direction or does not overlap the desktop. Merely touching an edge is no overlap.
bool PanelNeedsPlacing(ReaderPanelKind kind, const SkinRect& panel, const SkinRect& desktop) {
  if (kind == ReaderPanelKind::kSearch) return true;
  const int64_t w = static_cast<int64_t>(panel.right) - panel.left;
  const int64_t h = static_cast<int64_t>(panel.bottom) - panel.top;
  const bool meets = panel.left < desktop.right && panel.right > desktop.left && panel.top < desktop.bottom &&
                     panel.bottom > desktop.top;
  return w <= 10 || h <= 10 || !meets;
}

// Splits the rectangle at its middle height: upper panels end there and lower ones start there. In
// a 1000 by 800 area at the origin, a 300 by 400 panel goes to (700, 0) for bookmarks and (700,
// 400) for thumbnails.
PanelPoint PanelPlace(ReaderPanelKind kind, const SkinRect& r, int w, int h) {
  const int m = static_cast<int>((static_cast<int64_t>(r.top) + r.bottom) / 2);
  const int above = Clamp64(static_cast<int64_t>(m) - h);
  const int right = Clamp64(static_cast<int64_t>(r.right) - w);
  switch (kind) {
    case ReaderPanelKind::kOutline:
    case ReaderPanelKind::kAnnotations:
      return {r.left, above};
    case ReaderPanelKind::kBookmarks:
      return {right, above};
    case ReaderPanelKind::kThumbnails:
    case ReaderPanelKind::kAttachments:
    case ReaderPanelKind::kLayers:
      return {right, m};
    case ReaderPanelKind::kSearch:
      return {r.left, m};
  }
  return {};
}

// Centres the panel over the button with a 30 pixel gap below it. The result is not held to the
// screen: a button from 100 to 140 and a 300 wide panel give x -30.
PanelPoint SearchPanelOverButton(const SkinRect& button, int w, int h) {
  const int64_t centre = (static_cast<int64_t>(button.left) + button.right) / 2;
  return {Clamp64(centre - w / 2), Clamp64(static_cast<int64_t>(button.top) - h - 30)};
}

std::optional<PageIconRequest> ReadPageIconRequest(const void* data, size_t byteCount) {
  // An odd byte count cannot be whole 16-bit units, so it is refused like empty or oversized data.
  if (!data || byteCount == 0 || byteCount % 2 != 0 || byteCount > kMaxCopyDataBytes) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::wstring text;
  text.reserve(byteCount / 2);
  for (size_t i = 0; i < byteCount / 2; ++i) {
    // Joins the bytes low one first, so the data needs no particular alignment.
    const wchar_t unit = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (unit == 0) break;  // a sender's terminator ends the text
    text += unit;
  }
  PageIconRequest request;
  // Only the first bar separates: "12|a|b" gives label "12" and target "a|b". Without one the
  // whole text is the target.
  const size_t bar = text.find(L'|');
  if (bar == std::wstring::npos) {
    request.target = text;
  } else {
    request.label = text.substr(0, bar);
    request.target = text.substr(bar + 1);
  }
  return request;
}

namespace {

bool SameClass(std::wstring_view a, std::wstring_view b) { return SameDocumentName(a, b); }

constexpr unsigned kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkRight = 0x27, kVkInsert = 0x2D,
                   kVkDelete = 0x2E;
constexpr unsigned kCopy = 57634, kCut = 57635, kPaste = 57637;

}  // namespace

// Ctrl is tested before Shift, so Ctrl+Shift+Insert copies rather than pastes. Classes other than
// the two named here get the default rule.
FocusKeyRule FocusKeyRuleFor(std::wstring_view focusClass, unsigned vk, bool ctrl, bool shift) {
  if (SameClass(focusClass, L"Edit")) return {FocusKeyAction::kUntranslated, 0};
  if (!SameClass(focusClass, L"RICHEDIT50W")) return {};
  if (ctrl) {
    if (vk == kVkInsert || vk == 'C') return {FocusKeyAction::kPostCommand, kCopy};
    if (vk == 'V') return {FocusKeyAction::kPostCommand, kPaste};
    if (vk == 'X') return {FocusKeyAction::kPostCommand, kCut};
    return {FocusKeyAction::kUntranslated, 0};
  }
  if (shift) {
    if (vk == kVkInsert) return {FocusKeyAction::kPostCommand, kPaste};
    if (vk == kVkDelete) return {FocusKeyAction::kPostCommand, kCut};
    return {FocusKeyAction::kUntranslated, 0};
  }
  if (vk == kVkEnd || vk == kVkHome || vk == kVkLeft || vk == kVkRight)
    return {FocusKeyAction::kSendToControl, 0};
  return {FocusKeyAction::kUntranslated, 0};
}

}  // namespace kv::reader
