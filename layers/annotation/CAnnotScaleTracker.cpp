/*
 * Redraws the resize ghost each time the tracking rectangle changes: the old ghost is drawn again
 * to erase it, the new rectangle is computed, then drawn. The current rectangle must stay that of
 * the ghost on screen until this erasing is done. EraseGhost does the last erasing.
 */
#include "layers/annotation/CAnnotScaleTracker.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/window/CWnd.h"

namespace {

kv::layers::Band BandOf(const RECT& r) { return kv::layers::Band{r.left, r.top, r.right, r.bottom}; }

}  // namespace

CAnnotScaleTracker::CAnnotScaleTracker(CLayerAnnotation* layer, int handle, const RECT& rect)
    : layer(layer),
      host(layer ? layer->GetHost() : nullptr),
      book(layer ? layer->GetBook() : nullptr),
      bookView(book ? book->GetBookView() : nullptr),
      handle(handle),
      initial(rect),
      current(rect) {
  m_sizeMin = CSize(kv::layers::kScaleTrackerMinimum, kv::layers::kScaleTrackerMinimum);
  anchor = kv::layers::HandleAnchor(BandOf(rect), handle);
  point = anchor;
}

CAnnotScaleTracker::~CAnnotScaleTracker() {
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

void CAnnotScaleTracker::Draw(HDC target) { layer->DrawSelection(target, 0, 0, &current); }

void CAnnotScaleTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd || !layer) return;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const kv::layers::Point mouse = {m_rect.right + origin.x, m_rect.bottom + origin.y};
  if (!started) {
    // The threshold counts only before the start; afterwards the ghost also follows the mouse back
    // near the anchor.
    if (!kv::layers::PassedThreshold(anchor, mouse, kv::layers::kScaleTrackerMinimum)) return;
    started = 1;
  }
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  if (ghostShown) Draw(dc);
  point = mouse;
  // Each step scales the initial rectangle, so rounding does not add up and a change of Shift or
  // Ctrl counts from the next move.
  const kv::layers::Band b = kv::layers::ScaleRect(
      BandOf(initial), handle, mouse, ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_CONTROL) < 0);
  current = RECT{b.left, b.top, b.right, b.bottom};
  Draw(dc);
  ghostShown = true;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CAnnotScaleTracker::EraseGhost() {
  if (!ghostShown || !host || !host->m_hWnd || !layer) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  Draw(windowDc);
  ::ReleaseDC(host->m_hWnd, windowDc);
  // Cleared after drawing, because a second XOR would bring the ghost back.
  ghostShown = false;
}
