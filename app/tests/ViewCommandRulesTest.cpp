/*
 * Checks the rules that turn a command id and a hand-filled ViewCommandState into menu state,
 * fits, zooms, arrow moves and page steps, without opening a window or a book. Most checks are
 * tables walked by a loop, so a new rule usually means a new row. The toolbar's short ids are
 * first tied to their classic ids, and later tests then use either form. State fields a test does
 * not set keep their defaults, and several expectations of a disabled command depend on that.
 */
#include "app/ViewCommandRules.h"

#include <gtest/gtest.h>

using namespace kv::app;

TEST(ViewCommandRules, ShortIdsActAsTheClassicIdTheyDuplicate) {
  const struct {
    int shortId, classicId;
  } cases[] = {{313, 32771}, {314, 32772}, {312, 32796}, {315, 32797}, {310, 32779},
               {311, 32823}, {309, 32786}, {307, 32787}, {306, 32826}, {305, 32840},
               {304, 32842}, {319, 32803}, {320, 32804}, {321, 32859}, {322, 32860},
               {323, 32813}, {324, 32814}, {318, 32829}, {317, 32831}, {303, 57607}};
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalViewCommand(c.shortId), c.classicId) << c.shortId;
    // A classic id maps to itself, so mapping an id that is already canonical changes nothing: 311
    // gives 32823, and 32823 gives 32823 again.
    EXPECT_EQ(canonicalViewCommand(c.classicId), c.classicId);
  }
  // The same table answers both: a short id has the classic id's menu state and fit.
  ViewCommandState s;
  // Fit mode 2 is the one that 32823 selects, so its short id 311 must come back ticked through
  // the same lookup.
  s.fitMode = 2;
  EXPECT_EQ(viewCommandUpdate(311, s).check, 1);
  EXPECT_EQ(fitOfCommand(311), 2);
  EXPECT_EQ(viewModeOfCommand(321), 3);
  // Ids in the range without a classic twin are no view command.
  for (int id : {300, 301, 302, 308, 316}) EXPECT_EQ(canonicalViewCommand(id), id);
  EXPECT_FALSE(viewCommandUpdate(308, s).handled);
}

