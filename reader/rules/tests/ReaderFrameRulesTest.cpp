/*
 * Checks the reader frame's rules for bar and panel placement, page numbers, zoom, chapter titles,
 * copied data and focus keys by passing plain values in and comparing what comes back, without
 * creating a window. Many tests walk a local table of rows, one input and its expected result per
 * row, and print the row's name or key value when it fails. Small helpers build the page labels,
 * contents nodes and UTF-16 bytes that the rules take. Tests share no state, but inside a test the
 * page history, chapter table and byte buffer carry over from one step to the next, so the order
 * of those lines matters.
 */
#include "reader/rules/ReaderFrameRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kv::reader;

// Free space is halved to centre a bar: for the top bar x is (1000 - 300) / 2 = 350 and y is (700
// - 50) / 2 = 325. Codes without a case of their own, such as 5 and 9 for the top bar, fall back
// to the centre.
TEST(ReaderFrameBars, EachAlignmentAndModePlacesTheBars) {
  // Width and height come first, then the client's origin on the screen. That origin matters only
  // to the rows placed in screen coordinates: 50 + 350 = 400 and y 20 in mode 3 of code 2.
  const ClientBox client{1000, 700, 50, 20};
  // Docking widens the bar to the client's 1000 but leaves x at 400, the value worked out from the
  // undocked width of 300.
  const struct {
    const char* what;
    int code, mode;
    bool docked;
    BarPlace top;
  } tops[] = {
      {"0 centred", 0, 1, false, {350, 325, 300, 50}},
      {"1 left", 1, 1, false, {0, 325, 300, 50}},
      {"2 mode 1: top centre", 2, 1, false, {350, 0, 300, 50}},
      {"2 mode 2 as mode 1", 2, 2, false, {350, 0, 300, 50}},
      {"2 mode 3: on the screen", 2, 3, false, {400, 20, 300, 50, true, true}},
      {"2 mode 3 docked: the client width", 2, 3, true, {400, 20, 1000, 50, true, true}},
      {"2 mode 4: the corner", 2, 4, false, {0, 0, 300, 50}},
      {"3 right", 3, 1, false, {700, 325, 300, 50}},
      {"4 bottom", 4, 1, false, {350, 650, 300, 50}},
      {"5 centred", 5, 1, false, {350, 325, 300, 50}},
      {"9 centred", 9, 1, false, {350, 325, 300, 50}},
  };
  for (const auto& t : tops)
    EXPECT_EQ(TopBarPlace(t.code, t.mode, client, 300, 50, t.docked), t.top) << t.what;

  // Left, top, right and bottom of the first page. Code 6 lines the bar up with its right edge,
  // 600 - 400 = 200, and code 7 with its left edge, 100. Mode 3 of code 6 measures up from its
  // bottom, 640 - 29 = 611.
  const SkinRect page{100, 40, 600, 640};
  // Without a book, code 7 puts the bar at y 700, just below the client, and a collapsed bar then
  // has height 0 instead of 29.
  const struct {
    const char* what;
    int code, mode;
    bool expanded, bookOpen;
    BarPlace bottom;
  } bottoms[] = {
      {"0 centred", 0, 1, true, true, {300, 310, 400, 102}},
      {"1 left", 1, 1, true, true, {0, 310, 400, 102}},
      {"2 top", 2, 1, false, true, {300, 0, 400, 29}},
      {"3 right", 3, 1, true, true, {600, 310, 400, 102}},
      {"4 mode 1: its own height", 4, 1, true, true, {300, 620, 400, 102}},
      {"4 mode 3 expanded", 4, 3, true, true, {300, 598, 400, 102}},
      {"4 mode 2 collapsed: the handle", 4, 2, false, true, {300, 671, 400, 29}},
      {"5 top", 5, 1, true, true, {300, 0, 400, 102}},
      {"6 mode 1: the page's right edge", 6, 1, true, true, {200, 620, 400, 102}},
      {"6 mode 3: above the page's bottom", 6, 3, false, true, {200, 611, 400, 29}},
      {"7 the page's left edge", 7, 1, true, true, {100, 620, 400, 102}},
      {"7 without a book, collapsed", 7, 1, false, false, {100, 700, 400, 0, false, true}},
      {"7 without a book, expanded", 7, 1, true, false, {100, 700, 400, 102, false, true}},
      {"8 centred", 8, 1, false, true, {300, 310, 400, 29}},
  };
  for (const auto& b : bottoms) {
    BottomBarInput in;
    in.code = b.code;
    in.mode = b.mode;
    in.client = client;
    in.w = 400;
    // This height places the bar in the centred and mode 1 rows, while the resulting bar is 102
    // high expanded or 29 collapsed. So y is (700 - 80) / 2 = 310 or 700 - 80 = 620, but modes 2
    // and 3 of code 4 use the real height: 700 - 102 = 598 and 700 - 29 = 671.
    in.h = 80;
    in.expanded = b.expanded;
    in.bookOpen = b.bookOpen;
    in.firstPage = page;
    EXPECT_EQ(BottomBarPlace(in), b.bottom) << b.what;
  }
  // Hostile sizes stay within int.
  BottomBarInput wide;
  // Right alignment subtracts the bar's width from the client's, here INT_MIN - INT_MAX, which no
  // int can hold. The result must stop at INT_MIN, since signed overflow is undefined.
  wide.code = 3;
  wide.client = {INT_MIN, INT_MAX};
  wide.w = INT_MAX;
  EXPECT_EQ(BottomBarPlace(wide).x, INT_MIN);
  // The same limit for the bottom-aligned top bar, where the client's height minus the bar's
  // height underflows.
  EXPECT_EQ(TopBarPlace(4, 1, {0, INT_MIN}, 10, INT_MAX, false).y, INT_MIN);
}

