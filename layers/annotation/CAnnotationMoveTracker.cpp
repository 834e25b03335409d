/*
 * Follows the mouse with a ghost of the selection, erasing it at the old offset before drawing it
 * at the new one. The stored offset is therefore always that of the ghost on screen.
 */
#include "layers/annotation/CAnnotationMoveTracker.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/window/CWnd.h"

CAnnotationMoveTracker::CAnnotationMoveTracker(CLayerAnnotation* layer, int x, int y)
    : layer(layer),
      host(layer ? layer->GetHost() : nullptr),
      book(layer ? layer->GetBook() : nullptr),
      bookView(book ? book->GetBookView() : nullptr) {
  m_sizeMin = CSize(kv::layers::MoveDrag::kMinimum, kv::layers::MoveDrag::kMinimum);
  start = {x, y};
  current = start;
  drag.press = start;
}

CAnnotationMoveTracker::~CAnnotationMoveTracker() {
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

void CAnnotationMoveTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd || !layer) return;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  current = {m_rect.right + origin.x, m_rect.bottom + origin.y};
  // The step is tried on a copy, so that a failed GetDC leaves the drag and the ghost's offset as
  // they were.
  kv::layers::MoveDrag next = drag;
  if (!next.Step(current)) return;
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  // Going from offset (10, 5) to (12, 5), the ghost is first drawn again at (10, 5), which removes
  // it.
  if (ghostShown) layer->DrawSelection(dc, offset.x, offset.y, nullptr);
  drag = next;
  offset = drag.offset;
  started = 1;
  layer->DrawSelection(dc, offset.x, offset.y, nullptr);
  ghostShown = true;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CAnnotationMoveTracker::EraseGhost() {
  if (!ghostShown || !host || !host->m_hWnd || !layer) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  layer->DrawSelection(windowDc, offset.x, offset.y, nullptr);
  ::ReleaseDC(host->m_hWnd, windowDc);
  ghostShown = false;
}
