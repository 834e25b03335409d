// The main view's command table without windows: which ids are its commands (the skinned tool
// bars send short duplicates of the classic ids), the menu state of each from a snapshot of the
// view, and the small choices the commands make: the fit toggles, the fit a zoom step lands on,
// the fit of a layout change and what an arrow command does.
#pragma once

#include "book/layout/HostViewRules.h"

namespace kv::app {

// The classic id a command arrives as: ids 300 to 324 from the skinned tool bars stand for the
// classic id they duplicate; every other id is itself.
int canonicalViewCommand(int id);

// Whether the view handles the command (classic or short id): with or without an update rule.
bool isViewCommand(int id);

// What the update rules read of the view and its book.
struct ViewCommandState {
  bool bookAttached = false;
  bool bookOpen = false;
  int fitMode = 0;
  int viewMode = 0;
  int toolCommandId = 0;
  bool canGoPrev = false, canGoNext = false, canGoFirst = false, canGoLast = false;
  // The history's current index and its number of entries.
  int historyIndex = -1;
  int historyCount = 0;
  bool slideShowRunning = false;
  bool paintedOnce = false;
  int pageTurnMode = 0;
  int pageTurnDirection = 0;
  // Some layer's CanEdit for copy (2), paste (4) and has-a-selection (6).
  bool layerCanCopy = false, layerCanPaste = false, layerHasSelection = false;
  bool copyAllowed = false;
  // The book's first text selection: has text, has at least one quad.
  bool selectionHasText = false, selectionHasQuads = false;
  bool startAtLeft = false, readRightToLeft = false;
  bool hasArticles = false;
  // What the commands that open a window or drive a layer need besides the book: the article
  // layer (Read Article), a search that the find options act on (the search panel), the document
  // properties and preferences dialogs. A command whose window or layer the program lacks is
  // greyed rather than taking the click and doing nothing.
  bool articleLayer = false;
  bool searchPanel = false;
  bool documentPropertiesDialog = false;
  bool preferencesDialog = false;
  // The find tool's options.
  bool findMatchCase = false, findWholeWord = false;
  // The document may be printed (and no download runs); a print is running.
  bool printAllowed = false, printing = false;
};

struct CommandUpdate {
  bool handled = false;  // the view has an update rule for the id
  bool enabled = true;
  int check = -1;  // -1 leaves the tick alone, else 0 or 1
};
CommandUpdate viewCommandUpdate(int id, const ViewCommandState& state);

using kv::book::FitToggle;
using kv::book::toggleFit;
// The fit command ids 32779, 32823, 32851 to their fits 1, 2, 3; 0 for any other id.
int fitOfCommand(int id);

using kv::book::fitModeAfterZoomStep;

// The zoom percent of commands 32773 to 32785 ("25%" to "400%"), 0 for any other id.
int zoomOfCommand(int id);
// The view mode of the layout commands 32803, 32804, 32859, 32860 (1 to 4), 0 for any other id.
int viewModeOfCommand(int id);
// The fit after a layout change to viewMode: the single-page setting for modes 1 and 3, the
// two-page one for 2 and 4, when it is 1 to 4; else fit page in page modes, fit width in
// continuous ones.
int fitModeForLayout(int viewMode, int initialFitSingle, int initialFitDouble);

// The arrow commands 32780 to 32783: a scroll of 20 pixels on the axis that has a scroll bar,
// else a page turn (-1 previous, +1 next).
struct ArrowMove {
  int dx = 0, dy = 0;
  int pageStep = 0;
};
ArrowMove arrowCommandMove(int id, bool hasHorizontalBar, bool hasVerticalBar);

}  // namespace kv::app
