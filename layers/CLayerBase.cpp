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

LRESULT CLayerBase::OnViewNotify(WPARAM, LPARAM) { return 0; }

void CToolBase::Draw(CDC*) {}

void CToolBase::OnScrollBy(int, int, BOOL) {}

LRESULT CToolBase::OnViewNotify(WPARAM, LPARAM) { return 0; }
