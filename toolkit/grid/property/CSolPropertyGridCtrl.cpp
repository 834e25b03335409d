/*
 * Runs the window that joins a store chooser, a toolbar, a tip bar and two views, categorized and
 * sorted, over one property store. The children are made once, by whichever comes first: the init
 * message, a layout or a lookup. Which view is active is not stored: GetGridViews reads it from
 * the child windows and puts a visible view first. A command whose ID is that of a bar or view
 * shows or hides the bar, or switches to the view. Handlers that may lose the window midway check
 * IsStillMe before they touch members.
 */
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"

#include <windows.h>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CWinThread.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CControlBar.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/controls/dialog/SolControlBarRouting.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"
#include "toolkit/grid/property/CSolPropertyGridTipBar.h"
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"
#include "toolkit/grid/property/CSolPropertyGridWndCategorized.h"
#include "toolkit/grid/property/CSolPropertyGridWndSorted.h"

IMPLEMENT_DYNCREATE(CSolPropertyGridCtrl, CWnd)

const UINT CSolPropertyGridCtrl::g_nMsgInitPropertyGridCtrl =
    ::RegisterWindowMessageW(L"CSolPropertyGridCtrl::g_nMsgInitPropertyGridCtrl");

BOOL CSolPropertyGridCtrl::RegisterWndClass() {
  // Falls back to the module of the process when the framework has no instance handle yet.
  const HINSTANCE hInstance = AfxGetInstanceHandle() ? AfxGetInstanceHandle() : ::GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  // A class that is already registered counts as success, so repeated calls do no harm.
  if (::GetClassInfoW(hInstance, kClassName, &wc)) return TRUE;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  // The plain default procedure is enough: MFC puts its own in place when it attaches the object
  // to the window.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassW(&wc) != 0;
}

// The address as "%p": a pointer of any width names the control (names die with it).
CSolPropertyGridCtrl::CSolPropertyGridCtrl() {
  // Address, thread and process together make the key under which the command profile is set up
  // and later removed.
  m_strInstanceName.Format(L"SolPropertyGridCtrl-%p-%d-%d", static_cast<void*>(this),
                           int(::GetCurrentThreadId()), int(::GetCurrentProcessId()));
  // A dialog template can name this class only once it is registered, so constructing the object
  // already sees to that.
  RegisterWndClass();
}

CSolPropertyGridCtrl::~CSolPropertyGridCtrl() = default;

bool CSolPropertyGridCtrl::IsStillMe(HWND hWnd) const {
  // Looks the handle up and compares pointers without reading a member. Callers pass a handle
  // saved beforehand, since m_hWnd cannot be relied on once the control may be gone.
  return hWnd && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this;
}

BOOL CSolPropertyGridCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!RegisterWndClass()) return FALSE;
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  // Set after the base call so that this class name is the one that stands.
  cs.lpszClass = kClassName;
  return TRUE;
}

void CSolPropertyGridCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  if (g_CmdManager.Get()) g_CmdManager->SetupProfile(m_strInstanceName, m_hWnd);
  // A control attached to an existing window gets the init message through the queue, after the
  // attaching is done. Create sends it directly instead, because it needs the answer.
  if (!(m_nState & kStateCreating)) PostMessage(g_nMsgInitPropertyGridCtrl);
}

BOOL CSolPropertyGridCtrl::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle, DWORD dwExStyle) {
  if (!RegisterWndClass()) return FALSE;
  // Must be set before CreateEx, which runs PreSubclassWindow; otherwise a second init message
  // would be posted. Each way out clears it again.
  m_nState |= kStateCreating;
  if (!CWnd::CreateEx(dwExStyle, kClassName, L"", dwStyle, rect, pParent, nID)) {
    m_nState &= BYTE(~kStateCreating);
    return FALSE;
  }
  // The answer is 1 when at least one view exists. On 0 the window is destroyed, so a caller never
  // gets a control without a view.
  if (SendMessage(g_nMsgInitPropertyGridCtrl)) {
    m_nState &= BYTE(~kStateCreating);
    return TRUE;
  }
  if (m_hWnd) DestroyWindow();
  m_nState &= BYTE(~kStateCreating);
  return FALSE;
}

