/*
 * Keeps a list of store pointers in step with the strings of a drop-down list, so that a position
 * in one is the same position in the other. A user's choice, or the first insertion, runs
 * OnStoreSelected, which hands the matching store to the control. For layout it answers
 * WM_SIZEPARENT by claiming a strip at the top of the parent's free area.
 */
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"

#include "platform/mfc/window/AfxRes.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyStore.h"

IMPLEMENT_DYNAMIC(CSolPropertyGridComboBoxBar, CSolComboBox)

CSolPropertyGridComboBoxBar::CSolPropertyGridComboBoxBar(CSolPropertyGridCtrl* pCtrl) : m_pCtrl(pCtrl) {}

// The stores leave the list; none is deleted.
CSolPropertyGridComboBoxBar::~CSolPropertyGridComboBoxBar() { RemoveStore(-1); }

BOOL CSolPropertyGridComboBoxBar::Create(CWnd* pParent, BOOL bVisible) {
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBS_HASSTRINGS | CBS_DROPDOWNLIST |
                      (bVisible ? WS_VISIBLE : 0);
  // Width and place come later from the layout; the height already allows for the open list.
  if (!CSolComboBox::Create(style, CRect(0, 0, 0, kDropHeight), pParent, CSolPropertyGridCtrl::kComboBarId))
    return FALSE;
  // A stock font is shared by the system and needs no deletion.
  SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return TRUE;
}

int CSolPropertyGridComboBoxBar::InsertStore(CSolPropertyStore* pStore, int nPosition) {
  if (!m_hWnd) return -1;
  const int count = int(m_stores.size());
  if (nPosition < 0 || nPosition > count) nPosition = count;
  const bool wasEmpty = count == 0;
  // Entered here before the list is asked; a refusal below takes it out again so that both sides
  // stay aligned.
  m_stores.insert(m_stores.begin() + nPosition, pStore);
  // A null store gets a blank entry, and choosing it clears the control's store.
  const CString name = pStore ? pStore->GetName() : CString();
  // CB_INSERTSTRING uses the position given and does not sort, which the shared index depends on.
  const LRESULT at = SendMessage(CB_INSERTSTRING, WPARAM(nPosition), LPARAM(name.GetString()));
  if (at == CB_ERR || at == CB_ERRSPACE) {
    m_stores.erase(m_stores.begin() + nPosition);
    return -1;
  }
  if (wasEmpty) {
    SendMessage(CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no notification to the parent, so the first store is announced by hand.
    OnStoreSelected();
  }
  return nPosition;
}

BOOL CSolPropertyGridComboBoxBar::RemoveStore(int nPosition) {
  if (nPosition < 0) {
    // The destructor also comes this way, possibly after the window has gone.
    if (m_hWnd) SendMessage(CB_RESETCONTENT, 0, 0);
    m_stores.clear();
    return TRUE;
  }
  if (nPosition >= int(m_stores.size())) return FALSE;
  if (m_hWnd) SendMessage(CB_DELETESTRING, WPARAM(nPosition), 0);
  m_stores.erase(m_stores.begin() + nPosition);
  return TRUE;
}

CSolPropertyStore* CSolPropertyGridComboBoxBar::GetStoreAt(int nPosition) const {
  if (nPosition < 0 || nPosition >= int(m_stores.size())) return nullptr;
  return m_stores[size_t(nPosition)];
}

void CSolPropertyGridComboBoxBar::OnStoreSelected() {
  if (!m_pCtrl) return;
  if (m_stores.empty()) {
    m_pCtrl->SetPropertyStore(nullptr);
    return;
  }
  const LRESULT selection = m_hWnd ? SendMessage(CB_GETCURSEL, 0, 0) : CB_ERR;
  // With no selection the control gets null, the same as when the list is empty.
  m_pCtrl->SetPropertyStore(selection == CB_ERR ? nullptr : GetStoreAt(int(selection)));
}

BOOL CSolPropertyGridComboBoxBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                                LRESULT* pResult) {
  const BOOL handled = CSolComboBox::OnChildNotify(message, wParam, lParam, pResult);
  // Runs after the base class has seen the message and leaves its answer unchanged.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) OnStoreSelected();
  return handled;
}

LRESULT CSolPropertyGridComboBoxBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SIZEPARENT) return CSolComboBox::WindowProc(message, wParam, lParam);
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!layout) return 0;
  const CRect free(layout->rect);
  if (!free.IsRectEmpty() && (GetStyle() & WS_VISIBLE)) {
    CRect window;
    GetWindowRect(&window);
    // The closed height is what the layout loses. A box 21 high moves the top of the free area
    // down by 21, although the window is placed with a height of 400.
    const int h = window.Height();
    // The height given to a drop-down list is that of its open list.
    const CRect place(free.left, free.top, free.right, free.top + kDropHeight);
    layout->rect.top += h;
    layout->sizeTotal.cy += h;
    AfxRepositionWindow(layout, m_hWnd, &place);
  } else if (free.IsRectEmpty() && layout->hDWP) {
    // Reached when there is no room left and windows are really being moved; a mere size query
    // carries no hDWP and must not hide anything.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  return 0;
}

void CSolPropertyGridComboBoxBar::PostNcDestroy() {
  // The flag is read before the base call, and the deletion comes last because no member may be
  // used after it.
  const bool autoDelete = (m_nOptions & kAutoDelete) != 0;
  CSolComboBox::PostNcDestroy();
  if (autoDelete) delete this;
}
