/*
 * Gives page layers neutral defaults: input handlers report the event as not handled, and painting
 * and editing do nothing, so a derived layer overrides just what it needs. The book, its view and
 * the host window are set together by Attach.
 */
#include "layers/CLayerBase.h"

#include "book/CPDFBook.h"

CLayerBase::CLayerBase(LPCWSTR name, CPDFBook* book, CWnd* host) : name(name ? name : L"") {
  // The base's own Attach: a derived one would see a half-made object here.
  CLayerBase::Attach(book, host);
}

CLayerBase::~CLayerBase() = default;

// The view is fetched along with the book, so changing book without this call would leave the old
// view in use. A null book clears it.
int CLayerBase::Attach(CPDFBook* newBook, CWnd* newHost) {
  book = newBook;
  host = newHost;
  bookView = book ? book->GetBookView() : nullptr;
  return 0;
}

void CLayerBase::Shutdown(bool) {}
void CLayerBase::Delete() {}
void CLayerBase::Copy() {}
void CLayerBase::Paste() {}
void CLayerBase::SelectAll() {}
void CLayerBase::Deselect() {}
BOOL CLayerBase::CanEdit(int) { return FALSE; }
void CLayerBase::SetVisible(int flag) { visible = flag; }
int CLayerBase::IsVisible() { return visible; }

// A counter, not a switch: from 1, two disables and one enable leave 0, so calls must be paired.
int CLayerBase::Enable(bool enable) {
  enableCount += enable ? 1 : -1;
  return enableCount;
}

void CLayerBase::PaintTo(CDC*, bool, int) {}
void CLayerBase::Paint(CDC*) {}
int CLayerBase::OnScrollBy(int, int, BOOL) { return 0; }
BOOL CLayerBase::OnLButtonDown(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnLButtonUp(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnMouseMove(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnLButtonDblClk(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnRButtonDown(UINT, POINT) { return FALSE; }
LRESULT CLayerBase::OnViewNotify(WPARAM, LPARAM) { return 0; }
// In MFC, -1 means that no tool lies under the point.
int CLayerBase::OnToolHitTest(POINT, tagTOOLINFOW*) { return -1; }
BOOL CLayerBase::OnKeyDown(UINT, UINT, UINT) { return FALSE; }
BOOL CLayerBase::OnKeyUp(UINT, UINT, UINT) { return FALSE; }
BOOL CLayerBase::OnTimer(UINT_PTR) { return FALSE; }
BOOL CLayerBase::PreTranslateMessage(tagMSG*) { return FALSE; }
void CLayerBase::DrawForPrint(CDC*, int, int) {}
void CLayerBase::DrawOnPage(CDC*, int, int, int, int, int) {}
