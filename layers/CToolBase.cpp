/*
 * Gives concrete tools neutral defaults to override, plus a cursor lookup that needs no tool
 * object, so the annotation layer can call it too.
 */
#include "layers/CToolBase.h"

#include <windows.h>

#include "book/CPDFBook.h"
#include "platform/mfc/base/AfxApp.h"

// The view is fetched from the book once, here; the base does not fetch it again.
CToolBase::CToolBase(CPDFBook* book, CWnd* host, int toolId)
    : book(book), bookView(book ? book->GetBookView() : nullptr), host(host), toolId(toolId) {}

CToolBase::~CToolBase() = default;

void CToolBase::Activate() {}
void CToolBase::Deactivate() {}
BOOL CToolBase::OnLButtonDown(UINT, POINT) { return TRUE; }
BOOL CToolBase::OnLButtonUp(UINT, POINT) { return TRUE; }
BOOL CToolBase::OnMouseMove(UINT, POINT) { return TRUE; }
BOOL CToolBase::OnLButtonDblClk(UINT, POINT) { return TRUE; }
BOOL CToolBase::OnRButtonDown(UINT, POINT) { return FALSE; }
BOOL CToolBase::PreTranslateMessage(tagMSG*) { return FALSE; }
BOOL CToolBase::OnKeyDown(UINT) { return FALSE; }
BOOL CToolBase::OnKeyUp(UINT) { return FALSE; }
LRESULT CToolBase::OnViewNotify(WPARAM, LPARAM) { return 0; }
void CToolBase::Paint(CDC*) {}
int CToolBase::OnScrollBy(int, int, BOOL) { return 0; }

HCURSOR CToolBase::LoadToolCursor(UINT id) {
  if (HCURSOR own = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))) return own;
  // The resource module may be a separate interface module, so the executable's own resources are
  // tried second.
  if (HCURSOR own = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id))) return own;
  // The cross is the answer for ids the switch does not name: without resources, 143 gives the
  // I-beam but 141 gives the cross.
  LPCWSTR system = IDC_CROSS;
  switch (id) {
    case kCursorHand:
      system = IDC_HAND;
      break;
    case kCursorTextSelect:
      system = IDC_IBEAM;
      break;
    // The rectangle tracker's handle cursors and the annotation layer's move cursor.
    case 30983:
      system = IDC_SIZENWSE;
      break;
    case 30984:
      system = IDC_SIZENESW;
      break;
    case 30985:
      system = IDC_SIZENS;
      break;
    case 30986:
      system = IDC_SIZEWE;
      break;
    case 139:
      system = IDC_SIZEALL;
      break;
    default:
      break;
  }
  // The null instance makes LoadCursorW look among the predefined system cursors.
  return ::LoadCursorW(nullptr, system);
}
