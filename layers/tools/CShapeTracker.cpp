/*
 * Shows the shape being dragged by XOR, so that drawing it twice with the same points removes it.
 * The base class handles the movement: it takes the old shape off, moves end, applies Constrain
 * while Shift is down, and draws again through Feedback. Subclasses supply DrawShape and, for
 * lines, another Constrain. Start and end must stay as drawn until the shape is erased.
 */
#include "layers/tools/CShapeTracker.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CWnd.h"

CShapeTracker::CShapeTracker(CWnd* host, CPDFBook* book, int x, int y)
    : host(host), book(book), bookView(book ? book->GetBookView() : nullptr) {
  m_sizeMin = CSize(0, 0);
  start = {x, y};
  end = start;
}

CShapeTracker::~CShapeTracker() {
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

namespace {

// The colour the gaps of the hatch are drawn in (opaque background) before the XOR.
constexpr COLORREF kFeedbackBackground = 0x164E98;

}  // namespace

CShapeTracker::Feedback::Feedback(HDC target) : target(target) {
  LOGBRUSH hatch = {BS_HATCHED, RGB(0, 0, 0), HS_BDIAGONAL};
  pen = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &hatch, 0, nullptr);
  if (!pen) return;
  oldRop = ::SetROP2(target, R2_XORPEN);
  oldMode = ::SetBkMode(target, OPAQUE);
  oldBack = ::SetBkColor(target, kFeedbackBackground);
  oldPen = ::SelectObject(target, pen);
  oldBrush = ::SelectObject(target, ::GetStockObject(NULL_BRUSH));
}

CShapeTracker::Feedback::~Feedback() {
  // Without a pen the constructor changed nothing on the context, so there is nothing to restore.
  if (!pen) return;
  ::SelectObject(target, oldBrush);
  ::SelectObject(target, oldPen);
  ::SetBkColor(target, oldBack);
  ::SetBkMode(target, oldMode);
  ::SetROP2(target, oldRop);
  ::DeleteObject(pen);
}

kv::layers::Point CShapeTracker::Constrain(kv::layers::Point corner) {
  return kv::layers::SquareBandEnd(start, corner);
}

void CShapeTracker::Draw(HDC target) {
  if (!target || (start.x == end.x && start.y == end.y)) return;
  Feedback feedback(target);
  if (feedback) DrawShape(target);
}

void CShapeTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd) return;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const kv::layers::Point corner = {m_rect.right + origin.x, m_rect.bottom + origin.y};
  if (!started) {
    // The larger side of m_sizeMin is the threshold: the constructor's (0, 0) gives 0, while (4,
    // 2) would give 4.
    if (!kv::layers::PassedThreshold(start, corner,
                                     m_sizeMin.cx > m_sizeMin.cy ? m_sizeMin.cx : m_sizeMin.cy))
      return;
    started = true;
  }
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  // The old shape goes while end still names its corner; after the update the XOR would hit other
  // pixels and leave a trace.
  if (shown) Draw(dc);
  end = corner;
  // A negative key state means Shift is down. It is read at each change, so pressing it during a
  // drag takes effect with the next move.
  if (::GetKeyState(VK_SHIFT) < 0) end = Constrain(end);
  Draw(dc);
  shown = start.x != end.x || start.y != end.y;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CShapeTracker::EraseShape() {
  if (!shown || !host || !host->m_hWnd) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  Draw(windowDc);
  ::ReleaseDC(host->m_hWnd, windowDc);
  shown = false;
}

void CRectangleTracker::DrawShape(HDC target) {
  const kv::layers::Band band = kv::layers::NormalizeBand(start, end);
  ::Rectangle(target, band.left, band.top, band.right, band.bottom);
}

void CEllipseTracker::DrawShape(HDC target) {
  const kv::layers::Band band = kv::layers::NormalizeBand(start, end);
  ::Ellipse(target, band.left, band.top, band.right, band.bottom);
}

kv::layers::Point CLineTracker::Constrain(kv::layers::Point corner) {
  return kv::layers::SnapLineEnd(start, corner);
}

void CLineTracker::DrawShape(HDC target) {
  // LineTo moves the context's current position, so the old one is kept and put back; Feedback
  // does not restore it.
  POINT old = {0, 0};
  ::MoveToEx(target, start.x, start.y, &old);
  ::LineTo(target, end.x, end.y);
  ::MoveToEx(target, old.x, old.y, nullptr);
}