void CSolPropertyGridCtrl::RefreshTipBar() {
  if (!m_hWnd) return;
  const HWND tip = ::GetDlgItem(m_hWnd, int(kTipBarId));
  // A tip bar that is missing or hidden needs no repaint.
  if (!tip || !::IsWindowVisible(tip)) return;
  ::InvalidateRect(tip, nullptr, TRUE);
  ::UpdateWindow(tip);
}

CSolPropertyGridWnd* CSolPropertyGridCtrl::GetActiveView() {
  CreateChildren();
  std::vector<CSolPropertyGridWnd*> views;
  GetGridViews(views);
  // The front entry is the visible view. If all are hidden it is the first in window order, so
  // null means there are no views at all.
  return views.empty() ? nullptr : views.front();
}

void CSolPropertyGridCtrl::RebuildViews() {
  CreateChildren();
  std::vector<CSolPropertyGridWnd*> views;
  GetGridViews(views);
  // The hidden view is rebuilt too, so switching to it later shows the current store.
  for (CSolPropertyGridWnd* view : views) view->RebuildFromStore();
}

// Returns the previous store without deleting it. The views are rebuilt even when the same store
// is set again, which serves as a refresh.
CSolPropertyStore* CSolPropertyGridCtrl::SetPropertyStore(CSolPropertyStore* pStore) {
  CSolPropertyStore* old = m_pStore;
  m_pStore = pStore;
  RebuildViews();
  return old;
}

CSolPropertyStore* CSolPropertyGridCtrl::GetPropertyStore() const { return m_pStore; }

// Each bar deletes itself once its window is gone; one that could not be made is deleted here.
BOOL CSolPropertyGridCtrl::CreateBars() {
  auto* combo = new CSolPropertyGridComboBoxBar(this);
  if (!combo->Create(this, TRUE)) {
    if (!combo->m_hWnd) delete combo;
    return FALSE;
  }
  // Set only after Create has succeeded. Were it set earlier, a window lost during a failed Create
  // would already have deleted the bar, and the delete above would be a second one.
  combo->m_nOptions |= CSolPropertyGridComboBoxBar::kAutoDelete;
  auto* tools = new CSolPropertyGridToolBar(this);
  if (!tools->Create(this, TRUE)) {
    if (!tools->m_hWnd) delete tools;
    return FALSE;
  }
  tools->m_nOptions |= CSolPropertyGridToolBar::kAutoDelete;
  auto* tip = new CSolPropertyGridTipBar(this);
  if (!tip->Create(this, TRUE)) {
    if (!tip->m_hWnd) delete tip;
    return FALSE;
  }
  tip->m_nOptions |= CSolPropertyGridTipBar::kAutoDelete;
  return TRUE;
}

BOOL CSolPropertyGridCtrl::CreateViews() {
  auto* categorized = new CSolPropertyGridWndCategorized(this);
  // The categorized view starts visible and the sorted one hidden, which gives GetGridViews a
  // single visible view to put first.
  if (!categorized->Create(this, kCategorizedViewId, TRUE)) {
    if (!categorized->m_hWnd) delete categorized;
    return FALSE;
  }
  categorized->m_nOptions |= CSolPropertyGridWnd::kAutoDelete;
  auto* sorted = new CSolPropertyGridWndSorted(this);
  if (!sorted->Create(this, kSortedViewId, FALSE)) {
    if (!sorted->m_hWnd) delete sorted;
    return FALSE;
  }
  sorted->m_nOptions |= CSolPropertyGridWnd::kAutoDelete;
  return TRUE;
}

void CSolPropertyGridCtrl::CreateChildren() {
  if (!m_hWnd || (m_nState & kStateChildrenMade)) return;
  // Set before anything is made: RecalcLayout below calls back here, and without the flag the two
  // would call each other endlessly. It also means that a failed attempt is not repeated for this
  // window.
  m_nState |= kStateChildrenMade;
  // The views are attempted only when all three bars were made.
  if (CreateBars()) CreateViews();
  RecalcLayout();
}

void CSolPropertyGridCtrl::GetGridViews(std::vector<CSolPropertyGridWnd*>& views) {
  views.clear();
  if (!m_hWnd) return;
  // Hidden views keep their window order behind the visible one: with categorized hidden and
  // sorted visible the result is sorted, categorized.
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The permanent map knows only windows that have a lasting object, so foreign child windows
    // are passed over.
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (!w || !w->IsKindOf(RUNTIME_CLASS(CSolPropertyGridWnd))) continue;
    auto* view = static_cast<CSolPropertyGridWnd*>(w);
    // The style bit is the view's own. IsWindowVisible would also fail while a parent is hidden,
    // and the active view would be lost.
    if (::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)
      views.insert(views.begin(), view);
    else
      views.push_back(view);
  }
}