// The band that reveals a bar depends on its alignment, and the edges differ: rectangles exclude
// their right and bottom edge, while the bottom bar's bands include their last row.
TEST(ReaderFrameBars, ThePointerSlidesTheBarsByTheirBands) {
  // With a height of 60, the upper half ends at 30, so for alignment 2 y 10 is inside and y 40 is
  // not. At x 0 the whole rectangle counts and y 40 is inside again.
  const SkinRect bar{0, 0, 1280, 60};
  const struct {
    const char* what;
    int alignment, x, y;
    bool inside;
  } tops[] = {
      {"2: upper half of the band", 2, 400, 10, true},
      {"2: lower half is not enough", 2, 400, 40, false},
      {"2: at the left edge the rectangle decides", 2, 0, 40, true},
      {"2: below the band", 2, 400, 90, false},
      {"0: any x within the band's height", 0, 5000, 59, true},
      {"4: below", 4, 10, 60, false},
      {"5: in the rectangle", 5, 1279, 59, true},
      {"5: right of it", 5, 1280, 10, false},
  };
  for (const auto& t : tops) EXPECT_EQ(TopBarTrackInside(t.alignment, t.x, t.y, bar), t.inside) << t.what;

  // The arguments after the pointer are client height 800, bar width 400 and bar height 102. For
  // alignment 4 the band starts at 800 - 102 / 2 = 749, so 749 is inside and 748 is not. For
  // alignment 7 the point is tested against the bar's own 400 by 102 area.
  const struct {
    const char* what;
    int alignment, x, y;
    bool inside;
  } bottoms[] = {
      {"4: the lower half-bar band", 4, 300, 760, true},
      {"4: its edge", 4, 300, 749, true},
      {"4: above it", 4, 300, 748, false},
      {"4: below the client", 4, 300, 801, false},
      {"0: the bar's height from the top", 0, 9999, 102, true},
      {"2: below it", 2, 0, 103, false},
      {"7: the bar's own rectangle", 7, 10, 10, true},
      {"7: outside it", 7, 500, 10, false},
  };
  for (const auto& b : bottoms)
    EXPECT_EQ(BottomBarTrackInside(b.alignment, b.x, b.y, 800, 400, 102), b.inside) << b.what;

  // The first argument says whether the bar is out now, the second whether the pointer is in its
  // band. A slide starts only when the two differ, so repeated pointer moves don't restart it.
  EXPECT_EQ(TrackSlide(false, true), BarSlide::kShow);
  EXPECT_EQ(TrackSlide(true, false), BarSlide::kHide);
  EXPECT_EQ(TrackSlide(true, true), BarSlide::kNone);
  EXPECT_EQ(TrackSlide(false, false), BarSlide::kNone);
}