TEST(ViewCommandRules, UpdateRules) {
  ViewCommandState open;
  // Only next and last are allowed here; previous and first stay at their defaults, which is why
  // 32771 is expected disabled. View mode 3 ticks 32859 and also disables the animation command
  // 32813. History index 1 of 3 has a neighbour on both sides.
  open.bookAttached = open.bookOpen = true;
  open.viewMode = 3;
  open.fitMode = 1;
  open.toolCommandId = 32842;
  open.canGoNext = open.canGoLast = true;
  open.historyIndex = 1;
  open.historyCount = 3;
  ViewCommandState none;  // no book
  // A book with article threads, the find options on, but none of the windows and layers that
  // its dialog, search and article commands drive.
  ViewCommandState bare = open;
  // Copied from the open state, so the book is still open: a command disabled here but enabled in
  // the full state below lacks only its window or layer. The find options are set already, to show
  // that a tick stays while its command is disabled.
  bare.hasArticles = true;
  bare.findMatchCase = bare.findWholeWord = true;
  // The tick of 33770 is the inverse of this flag, while 33772 is ticked directly by
  // readRightToLeft.
  bare.startAtLeft = true;
  ViewCommandState full = bare;
  full.articleLayer = full.searchPanel = full.documentPropertiesDialog = full.preferencesDialog = true;
  full.readRightToLeft = true;

  const struct {
    const char* what;
    // A reference, not a copy: the states above must outlive the table and keep their values until
    // the loop has run.
    const ViewCommandState& state;
    int id;
    bool enabled;
    // 1 is ticked, 0 is unticked and -1 means the command carries no tick at all.
    int check;
  } cases[] = {
      {"fit page ticked in fit mode 1", open, 32779, true, 1},
      {"fit width not", open, 32823, true, 0},
      {"the view mode ticked", open, 32859, true, 1},
      {"another mode not", open, 32804, true, 0},
      {"hand tool ticked", open, 32842, true, 1},
      {"zoom-in tool not", open, 32826, true, 0},
      {"previous at the first page", open, 32771, false, -1},
      {"next page", open, 32772, true, -1},
      {"back with an entry before", open, 32831, true, -1},
      {"forward with an entry after", open, 32829, true, -1},
      {"rotation with an open book", open, 32814, true, -1},
      {"rotation without", none, 32815, false, -1},
      {"save a copy without a book", none, 57611, false, -1},
      {"animation only in page modes", open, 32813, false, 0},
      {"slide show off", open, 32818, true, 0},
      {"select all always", none, 57642, true, -1},
      {"copy without a selection", open, 57634, false, -1},
      {"paste with no layer that can", open, 57637, false, -1},
      {"back without history", none, 32831, false, -1},
      {"forward without history", none, 32829, false, -1},
      {"document properties without its dialog", bare, 32887, false, -1},
      {"document properties with it", full, 32887, true, -1},
      {"document properties without a book", none, 32887, false, -1},
      {"preferences without its dialog", bare, 32890, false, -1},
      {"preferences with it", full, 32890, true, -1},
      {"case-sensitive without a search", bare, 32868, false, 1},
      {"case-sensitive ticked by the option", full, 32868, true, 1},
      {"whole words without a search", bare, 32869, false, 1},
      {"whole words with one", full, 32869, true, 1},
      {"read article without the article layer", bare, 33797, false, 0},
      {"read article with it", full, 33797, true, 0},
      {"read article without threads", open, 33797, false, 0},
      {"start at left: ticked when spreads start on the right", none, 33770, true, 1},
      {"start at left set", bare, 33770, true, 0},
      {"right to left clear", bare, 33772, true, 0},
      {"right to left set", full, 33772, true, 1},
  };
  for (const auto& c : cases) {
    const CommandUpdate u = viewCommandUpdate(c.id, c.state);
    // Without this check, an id that has lost its rule could still pass on the default values of
    // the result.
    EXPECT_TRUE(u.handled) << c.what;
    EXPECT_EQ(u.enabled, c.enabled) << c.what;
    EXPECT_EQ(u.check, c.check) << c.what;
  }
  // Back and Forward are enabled exactly at valid neighbouring indexes.
  const struct {
    int index, count;
    bool back, forward;
  } history[] = {{0, 1, false, false}, {0, 2, false, true},   {1, 2, true, false},
                 {2, 2, false, false}, {-1, 0, false, false}, {1, 3, true, true}};
  // Back needs an index above 0 and below the count, Forward an index whose successor is below the
  // count. With index 2 of 2 the position lies past the end, so Back is refused although earlier
  // entries exist.
  for (const auto& h : history) {
    ViewCommandState s;
    s.historyIndex = h.index;
    s.historyCount = h.count;
    EXPECT_EQ(viewCommandUpdate(32831, s).enabled, h.back) << h.index << "/" << h.count;
    EXPECT_EQ(viewCommandUpdate(32829, s).enabled, h.forward) << h.index << "/" << h.count;
  }
  // Copy: a layer that can, or an allowed copy of selected text.
  ViewCommandState copy;
  copy.selectionHasText = true;
  EXPECT_FALSE(viewCommandUpdate(57634, copy).enabled);
  copy.copyAllowed = true;
  EXPECT_TRUE(viewCommandUpdate(57634, copy).enabled);
  // Starts again from the defaults, so that the layer alone has to enable Copy, with no selected
  // text and no permission.
  copy = ViewCommandState{};
  copy.layerCanCopy = true;
  EXPECT_TRUE(viewCommandUpdate(57634, copy).enabled);
  // Commands the view does not own have no rule here.
  EXPECT_FALSE(viewCommandUpdate(57601, open).handled);
  EXPECT_FALSE(isViewCommand(57601));
  // Commands without an update rule are still the view's (their menu items stay enabled).
  for (int id : {32773, 32785, 32786, 307, 32780, 32783, 32779, 57611}) EXPECT_TRUE(isViewCommand(id)) << id;
}

