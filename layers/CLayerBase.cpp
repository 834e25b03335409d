#include "layers/CLayerBase.h"

CLayerBase::CLayerBase(CPDFBook* book, CWnd* view, LPCWSTR name)
    : book(book), view(view), name(name ? name : L"") {}

CLayerBase::~CLayerBase() = default;

void CLayerBase::Attach(CPDFBook* newBook, CWnd* newView) {
  book = newBook;
  view = newView;
}

void CLayerBase::Detach(bool) { book = nullptr; }

void CLayerBase::Enable(bool enable) { enableCount += enable ? 1 : -1; }

void CLayerBase::Paint(CDC*) {}

void CLayerBase::OnScrollBy(int, int, BOOL) {}

void CLayerBase::DrawForPrint(CDC*, int, int) {}

void CLayerBase::DrawOnPage(CDC*, int, int, int, int, int) {}

LRESULT CLayerBase::OnViewNotify(WPARAM, LPARAM) { return 0; }

void CToolBase::Draw(CDC*) {}

void CToolBase::OnScrollBy(int, int, BOOL) {}

LRESULT CToolBase::OnViewNotify(WPARAM, LPARAM) { return 0; }

BOOL CLayerBase::OnCmdMsg(UINT, int, void*, void*) { return FALSE; }
BOOL CLayerBase::CanDo(int) { return FALSE; }
void CLayerBase::SelectAll() {}
void CLayerBase::Deselect() {}
void CLayerBase::CopySelection() {}
void CLayerBase::PasteClipboard() {}
void CLayerBase::DeleteSelection() {}
BOOL CLayerBase::OnLButtonDown(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnLButtonUp(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnMouseMove(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnLButtonDblClk(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnRButtonDown(UINT, POINT) { return FALSE; }
BOOL CLayerBase::OnKeyUp(UINT, UINT, UINT) { return FALSE; }
BOOL CLayerBase::OnTimer(UINT_PTR) { return FALSE; }
BOOL CLayerBase::PreTranslateMessage(tagMSG*) { return FALSE; }

void CToolBase::Activate() {}
void CToolBase::Deactivate() {}
BOOL CToolBase::OnCmdMsg(UINT, int, void*, void*) { return FALSE; }
BOOL CToolBase::OnLButtonDown(UINT, POINT) { return FALSE; }
BOOL CToolBase::OnLButtonUp(UINT, POINT) { return FALSE; }
BOOL CToolBase::OnMouseMove(UINT, POINT) { return FALSE; }
BOOL CToolBase::OnLButtonDblClk(UINT, POINT) { return FALSE; }
BOOL CToolBase::OnRButtonDown(UINT, POINT) { return FALSE; }
BOOL CToolBase::OnKeyDown(UINT) { return FALSE; }
BOOL CToolBase::OnKeyUp(UINT) { return FALSE; }
BOOL CToolBase::PreTranslateMessage(tagMSG*) { return FALSE; }
HCURSOR CToolBase::GetCursor() { return nullptr; }
UINT CToolBase::GetContextMenuId() { return 0; }
