#include "layers/tools/CInkTracker.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/tools/CShapeTracker.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// A stroke longer than this keeps its first points only: the mouse cannot give more in any
// reasonable drag, and the list stays bounded.
constexpr size_t kMaxStrokePoints = 1 << 20;

}  // namespace

CInkTracker::CInkTracker(CWnd* host, CPDFBook* book, int x, int y)
    : host(host), book(book), bookView(book ? book->GetBookView() : nullptr) {
  m_sizeMin = CSize(kv::layers::kInkTrackerMinimum, kv::layers::kInkTrackerMinimum);
  start = {x, y};
  last = start;
  points.push_back(start);
}

CInkTracker::~CInkTracker() {
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

void CInkTracker::DrawPolyline(HDC target) { DrawSegments(target, 0); }

void CInkTracker::DrawSegments(HDC target, size_t from) {
  if (!target || points.size() < 2 || from + 1 >= points.size()) return;
  CShapeTracker::Feedback feedback(target);
  if (!feedback) return;
  // Segment by segment: each step adds its own segment, so a long stroke costs the same at its
  // end as at its start, and drawing every segment again takes the stroke off exactly.
  for (size_t i = from; i + 1 < points.size(); ++i) ::Polyline(target, &points[i], 2);
}

void CInkTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd) return;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const POINT corner = {m_rect.right + origin.x, m_rect.bottom + origin.y};
  if (!started) {
    if (!kv::layers::PassedThreshold({start.x, start.y}, {corner.x, corner.y},
                                     kv::layers::kInkTrackerMinimum))
      return;
    started = true;
  }
  if (corner.x == last.x && corner.y == last.y) return;
  if (points.size() >= kMaxStrokePoints) return;
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  points.push_back(corner);
  last = corner;
  DrawSegments(dc, points.size() - 2);
  shown = points.size() >= 2;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CInkTracker::ErasePolyline() {
  if (!shown || !host || !host->m_hWnd) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  DrawPolyline(windowDc);
  ::ReleaseDC(host->m_hWnd, windowDc);
  shown = false;
}