TEST(ViewCommandRules, FitAndZoomCommands) {
  EXPECT_EQ(fitOfCommand(32779), 1);
  EXPECT_EQ(fitOfCommand(32851), 3);
  // 0 means the id selects no fit: 32786 steps the zoom instead.
  EXPECT_EQ(fitOfCommand(32786), 0);

  // Pairs of id and percentage; the fit command 32779 has no fixed percentage and gives 0.
  const int zooms[][2] = {{32773, 25},  {32774, 50},  {32775, 100}, {32776, 125},
                          {32777, 150}, {32778, 200}, {32785, 400}, {32779, 0}};
  for (const auto& z : zooms) EXPECT_EQ(zoomOfCommand(z[0]), z[1]) << z[0];
}

TEST(ViewCommandRules, LayoutFitAndArrows) {
  // Mode 1 takes its fit from the single-page setting, mode 2 from the two-page one. A value that
  // is no fit falls back by mode: 150 in mode 2 gives 1, and 0 in modes 3 and 4 gives 2.
  const struct {
    int mode, single, twoPage, fit;
  } layouts[] = {{1, 3, 0, 3}, {3, 0, 2, 2}, {2, 150, 4, 4}, {4, 0, 0, 2}, {2, 0, 150, 1}, {3, 0, 0, 2}};
  for (const auto& l : layouts) EXPECT_EQ(fitModeForLayout(l.mode, l.single, l.twoPage), l.fit) << l.mode;

  const struct {
    int id;
    // Whether each axis can scroll. Only the arrow's own axis counts: 32780 moves 20 pixels left
    // when horizontal is set, but steps back a page when only vertical is.
    bool horizontal, vertical;
    int dx, dy, page;
  } arrows[] = {
      {32780, true, false, -20, 0, 0}, {32780, false, true, 0, 0, -1}, {32781, true, true, 20, 0, 0},
      {32781, false, true, 0, 0, 1},   {32782, true, true, 0, -20, 0}, {32782, true, false, 0, 0, -1},
      {32783, false, true, 0, 20, 0},  {32783, true, false, 0, 0, 1},
  };
  for (const auto& a : arrows) {
    const ArrowMove m = arrowCommandMove(a.id, a.horizontal, a.vertical);
    EXPECT_EQ(m.dx, a.dx) << a.id;
    EXPECT_EQ(m.dy, a.dy) << a.id;
    // Offsets and page step are compared together, so an arrow that both scrolled and turned the
    // page would fail.
    EXPECT_EQ(m.pageStep, a.page) << a.id;
  }
}

TEST(ViewCommandRules, PrintingNeedsAnOpenPrintableBookAndNoRunningPrint) {
  // Each disabled row differs from the enabled first row in a single flag, so each condition is
  // shown to block printing by itself.
  const struct {
    bool open, allowed, printing, enabled;
  } cases[] = {{true, true, false, true},
               {false, true, false, false},
               {true, false, false, false},
               {true, true, true, false}};
  for (const auto& c : cases) {
    ViewCommandState s;
    s.bookOpen = c.open;
    s.printAllowed = c.allowed;
    s.printing = c.printing;
    // 303 is the short id of 57607, so this also covers the mapping inside the update rule.
    for (int id : {57607, 57608, 303}) {
      EXPECT_TRUE(viewCommandUpdate(id, s).handled);
      EXPECT_EQ(viewCommandUpdate(id, s).enabled, c.enabled)
          << id << " " << c.open << c.allowed << c.printing;
    }
  }
}