CWnd* CSolPropertyGridCtrl::GetChildByRuntimeClass(CRuntimeClass* pClass, CWnd* pStartChild) {
  if (!m_hWnd || !pClass) return nullptr;
  CreateChildren();
  // The search starts behind pStartChild, so passing the last result finds the next match; null
  // starts at the first child.
  HWND h = pStartChild && pStartChild->m_hWnd ? ::GetWindow(pStartChild->m_hWnd, GW_HWNDNEXT)
                                              : ::GetWindow(m_hWnd, GW_CHILD);
  for (; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->IsKindOf(pClass)) return w;
  }
  return nullptr;
}

void CSolPropertyGridCtrl::RecalcLayout() {
  if (!m_hWnd) return;
  CreateChildren();
  std::vector<CSolPropertyGridWnd*> views;
  GetGridViews(views);
  CSolPropertyGridWnd* shown =
      !views.empty() && (views.front()->GetStyle() & WS_VISIBLE) ? views.front() : nullptr;
  // The bars take their strips first and the shown view, named by its control ID, gets what is
  // left. With no view shown the ID is 0.
  RepositionBars(0, 0xFFFF, shown ? UINT(shown->GetDlgCtrlID()) : 0, reposDefault, nullptr, nullptr, TRUE);
  if (!shown) return;
  // A view shown later already has the right size.
  CRect rc;
  // The rectangle comes in screen coordinates, but child windows are placed in the control's own.
  shown->GetWindowRect(&rc);
  ScreenToClient(&rc);
  for (CSolPropertyGridWnd* view : views)
    if (view != shown)
      view->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSolPropertyGridCtrl::OnChildCommand(CWnd* pChild, UINT, int nCode, void* pExtra) {
  if (!pChild) return FALSE;
  auto* pCmdUI = nCode == int(CN_UPDATE_COMMAND_UI) ? static_cast<CCmdUI*>(pExtra) : nullptr;
  if (pChild->IsKindOf(RUNTIME_CLASS(CControlBar))) {
    auto* bar = static_cast<CControlBar*>(pChild);
    // An update request only reports state and must not toggle anything; it counts as handled even
    // without a CCmdUI.
    if (nCode == int(CN_UPDATE_COMMAND_UI)) {
      if (pCmdUI) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
      }
      return TRUE;
    }
    bar->DelayShow(!bar->IsVisible());
    // Hiding or showing a bar changes the free area, so the view has to be sized again.
    RecalcLayout();
    return TRUE;
  }
  if (pChild->IsKindOf(RUNTIME_CLASS(CSolPropertyGridWnd))) {
    auto* view = static_cast<CSolPropertyGridWnd*>(pChild);
    const bool visible = (view->GetStyle() & WS_VISIBLE) != 0;
    if (nCode == int(CN_UPDATE_COMMAND_UI)) {
      if (pCmdUI) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetRadio(visible);
      }
      return TRUE;
    }
    // Choosing the view already shown succeeds without moving the focus.
    if (visible) return TRUE;
    std::vector<CSolPropertyGridWnd*> views;
    GetGridViews(views);
    // The others are hidden before the new view appears, so that no two are visible at once and
    // GetGridViews has one clear front entry.
    if (views.size() != 1)
      for (CSolPropertyGridWnd* other : views)
        if (other != view && (other->GetStyle() & WS_VISIBLE)) other->ShowWindow(SW_HIDE);
    view->ShowWindow(SW_SHOW);
    // Layout follows the switch because it sizes whichever view is visible; the focus and the tip
    // bar then follow the new view.
    RecalcLayout();
    view->SetFocus();
    RefreshTipBar();
    return TRUE;
  }
  return FALSE;
}

