#pragma once

// The book's navigation and zoom arithmetic over its layout: where going to a page, the
// previous and next commands, turning to a page and following the host's scroll position lead;
// the zoom range and steps, the fit zooms and the rotation. The book carries the answers out
// (moves, notifies, animates).

#include "book/layout/BookLayout.h"

const int minZoom = 10;
const int maxZoom = 6400;
// Ascending.
extern const int zoomPresets[19];

int ClampZoom(int percent);
// Degrees brought into 0..359 and down to a multiple of 90 (100 -> 90, -90 -> 270).
int NormalizeRotation(int degrees);

// Where going to page leads: the current page (page clamped to 1..count) and the spread's first
// page, in two-page mode the odd page at the left of its spread (start-at-left) or
// current / 2 * 2 (0 for page 1), else the current page.
struct PageMove {
  int current, spreadFirst;
};
PageMove GoToPageMove(int viewMode, bool startAtLeft, int pageCount, int page);

// The page the previous (next) command goes to (at least 1), 0 when it does nothing.
// orodarRule: the book's mode steps back two pages from the spread's first page in two-page
// mode.
int PrevPageTarget(const BookLayout& layout, bool orodarRule);
int NextPageTarget(const BookLayout& layout);
// Whether a move to target is animated by a page turn.
bool TurnIsAnimated(const BookLayout& layout, int target, bool renderable, int pageTurnMode);

bool CanGoPrevPage(const BookLayout& layout);
bool CanGoNextPage(const BookLayout& layout);
bool CanGoFirstPage(const BookLayout& layout);
bool CanGoLastPage(const BookLayout& layout);
// The page the last-page command goes to.
int LastPageTarget(const BookLayout& layout);

// How TurnToPage reaches page: by the previous or next command (animated when it may be) or
// directly.
enum class TurnRoute { direct, previous, next };
TurnRoute TurnToPageRoute(const BookLayout& layout, int* page);

// The page the host's client rectangle (client pixels) makes current; pinned is the book's
// currentPagePinned, read and updated.
int SyncPageToView(const BookLayout& layout, LayoutRect client, bool* pinned);

// What the fit zooms know of the host.
struct FitZoomHost {
  int clientWidth = 0, clientHeight = 0;
  // A scrolling view: the system's scroll-bar sizes, and which bars it shows now.
  int vScrollWidth = 0, hScrollHeight = 0;
  bool vScrollShown = false, hScrollShown = false;
};

// Fit types: 2 width, 3 height, 4 one page of a spread (continuous modes: the page's width),
// any other value the whole page. 0 without a client area.
int FitZoom(const BookLayout& layout, int page, int fitType, const FitZoomHost& host, float deviceResolution);
// The zoom at which a PDF rectangle of the current page fills the client area (not clamped).
int FitRectZoom(const BookLayout& layout, const double* rect, float deviceResolution);
// The next zoom in or out of current among the presets and the fit zooms (fitOnePage counts in
// modes 2 and 4).
int ZoomStep(int viewMode, bool in, int current, int fitWidth, int fitHeight, int fitOnePage);

// Whether whole-page images are allowed at percent for the current page.
struct RenderLimits {
  int tileWidth = 600, tileHeight = 400;
  int maxPageImageSizeMB = 5;
};
bool CanRenderAtZoom(const BookLayout& layout, int percent, float deviceResolution, int pageTurnMode,
                     const RenderLimits& limits);
