// The book's zoom, fitted zooms, zoom steps, rotation and page-turn mode.
#include <cmath>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/layout/BookNavigation.h"
#include "book/BookLayoutView.h"
#include "platform/mfc/window/CScrollView.h"
#include "services/settings/ViewerPreferences.h"

namespace {

// The dpi that counts as 100 percent. A zero, negative or non-finite setting falls back to 96,
// which keeps divisions by it defined.
float deviceResolution() {
  float r = g_viewerPreferences.DeviceResolution;
  return r > 0 && std::isfinite(r) ? r : 96.0f;
}

}  // namespace

// Zoom is derived from viewDpi, not stored: with a device resolution of 96, a viewDpi of 144 gives
// 150. Rounding to the nearest integer absorbs the float error of SetZoom's conversion.
int CPDFBook::CurrentZoom() { return pdf ? (int)std::lround(viewDpi * 100.0 / deviceResolution()) : 100; }

BookViewState CPDFBook::ViewState() const {
  BookViewState state;
  state.dpi = viewDpi;
  state.rotation = viewRotation;
  state.layerRevision = layerRevision;
  return state;
}

void CPDFBook::GetPagePixelSize(int page, float dpi, int* width, int* height) {
  *width = *height = 0;
  // A dpi of zero or less stands for the current view resolution. Without a document both sizes
  // stay 0.
  if (pdf) pdf->GetPagePixelSize(dpi > 0 ? dpi : viewDpi, width, height, page, viewRotation);
}

bool CPDFBook::CanRenderAtZoom(int percent) {
  RenderLimits limits;
  limits.tileWidth = g_viewerPreferences.TileWidth;
  limits.tileHeight = g_viewerPreferences.TileHeight;
  limits.maxPageImageSizeMB = g_viewerPreferences.MaxPageImageSizeMB;
  // The leading :: reaches the free function, which the member of the same name would otherwise
  // hide.
  return ::CanRenderAtZoom(BookLayoutView(this).layout, percent, deviceResolution(), pageTurnMode, limits);
}

// Returns the clamped percent, which may differ from the one asked for.
int CPDFBook::SetZoom(int percent) {
  percent = ClampZoom(percent);
  renderable = CanRenderAtZoom(percent) ? 1 : 0;
  float resolution = percent * deviceResolution() / 100.0f;
  // An unchanged resolution keeps the queued render requests, since their images still fit.
  if (pdf && resolution != viewDpi) {
    // Images queued for the old resolution are of no use any more.
    CancelRenderRequests(2);
    viewDpi = resolution;
  }
  LayoutPages(view);
  return percent;
}

// Returns the normalized angle even when no document is open to take it. Unlike SetZoom, it does
// not lay out the pages.
int CPDFBook::SetRotation(int degrees) {
  int rotation = NormalizeRotation(degrees);
  if (pdf) viewRotation = rotation;
  return rotation;
}

// Any nonzero mode switches to 0, and 0 switches to 2.
void CPDFBook::TogglePageTurnMode() { SetPageTurnMode(pageTurnMode ? 0 : 2); }

void CPDFBook::SetPageTurnMode(int turnMode) {
  pageTurnMode = turnMode;
  // The render check reads pageTurnMode, so it must follow the assignment.
  renderable = CanRenderAtZoom(CurrentZoom()) ? 1 : 0;
}

// Answers 0 when the book is closed or has no host window to measure, which SetFitZoom takes as no
// fit.
int CPDFBook::GetFitZoom(int page, int fitType) {
  if (!IsOpen() || !view || !view->host) return 0;
  FitZoomHost host;
  RECT client;
  if (!::GetClientRect(view->host, &client)) return 0;
  host.clientWidth = client.right - client.left;
  host.clientHeight = client.bottom - client.top;
  // A scrolling view's bars come and go with the zoom: the fit counts their room only where
  // the zoomed page needs them.
  if (dynamic_cast<CScrollView*>(CWnd::FromHandlePermanent(view->host))) {
    host.vScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    host.hScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    // The client size measured above already excludes bars that are showing, so the flags record
    // which ones were.
    LONG style = ::GetWindowLongW(view->host, GWL_STYLE);
    host.vScrollShown = (style & WS_VSCROLL) != 0;
    host.hScrollShown = (style & WS_HSCROLL) != 0;
  }
  return FitZoom(BookLayoutView(this).layout, page, fitType, host, deviceResolution());
}

// A failed fit leaves the zoom untouched and returns 0.
int CPDFBook::SetFitZoom(int page, int fitType) {
  int zoom = GetFitZoom(page, fitType);
  return zoom > 0 ? SetZoom(zoom) : 0;
}

int CPDFBook::GetFitRectZoom(const double* rect) {
  if (!IsOpen()) return 0;
  return FitRectZoom(BookLayoutView(this).layout, rect, deviceResolution());
}

int CPDFBook::GetZoomStep(bool in, int current, int fitWidth, int fitHeight) {
  // Callers may pass 0 for a fit they have not computed, and it is worked out here for the current
  // page.
  if (fitWidth <= 0) fitWidth = GetFitZoom(currentPage, 2);
  if (fitHeight <= 0) fitHeight = GetFitZoom(currentPage, 3);
  int fitOnePage = viewMode == 2 || viewMode == 4 ? GetFitZoom(currentPage, 4) : 0;
  return ZoomStep(viewMode, in, current, fitWidth, fitHeight, fitOnePage);
}
