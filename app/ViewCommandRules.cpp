/*
 * Turns command ids and a snapshot of the view's state into plain answers: whether a command is
 * enabled or ticked, and which fit, zoom, layout or scroll step it asks for. The functions keep no
 * state and change nothing in the view, so the caller must fill in the snapshot and carry out the
 * answer. Tool bar ids are first mapped to their classic ids, so both forms get the same answer,
 * except in the zoom and arrow lookups, which compare the id as given.
 */
#include "app/ViewCommandRules.h"

#include <algorithm>

#include "app/ViewLayoutRules.h"

namespace kv::app {

namespace {

struct Duplicate {
  int shortId;
  int classicId;
};
// The skinned tool bars' ids and the classic command each stands for.
constexpr Duplicate kDuplicates[] = {
    {303, 57607}, {304, 32842}, {305, 32840}, {306, 32826}, {307, 32787}, {309, 32786}, {310, 32779},
    {311, 32823}, {312, 32796}, {313, 32771}, {314, 32772}, {315, 32797}, {317, 32831}, {318, 32829},
    {319, 32803}, {320, 32804}, {321, 32859}, {322, 32860}, {323, 32813}, {324, 32814},
};

struct Zoom {
  int id;
  int percent;
};
// Percents must stay non-zero, because zoomOfCommand returns 0 for an id that is not in this
// table.
constexpr Zoom kZooms[] = {{32773, 25},  {32774, 50},  {32775, 100}, {32776, 125},
                           {32777, 150}, {32778, 200}, {32785, 400}};

CommandUpdate enabledIf(bool on) {
  CommandUpdate u;
  u.handled = true;
  u.enabled = on;
  return u;
}

// Tick and enabling are independent: a disabled command still shows its tick.
CommandUpdate ticked(bool on, bool enabled = true) {
  CommandUpdate u = enabledIf(enabled);
  u.check = on ? 1 : 0;
  return u;
}

}  // namespace

// An id without a table entry comes back unchanged. No classic id is also a short id, so mapping
// twice is harmless: 303 gives 57607, and 57607 stays 57607.
int canonicalViewCommand(int id) {
  for (const Duplicate& d : kDuplicates)
    if (d.shortId == id) return d.classicId;
  return id;
}

// Each listed command returns handled as true whatever the state holds; isViewCommand relies on
// this when it asks with a default state.
CommandUpdate viewCommandUpdate(int id, const ViewCommandState& s) {
  switch (canonicalViewCommand(id)) {
    case 32771:
      return enabledIf(s.canGoPrev);
    case 32772:
      return enabledIf(s.canGoNext);
    case 32796:
      return enabledIf(s.canGoFirst);
    case 32797:
      return enabledIf(s.canGoLast);
    case 32779:
      return ticked(s.fitMode == 1);
    case 32823:
      return ticked(s.fitMode == 2);
    case 32851:
      return ticked(s.fitMode == 3);
    case 32826:
    case 32827:
    case 32840:
    case 32842:
      // The state must hold the tool's classic id: button 304 maps to 32842 and is ticked only
      // when toolCommandId is 32842.
      return ticked(s.toolCommandId == canonicalViewCommand(id));
    case 32803:
      return ticked(s.viewMode == 1);
    case 32804:
      return ticked(s.viewMode == 2);
    case 32859:
      return ticked(s.viewMode == 3);
    case 32860:
      return ticked(s.viewMode == 4);
    case 32813:
      return ticked(s.pageTurnMode != 0, s.bookAttached && s.viewMode <= 2);
    case 32836:
      return ticked(s.pageTurnMode == 0, s.bookAttached);
    case 32839:
      return ticked(s.pageTurnDirection == 0, s.bookAttached);
    case 32837:
      return ticked(s.pageTurnDirection == 1, s.bookAttached);
    case 32838:
      return ticked(s.pageTurnDirection == 2, s.bookAttached);
    case 32814:
    case 32815:
    case 57611:
      return enabledIf(s.bookOpen);
    case 32887:
      return enabledIf(s.bookOpen && s.documentPropertiesDialog);
    case 32890:
      return enabledIf(s.preferencesDialog);
    case 32868:
      return ticked(s.findMatchCase, s.searchPanel);
    case 32869:
      return ticked(s.findWholeWord, s.searchPanel);
    case 32818:
      return ticked(s.slideShowRunning);
    case 57607:
    case 57608:
      return enabledIf(s.bookOpen && s.printAllowed && !s.printing);
    case 32819:
    case 32896:
    case 32822:
    case 32912:
    case 57642:
    case 32800:
    case 32854:
      return enabledIf(true);
    case 32820:
      return ticked(s.paintedOnce, s.bookAttached);
    case 32821:
      return ticked(!s.paintedOnce, s.bookAttached);
    // Needs an entry after the current one: with 3 entries, index 1 enables this command and the
    // next, index 2 only the next, and index 0 only this one. An empty history disables both.
    case 32829:
      return enabledIf(s.historyIndex >= 0 && s.historyIndex + 1 < s.historyCount);
    case 32831:
      return enabledIf(s.historyIndex > 0 && s.historyIndex < s.historyCount);
    case 57634:
      // copyAllowed limits only the text selection; a layer that can copy enables the command by
      // itself.
      return enabledIf(s.layerCanCopy || (s.copyAllowed && s.selectionHasText));
    case 57637:
      return enabledIf(s.layerCanPaste);
    case 57632:
      return enabledIf(s.layerHasSelection || s.selectionHasQuads);
    case 32938:
      return enabledIf(s.layerHasSelection);
    case 33770:
      return ticked(!s.startAtLeft);
    case 33772:
      return ticked(s.readRightToLeft);
    case 33797:
      return ticked(s.viewMode == 0, s.hasArticles && s.articleLayer);
    default:
      return CommandUpdate{};
  }
}

bool isViewCommand(int id) {
  const int classic = canonicalViewCommand(id);
  if (viewCommandUpdate(classic, ViewCommandState{}).handled || zoomOfCommand(classic) != 0) return true;
  // These commands have no enabled or ticked rule above, so they must be listed here to be
  // recognised; short ids 307 and 309 arrive as 32787 and 32786.
  switch (classic) {
    case 32780:
    case 32781:
    case 32782:
    case 32783:
    case 32786:
    case 32787:
    case 33325:
    case 33326:
      return true;
    default:
      return false;
  }
}

int fitOfCommand(int id) {
  switch (canonicalViewCommand(id)) {
    case 32779:
      return 1;
    case 32823:
      return 2;
    case 32851:
      return 3;
    default:
      return 0;
  }
}

int zoomOfCommand(int id) {
  for (const Zoom& z : kZooms)
    if (z.id == id) return z.percent;
  return 0;
}

// 0 means that the id picks no layout here, although the state's viewMode can itself be 0, as
// command 33797 tests.
int viewModeOfCommand(int id) {
  switch (canonicalViewCommand(id)) {
    case 32803:
      return 1;
    case 32804:
      return 2;
    case 32859:
      return 3;
    case 32860:
      return 4;
    default:
      return 0;
  }
}

int fitModeForLayout(int viewMode, int initialFitSingle, int initialFitDouble) {
  // A zoom percent in the settings opens a book at that zoom, but a layout change always fits.
  const InitialFit fit = chooseInitialFit(viewMode, initialFitSingle, initialFitDouble);
  // When the settings yield no fit mode, continuous layouts fall back to fitting the width and the
  // others to the whole page.
  if (fit.fitMode != kFitNone) return fit.fitMode;
  return isContinuousViewMode(viewMode) ? kFitWidth : kFitPage;
}

// An arrow scrolls by 20 when its axis has a scroll bar and otherwise turns one page: 32781 gives
// dx 20 or pageStep 1, never both. Other ids return the move as initialised.
ArrowMove arrowCommandMove(int id, bool hasHorizontalBar, bool hasVerticalBar) {
  ArrowMove m;
  switch (id) {
    case 32780:
      if (hasHorizontalBar)
        m.dx = -20;
      else
        m.pageStep = -1;
      break;
    case 32781:
      if (hasHorizontalBar)
        m.dx = 20;
      else
        m.pageStep = 1;
      break;
    case 32782:
      if (hasVerticalBar)
        m.dy = -20;
      else
        m.pageStep = -1;
      break;
    case 32783:
      if (hasVerticalBar)
        m.dy = 20;
      else
        m.pageStep = 1;
      break;
    default:
      break;
  }
  return m;
}

}  // namespace kv::app