// The name is built from parts: the course kind picks the infix (1 gives cc, 11 en, 12 en2, and 0
// and 2 none), the last argument picks the handle picture over the normal one, and alignment 7
// adds the _l ending.
TEST(ReaderFrameBars, PicturesFollowTheCourseKindAndAlignment) {
  EXPECT_EQ(BottomBarPicture(L"R\\", 0, 4, true), L"R\\Main\\btn_tool_popup_handle.png");
  EXPECT_EQ(BottomBarPicture(L"R\\", 1, 7, true), L"R\\Main\\btn_tool_popup_cc_handle_l.png");
  EXPECT_EQ(BottomBarPicture(L"R\\", 11, 4, false), L"R\\Main\\btn_tool_popup_en_nor.png");
  EXPECT_EQ(BottomBarPicture(L"R\\", 12, 7, false), L"R\\Main\\btn_tool_popup_en2_nor_l.png");
  EXPECT_EQ(BottomBarPicture(L"R\\", 2, 7, false), L"R\\Main\\btn_tool_popup_nor_l.png");
}

// A printed page number becomes a position counted from 1: 7 - 5 + 1 = 3 when labels start at 5.
// The result is held between 1 and the page count, so 500 gives 20, and a book without labels
// starts at 1.
TEST(ReaderFrameStart, StartPageAndTitle) {
  // In the hostile rows the subtraction itself exceeds int, INT_MAX - INT_MIN for one, so it has
  // to be done in a wider type or checked before the result is limited.
  const struct {
    const char* what;
    int start;
    bool labelled;
    int first, pages, expected;
  } cases[] = {
      {"labels from 5: page 7 is the third", 7, true, 5, 20, 3},
      {"the first printed page", 5, true, 5, 20, 1},
      {"below the first printed page", 3, true, 5, 20, 1},
      {"page 1 without a label", 7, false, 5, 20, 1},
      {"past the book's end", 500, true, 5, 20, 20},
      {"hostile numbers", INT_MAX, true, INT_MIN, 20, 20},
      {"hostile numbers below", INT_MIN, true, INT_MAX, 20, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartPageOf(c.start, c.labelled, c.first, c.pages), c.expected) << c.what;

  // The book's title wins and the file name stands in only when it is empty. An empty last part
  // also drops the separator.
  EXPECT_EQ(ReaderWindowTitle(L"Science 3", L"book.pdf", L"TextBook"), L"Science 3 - TextBook");
  EXPECT_EQ(ReaderWindowTitle(L"", L"book.pdf", L"TextBook"), L"book.pdf - TextBook");
  EXPECT_EQ(ReaderWindowTitle(L"Science 3", L"book.pdf", L""), L"Science 3");
}

// Expands inclusive runs into single page numbers, in the order given: {1, 10}, {21, 30} becomes
// twenty labels with a gap from 11 to 20.
std::vector<int> Labels(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> numbers;
  for (const auto& r : runs)
    for (int n = r.first; n <= r.second; ++n) numbers.push_back(n);
  return numbers;
}

// Two kinds of hint are given for a wrong number. One inside the overall range but in a gap, such
// as 15, gets all the runs; one outside it, such as 40 or 0, gets only the first and last label. A
// valid number gets an empty text.
TEST(ReaderFramePages, ThePrintedPageCheckShowsTheRunsOrTheRange) {
  const std::vector<int> labels = Labels({{1, 10}, {21, 30}});
  // The check asks this callback whether a page exists rather than searching the labels itself. It
  // holds the labels by reference, so they must outlive it.
  const auto found = [&](int n) { return std::find(labels.begin(), labels.end(), n) != labels.end(); };
  const struct {
    int n;
    bool valid;
    const wchar_t* range;
  } cases[] = {
      {15, false, L"1 ~ 10, 21 ~ 30"},
      {40, false, L"1 ~ 30"},
      {0, false, L"1 ~ 30"},
      {1, true, L""},
      {30, true, L""},
      {21, true, L""},
  };
  for (const auto& c : cases) {
    const PageNumberCheck check = CheckPrintedPageNumber(c.n, labels, found);
    EXPECT_EQ(check.valid, c.valid) << c.n;
    EXPECT_EQ(check.rangeText, c.range) << c.n;
  }
  // The range text goes in parentheses on a second line, after the Korean request to enter a
  // correct page number.
  EXPECT_EQ(PageNumberMessage(L"1 ~ 10, 21 ~ 30"),
            L"\uC815\uD655\uD55C \uD398\uC774\uC9C0 \uBC88\uD638\uB97C \uC785\uB825\uD558\uC138\uC694.\n(1 ~ "
            L"10, 21 ~ "
            L"30)");
  // Labels that are no numbers count as 0 and break the runs; a lone page is a run of one.
  EXPECT_EQ(PrintedPageRuns({0, 0, 3, 4, 9}), L"0 ~ 0, 0 ~ 0, 3 ~ 4, 9 ~ 9");
  EXPECT_EQ(PrintedPageRuns({}), L"");
  // INT_MAX followed by INT_MIN must not be joined: testing for a neighbour with a plain previous
  // + 1 would overflow here and could make the two look consecutive.
  EXPECT_EQ(PrintedPageRuns({INT_MAX, INT_MIN}), L"2147483647 ~ 2147483647, -2147483648 ~ -2147483648");
  // Within the range but naming no page.
  EXPECT_FALSE(CheckPrintedPageNumber(5, {1, 10}, [](int) { return false; }).valid);
  // With no labels the answer is invalid without calling the callback, which is null here.
  EXPECT_FALSE(CheckPrintedPageNumber(0, {}, nullptr).valid);
}

// The history is a list with a position in it. Going back or forward moves the position and
// returns the page there, or nothing at either end, and a failed step leaves the position where it
// was.
TEST(ReaderFramePages, TheHistoryRecordsGotosAndDropsTheForwardEntries) {
  PageHistory history;
  EXPECT_EQ(history.Back(), std::nullopt);
  EXPECT_EQ(history.Forward(), std::nullopt);
  EXPECT_TRUE(history.Go(5));
  EXPECT_EQ(history.Index(), 0u);
  EXPECT_FALSE(history.Go(5));  // the page shown adds nothing
  EXPECT_TRUE(history.Go(9));
  EXPECT_TRUE(history.Go(12));
  // The list is 5, 9, 12 at this point with 12 current, so two steps back reach 5. The third
  // fails, and the step forward that follows lands on 9, not 5.
  EXPECT_EQ(history.Back(), 9);
  EXPECT_EQ(history.Back(), 5);
  EXPECT_EQ(history.Back(), std::nullopt);
  EXPECT_EQ(history.Forward(), 9);
  EXPECT_TRUE(history.Go(20));  // a goto after going back drops 12
  // The extra parentheses keep the commas of the braced list from being read as separate macro
  // arguments.
  EXPECT_EQ(history.Entries(), (std::vector<int>{5, 9, 20}));
  EXPECT_EQ(history.Forward(), std::nullopt);
  EXPECT_EQ(history.Current(), 20);

  PageHistory full;
  // Past the limit the oldest entries go first: 1500 pages leave 501 to 1500, and the newest stays
  // current.
  for (int i = 1; i <= 1500; ++i) full.Go(i);
  EXPECT_EQ(full.Entries().size(), PageHistory::kMaxEntries);
  EXPECT_EQ(full.Entries().front(), 501);
  EXPECT_EQ(full.Current(), 1500);
}

// Stepped and fitted zooms are limited while typed ones are not. Steps from 100 give 110 and 90,
// and results stay within 10 to 400, so -50 upwards gives 10.
TEST(ReaderFramePages, ZoomStepsAndTypedZooms) {
  const struct {
    int value;
    bool larger;
    int expected;
  } steps[] = {{15, false, 10},      {395, true, 400},     {100, true, 110}, {100, false, 90},
               {INT_MAX, true, 400}, {INT_MIN, false, 10}, {-50, true, 10}};
  for (const auto& s : steps) EXPECT_EQ(ZoomStepPercent(s.value, s.larger), s.expected) << s.value;
  EXPECT_EQ(BarFitPercent(650), 400);
  EXPECT_EQ(BarFitPercent(87), 87);
  // The zoom is the resolution as a percentage of the base: 144 * 100 / 96 = 150. Five times the
  // base would be 500 and is cut to 400, and a base of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(BarZoomOfResolution(144, 96), 150);
  EXPECT_EQ(BarZoomOfResolution(96 * 5, 96), 400);
  EXPECT_EQ(BarZoomOfResolution(72, 0), 0);
  EXPECT_EQ(TypedZoomPercent(L"500"), 500);  // typed values are not clamped here
  // Reading stops at the first character that is no digit, so a trailing percent sign is harmless,
  // and text with no leading number gives 0.
  EXPECT_EQ(TypedZoomPercent(L"120 %"), 120);
  EXPECT_EQ(TypedZoomPercent(L"99999999999999"), INT_MAX);  // saturated, never wrapped
  EXPECT_EQ(TypedZoomPercent(L"abc"), 0);
}

// A null argument leaves the field unset, which differs from an empty string: Toc(L"Empty page",
// L"") has a page field with nothing in it, and the rules must cope with both.
TocNode Toc(const wchar_t* label, const wchar_t* page) {
  TocNode node{L"toc", std::nullopt, std::nullopt};
  if (label) node.label = label;
  if (page) node.page = page;
  return node;
}

// The table is indexed by printed page, so it has last page + 1 entries, and each chapter's title
// is carried forward until the next chapter starts.
TEST(ReaderFrameContents, TheChapterTableFillsFromTheTocNodes) {
  std::vector<std::wstring> table;
  int lastChapter = 0;
  // Printed pages 5 to 12.
  FillChapterTable(table, lastChapter, 5, 12,
                   {Toc(L"One", L"5"), TocNode{L"note", std::nullopt, std::nullopt}, Toc(L"Skipped", nullptr),
                    Toc(L"Empty page", L""), Toc(L"Two", L"8"), Toc(L"Three", L"10"), Toc(nullptr, L"11"),
                    Toc(L"After the end", L"11")});
  // Pages 0 to 12 give 13 entries, with those below the first printed page, 5, left empty.
  ASSERT_EQ(table.size(), 13u);
  // The last labelled node names page 11 but follows a node without a label and has no effect: the
  // last chapter stays at 10 and entry 11 still reads Three.
  EXPECT_EQ(lastChapter, 10);
  const std::vector<std::wstring> expected = {L"",    L"",    L"",    L"",      L"",      L"One",  L"One",
                                              L"One", L"Two", L"Two", L"Three", L"Three", L"Three"};
  EXPECT_EQ(table, expected);

  // Pages outside the printed range, negative ones and hostile numbers are ignored; the table
  // keeps its cap whatever the last label says.
  std::vector<std::wstring> capped;
  int capLast = 0;
  // A last page of INT_MAX also means that last page + 1 can't be computed in int before the cap
  // is applied.
  FillChapterTable(capped, capLast, 1, INT_MAX,
                   {Toc(L"Neg", L"-4"), Toc(L"Zero", L"0"), Toc(L"A", L"1"), Toc(L"Huge", L"99999999999"),
                    Toc(L"B", L"50000")});
  EXPECT_EQ(capped.size(), kMaxChapterTable);
  EXPECT_EQ(capLast, 50000);
  EXPECT_EQ(capped[0], L"");
  // A starts on page 1 and B on page 50000, so 49999 is the last entry that carries A.
  EXPECT_EQ(capped[49999], L"A");
  EXPECT_EQ(capped[kMaxChapterTable - 1], L"B");

  // Two chapters on one page: the later one is inserted before the earlier one, and the pages
  // after the last chapter page carry the later one's title.
  std::vector<std::wstring> same;
  int sameLast = 0;
  FillChapterTable(same, sameLast, 1, 4, {Toc(L"X", L"2"), Toc(L"Y", L"2")});
  EXPECT_EQ(same, (std::vector<std::wstring>{L"", L"", L"Y", L"Y", L"Y"}));
  // Without labels the table is the one entry of page 0.
  std::vector<std::wstring> none;
  int noneLast = 0;
  FillChapterTable(none, noneLast, 0, 0, {Toc(L"Z", L"0")});
  EXPECT_EQ(none, (std::vector<std::wstring>{L"Z"}));
  // The table still holds Z from the call before, so this also shows that an empty page range
  // clears old content.
  FillChapterTable(none, noneLast, 0, -1, {Toc(L"Z", L"0")});
  EXPECT_TRUE(none.empty());

  EXPECT_TRUE(SameDocumentName(L"Book.PDF", L"book.pdf"));
  EXPECT_FALSE(SameDocumentName(L"book.pdf", L"book2.pdf"));
}

// Each of the 1000 pages gets ten chapters. Since chapters on one page are inserted rather than
// overwritten, the table could grow with every duplicate; it must still end with the 1001 entries
// for pages 0 to 1000.
TEST(ReaderFrameContents, TenThousandChaptersForAThousandPagesStayBounded) {
  std::vector<TocNode> nodes;
  for (int i = 0; i < 10000; ++i) nodes.push_back(Toc(L"chapter", std::to_wstring(1 + i % 1000).c_str()));
  std::vector<std::wstring> table;
  int last = 0;
  FillChapterTable(table, last, 1, 1000, nodes);
  EXPECT_EQ(table.size(), 1001u);
  EXPECT_EQ(table[1000], L"chapter");
}

// Left panels sit at x 0 and right ones at 1280 - 250 = 1030. Outline, annotations and bookmarks
// end at the middle, 500 - 200 = 300, while the others start there.
TEST(ReaderFramePanels, PlacementByKind) {
  const SkinRect page{0, 0, 1280, 1000};  // m = 500
  const struct {
    ReaderPanelKind kind;
    PanelPoint at;
  } cases[] = {
      {ReaderPanelKind::kOutline, {0, 300}},        {ReaderPanelKind::kAnnotations, {0, 300}},
      {ReaderPanelKind::kBookmarks, {1030, 300}},   {ReaderPanelKind::kThumbnails, {1030, 500}},
      {ReaderPanelKind::kAttachments, {1030, 500}}, {ReaderPanelKind::kLayers, {1030, 500}},
      {ReaderPanelKind::kSearch, {0, 500}},
  };
  for (const auto& c : cases) EXPECT_EQ(PanelPlace(c.kind, page, 250, 200), c.at) << int(c.kind);
  // The panel is centred on the button, 620 - 300 / 2 = 470, and its bottom edge, 670 + 200 = 870,
  // stays 30 above the button's top.
  EXPECT_EQ(SearchPanelOverButton({600, 900, 640, 930}, 300, 200), (PanelPoint{470, 670}));

  const SkinRect desktop{0, 0, 1280, 1024};
  // A saved rectangle is dropped when it is too narrow to use, here 10 wide, or lies off the
  // desktop. Search is placed anew even for the rectangle that bookmarks may keep.
  EXPECT_TRUE(PanelNeedsPlacing(ReaderPanelKind::kOutline, {0, 0, 10, 300}, desktop));
  EXPECT_TRUE(PanelNeedsPlacing(ReaderPanelKind::kLayers, {2000, 0, 2300, 300}, desktop));
  EXPECT_FALSE(PanelNeedsPlacing(ReaderPanelKind::kBookmarks, {100, 100, 400, 400}, desktop));
  EXPECT_TRUE(PanelNeedsPlacing(ReaderPanelKind::kSearch, {100, 100, 400, 400}, desktop));

  const std::set<unsigned> ids = {23368, 23341, 32864, 32892, 33157, 33290, 33327};
  // Only the presence of a panel is checked here, not which one a command opens.
  for (unsigned id : ids) EXPECT_TRUE(PanelOfCommand(id).has_value()) << id;
  EXPECT_FALSE(PanelOfCommand(32801).has_value());
  EXPECT_EQ(PanelTemplate(ReaderPanelKind::kThumbnails), 30723);
}

// Low byte first, as Windows stores UTF-16, and built by hand so the bytes don't depend on the
// machine running the test. The terminator is optional because senders may or may not count it.
std::vector<unsigned char> Utf16(const std::u16string& text, bool terminator = false) {
  std::vector<unsigned char> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  if (terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// The text is split at the bar into label and target, and a counted terminator doesn't end up in
// the target. Without a bar the whole text is the target and the label is empty.
TEST(ReaderFrameCopyData, RequestsAreSplitAndBounded) {
  auto bytes = Utf16(u"Board|C:\\b1.dat", true);
  auto request = ReadPageIconRequest(bytes.data(), bytes.size());
  // Stops the test when there is no request, because the next lines dereference it.
  ASSERT_TRUE(request);
  EXPECT_EQ(request->label, L"Board");
  EXPECT_EQ(request->target, L"C:\\b1.dat");

  bytes = Utf16(u"C:\\only.dat");
  request = ReadPageIconRequest(bytes.data(), bytes.size());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->label, L"");
  EXPECT_EQ(request->target, L"C:\\only.dat");

  // Exactly the count given: a shorter count cuts the text.
  bytes = Utf16(u"ab|cdef");
  // Eight bytes are four characters, so only "ab|c" is read and the rest of the buffer is left
  // alone.
  request = ReadPageIconRequest(bytes.data(), 8);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->target, L"c");

  EXPECT_FALSE(ReadPageIconRequest(nullptr, 8));
  EXPECT_FALSE(ReadPageIconRequest(bytes.data(), 0));
  // An odd count would split a character, so it is refused rather than rounded down.
  EXPECT_FALSE(ReadPageIconRequest(bytes.data(), 7));
  // Two extra bytes keep the count even, so the refusal comes from the size limit and not from the
  // odd-count rule. Exactly the limit is accepted.
  std::vector<unsigned char> big(kMaxCopyDataBytes + 2, 'a');
  EXPECT_FALSE(ReadPageIconRequest(big.data(), big.size()));
  EXPECT_TRUE(ReadPageIconRequest(big.data(), kMaxCopyDataBytes));
}

// The window class decides first: a plain edit control gets its keys untranslated, a rich edit
// control has rules per key, and any other class lets normal handling continue.
TEST(ReaderFrameKeys, EditControlsKeepTheirKeys) {
  const unsigned kEnd = 0x23, kLeft = 0x25, kInsert = 0x2D, kDelete = 0x2E, kNext = 0x22;
  // For the rich edit control both shortcut families must give the same command: Ctrl+C and
  // Ctrl+Insert 57634, Ctrl+X and Shift+Delete 57635, Ctrl+V and Shift+Insert 57637. Modifiers
  // matter, since End alone is sent to the control while Shift+End is left untranslated.
  const struct {
    const wchar_t* cls;
    unsigned vk;
    bool ctrl, shift;
    FocusKeyAction action;
    unsigned command;
  } cases[] = {
      {L"Edit", 'C', true, false, FocusKeyAction::kUntranslated, 0},
      {L"Edit", kNext, false, false, FocusKeyAction::kUntranslated, 0},
      {L"RICHEDIT50W", kEnd, false, false, FocusKeyAction::kSendToControl, 0},
      {L"RICHEDIT50W", kLeft, false, false, FocusKeyAction::kSendToControl, 0},
      {L"RICHEDIT50W", kNext, false, false, FocusKeyAction::kUntranslated, 0},
      {L"RICHEDIT50W", kInsert, false, true, FocusKeyAction::kPostCommand, 57637},
      {L"RICHEDIT50W", kDelete, false, true, FocusKeyAction::kPostCommand, 57635},
      {L"RICHEDIT50W", kEnd, false, true, FocusKeyAction::kUntranslated, 0},
      {L"RICHEDIT50W", kInsert, true, false, FocusKeyAction::kPostCommand, 57634},
      {L"RICHEDIT50W", 'C', true, false, FocusKeyAction::kPostCommand, 57634},
      {L"RICHEDIT50W", 'V', true, false, FocusKeyAction::kPostCommand, 57637},
      {L"RICHEDIT50W", 'X', true, false, FocusKeyAction::kPostCommand, 57635},
      {L"RICHEDIT50W", 'A', true, false, FocusKeyAction::kUntranslated, 0},
      {L"KaviroPage", 'C', true, false, FocusKeyAction::kContinue, 0},
  };
  for (const auto& c : cases) {
    const FocusKeyRule rule = FocusKeyRuleFor(c.cls, c.vk, c.ctrl, c.shift);
    EXPECT_EQ(rule.action, c.action) << c.vk;
    // The command is 0 unless the action posts one, so a stray command on another action fails
    // too.
    EXPECT_EQ(rule.command, c.command) << c.vk;
  }
}

}  // namespace