BOOL CSolPropertyGridCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if ((nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI)) && m_hWnd) {
    // The command ID is looked up as a child's control ID, so a command with kSortedViewId reaches
    // the sorted view.
    const HWND h = ::GetDlgItem(m_hWnd, int(nID));
    CWnd* child = h ? CWnd::FromHandlePermanent(h) : nullptr;
    if (child) {
      // Only the question whether a handler exists: the bars and the views have one.
      if (pHandlerInfo)
        return child->IsKindOf(RUNTIME_CLASS(CControlBar)) ||
               child->IsKindOf(RUNTIME_CLASS(CSolPropertyGridWnd));
      // A child that is neither bar nor view is not handled here, and the command goes on along
      // the normal route.
      if (OnChildCommand(child, nID, nCode, pExtra)) return TRUE;
    }
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CSolPropertyGridCtrl::PreTranslateMessage(MSG* pMsg) {
  // Limited to keyboard messages, and to a control that has both the child and the visible style
  // bit; other messages go straight to the base class.
  if (pMsg && pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109 && m_hWnd &&
      (GetStyle() & (WS_CHILD | WS_VISIBLE)) == (WS_CHILD | WS_VISIBLE)) {
    // Kept because the calls below may destroy the control, after which the member cannot be read.
    const HWND hWnd = m_hWnd;
    CWnd* parent = GetParent();
    CSolControlBarRouting* routing = CSolControlBarRouting::Installed();
    // A parent that is itself a control bar gets the key first.
    if (parent && routing && routing->IsControlBarWindow(parent) && parent->PreTranslateMessage(pMsg))
      return TRUE;
    // With the control gone, TRUE ends the handling of the message, since the base call would run
    // on a dead object.
    if (!IsStillMe(hWnd)) return TRUE;
    // A bar that passes the key back up would otherwise start the same round again.
    if (m_nState & kStateInPreTranslate) return FALSE;
    m_nState |= kStateInPreTranslate;
    const BOOL consumed = CSolControlBar::ChildBarsPreTranslateMessage(this, pMsg);
    if (!IsStillMe(hWnd)) return TRUE;
    m_nState &= BYTE(~kStateInPreTranslate);
    if (consumed) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CSolPropertyGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Idle updates stop as soon as destruction begins, while the child windows are going away;
  // PostNcDestroy turns them on again for a later window.
  if (message == WM_DESTROY) m_nState &= BYTE(~kStateIdleUpdates);
  BOOL idle = FALSE;
  if (m_nState & kStateIdleUpdates)
    if (CWinThread* thread = AfxGetThread()) idle = thread->IsIdleMessage(&thread->m_msgCur);
  const HWND hWnd = m_hWnd;
  LRESULT result;
  if (message == g_nMsgInitPropertyGridCtrl) {
    CreateChildren();
    // Answered 1 once the children exist; a control left without them answers 0.
    std::vector<CSolPropertyGridWnd*> views;
    GetGridViews(views);
    result = views.empty() ? 0 : 1;
  } else if (message == WM_SIZE) {
    result = CWnd::WindowProc(message, wParam, lParam);
    // A minimized window has no useful client area to lay out.
    if (wParam != SIZE_MINIMIZED) RecalcLayout();
  } else if (message == WM_SETFOCUS) {
    std::vector<CSolPropertyGridWnd*> views;
    GetGridViews(views);
    // The control keeps no focus for itself but passes it to the visible view; with none visible
    // the message just ends here.
    if (!views.empty() && (views.front()->GetStyle() & WS_VISIBLE)) views.front()->SetFocus();
    result = 0;
  } else {
    result = CWnd::WindowProc(message, wParam, lParam);
  }
  // The idle update may destroy the control: nothing is touched after it when it did.
  if (idle && IsStillMe(hWnd) && !(m_nState & kStateInIdleUpdate)) {
    // Messages sent during the update come through this procedure too; the flag keeps them from
    // starting another one.
    m_nState |= kStateInIdleUpdate;
    CSolControlBar::ChildBarsIdleUpdate(this, TRUE);
    if (IsStillMe(hWnd)) m_nState &= BYTE(~kStateInIdleUpdate);
  }
  return result;
}

void CSolPropertyGridCtrl::PostNcDestroy() {
  // Puts the state back so that the same object can be given a new window: cleared here, the
  // children flag lets CreateChildren run again.
  m_nState &= BYTE(~(kStateCreating | kStateChildrenMade));
  if (g_CmdManager.Get()) g_CmdManager->RemoveProfile(m_strInstanceName, TRUE);
  // A control destroyed during a key or idle round skips the clearing there, so both flags are
  // cleared here.
  m_nState &= BYTE(~(kStateInPreTranslate | kStateInIdleUpdate));
  m_nState |= kStateIdleUpdates;
  CWnd::PostNcDestroy();
}
