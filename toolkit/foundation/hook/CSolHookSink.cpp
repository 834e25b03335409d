/*
 * Routes the messages of hooked windows through lists of sinks. ChangeWindowHook subclasses a
 * window for its first sink and stores the chain in one process-wide map. HookedWindowProc then
 * records the current message and lets the chain offer it to each sink until one consumes it; an
 * unconsumed message goes to the previous procedure. The CallPrevious methods depend on that
 * record, so they are meant to be called while a hooked message is being handled. WM_NCDESTROY
 * ends the chain and removes it from the map.
 */
#include "toolkit/foundation/hook/CSolHookSink.h"

#include "platform/mfc/window/CWnd.h"

#include <map>
#include <memory>

namespace {

// Hooked windows. A chain is shared with the walks running over it, so that a window
// destroyed by one of its own handlers does not free the chain under the walk.
typedef std::map<HWND, std::shared_ptr<CSolHookSink::HookChains_t>> HookMap;

// A local static is built on first use, so static objects in other source files can hook windows
// during start-up.
HookMap& Hooks() {
  static HookMap hooks;
  return hooks;
}

std::shared_ptr<CSolHookSink::HookChains_t> FindChain(HWND hWnd) {
  HookMap& hooks = Hooks();
  auto it = hooks.find(hWnd);
  return it == hooks.end() ? nullptr : it->second;
}

}  // namespace

CSolHookSink::CSolHookSink(bool bTypedDispatch) : m_nFlags(bTypedDispatch ? 1 : 0) {}

CSolHookSink::~CSolHookSink() {
  // The windows stay subclassed, and OnDetachedFromWindow is not called on this path. A chain left
  // without sinks simply passes messages on.
  for (auto& entry : Hooks()) entry.second->m_sinks.Remove(this);
}

bool CSolHookSink::IsSelfDeleting() const { return false; }

LRESULT CSolHookSink::CallPreviousWindowProc(WPARAM wParam, LPARAM lParam) {
  const MSG& msg = CWnd::GetCurrentMessageRecord();
  return CallPreviousWindowProcWithMessage(msg.message, wParam, lParam);
}

LRESULT CSolHookSink::CallPreviousWindowProcWithMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  const MSG& msg = CWnd::GetCurrentMessageRecord();
  auto chain = FindChain(msg.hwnd);
  // Answers 0 when the recorded window has no chain, for instance after its destruction.
  if (!chain || !chain->m_pfnPrevious) return 0;
  return ::CallWindowProcW(chain->m_pfnPrevious, msg.hwnd, nMsg, wParam, lParam);
}

// The record holds the parameters as the window received them, so changes made by earlier sinks
// through the references are not included.
LRESULT CSolHookSink::CallPreviousWindowProcUnchanged() {
  const MSG& msg = CWnd::GetCurrentMessageRecord();
  return CallPreviousWindowProcWithMessage(msg.message, msg.wParam, msg.lParam);
}

bool CSolHookSink::DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam,
                                         LPARAM& lParam) {
  if (!(m_nFlags & 1)) return false;
  switch (nMsg) {
    case WM_PAINT:
      return OnHookedPaint(lResult, hWnd, wParam);
    case WM_ERASEBKGND:
      return OnHookedEraseBackground(lResult, hWnd, reinterpret_cast<HDC>(wParam));
    case WM_NOTIFY:
      return OnHookedNotify(lResult, hWnd, wParam, reinterpret_cast<NMHDR*>(lParam));
    case WM_NCPAINT:
      return OnHookedNcPaint(lResult, hWnd, reinterpret_cast<HRGN>(wParam));
    case WM_COMMAND:
      // A wParam of 0x03000064 arrives as code 0x0300 and identifier 0x0064.
      return OnHookedCommand(lResult, hWnd, HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PRINTCLIENT:
      return OnHookedPrintClient(lResult, hWnd, reinterpret_cast<HDC>(wParam));
    default:
      return false;
  }
}

bool CSolHookSink::OnHookedCommand(LRESULT&, HWND, WORD, WORD, HWND) { return false; }

bool CSolHookSink::OnHookedNotify(LRESULT&, HWND, WPARAM, NMHDR*) { return false; }

bool CSolHookSink::OnHookedPaint(LRESULT&, HWND, WPARAM) { return false; }

bool CSolHookSink::OnHookedEraseBackground(LRESULT&, HWND, HDC) { return false; }

bool CSolHookSink::OnHookedPrintClient(LRESULT&, HWND, HDC) { return false; }

bool CSolHookSink::OnHookedNcPaint(LRESULT&, HWND, HRGN) { return false; }

void CSolHookSink::OnHookedNcDestroy() {}

void CSolHookSink::OnAttachedToWindow(HWND) {}

void CSolHookSink::OnDetachedFromWindow(HWND) {}

// Removing the last sink leaves the window subclassed with an empty chain, which a later hook
// reuses.
bool CSolHookSink::ChangeWindowHook(HWND hWnd, bool bRemove, bool bAddToHead) {
  if (!hWnd) return false;
  if (!bRemove && !::IsWindow(hWnd)) return false;
  auto chain = FindChain(hWnd);
  if (bRemove) {
    if (chain && chain->m_sinks.Find(this) >= 0) {
      // The sink is told while it is still listed. Deletion comes last, and no member may be
      // touched after it.
      OnDetachedFromWindow(hWnd);
      chain->m_sinks.Remove(this);
      if (IsSelfDeleting()) delete this;
    }
    return true;
  }
  if (!chain) {
    chain = std::make_shared<HookChains_t>();
    chain->m_hWnd = hWnd;
    // SetWindowLongPtrW returns the procedure it replaces, which becomes the chain's final
    // receiver.
    chain->m_pfnPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSolHookSink::HookedWindowProc)));
    Hooks()[hWnd] = chain;
  }
  // When Add answers false the call still succeeds, but the sink gets no attach notice.
  if (!chain->m_sinks.Add(this, bAddToHead)) return true;
  OnAttachedToWindow(hWnd);
  return true;
}

void CSolHookSink::UnhookAllWindows() {
  std::vector<HWND> windows;
  // The handles are copied first, because the loop changes the very lists that the search reads.
  ListHookedWindows(windows);
  // A self-deleting sink is deleted by its removal, so it leaves all windows but the last
  // without that and is deleted with the last.
  const bool bSelfDeleting = IsSelfDeleting();
  for (size_t i = 0; i < windows.size(); ++i) {
    // With three windows, the first two are left here and the third goes through ChangeWindowHook,
    // which deletes the sink. A sink hooked to no window is not deleted.
    if (bSelfDeleting && i + 1 < windows.size()) {
      if (auto chain = FindChain(windows[i])) {
        OnDetachedFromWindow(windows[i]);
        chain->m_sinks.Remove(this);
      }
      continue;
    }
    ChangeWindowHook(windows[i], true, false);
  }
}

bool CSolHookSink::IsHooked(HWND hWnd) const {
  auto chain = FindChain(hWnd);
  return chain && chain->m_sinks.Find(this) >= 0;
}

// The map orders the result by handle value, not by the order of hooking.
void CSolHookSink::ListHookedWindows(std::vector<HWND>& windows) const {
  windows.clear();
  for (const auto& entry : Hooks())
    if (entry.second->m_sinks.Find(this) >= 0) windows.push_back(entry.first);
}

LRESULT CALLBACK CSolHookSink::HookedWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  MSG& record = CWnd::GetCurrentMessageRecord();
  // A handler can cause further messages to be sent, which re-enter this procedure. Restoring the
  // record lets the outer handler find its own message again.
  const MSG saved = record;
  record.hwnd = hWnd;
  record.message = nMsg;
  record.wParam = wParam;
  record.lParam = lParam;
  LRESULT lResult = 0;
  if (auto chain = FindChain(hWnd)) {
    lResult = chain->PassMessage(nMsg, wParam, lParam);
    if (nMsg == WM_NCDESTROY) {
      // Looked up again because handlers may have changed the map; only an entry that still holds
      // this chain is erased.
      auto it = Hooks().find(hWnd);
      if (it != Hooks().end() && it->second == chain) Hooks().erase(it);
    }
  }
  CWnd::GetCurrentMessageRecord() = saved;
  return lResult;
}

LRESULT CSolHookSink::HookChains_t::PassMessage(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Either the chain's own setting or a single sink with bit 1 set is enough to withhold
  // WM_NCDESTROY.
  bool bKeep = m_bKeepNcDestroy;
  if (nMsg == WM_NCDESTROY) {
    // Every sink hears of the destruction.
    m_sinks.Walk([&](CSolHookSink* pSink) {
      // Read before the notice, in case the sink deletes itself while handling it.
      if (pSink->m_nFlags & 2) bKeep = true;
      pSink->OnHookedNcDestroy();
      return false;
    });
    // The sinks are gone before the previous procedure runs, but m_pfnPrevious keeps its value for
    // the call below.
    Unsubclass();
    if (bKeep) return 0;
    return ::CallWindowProcW(m_pfnPrevious, m_hWnd, nMsg, wParam, lParam);
  }
  LRESULT lResult = 0;
  const bool bConsumed = m_sinks.Walk([&](CSolHookSink* pSink) {
    // Reset for each sink, so that a value left by one that did not consume the message can't leak
    // into the next one's answer.
    lResult = 0;
    // Both parameters go by reference: a sink that declines a message can still alter it for later
    // sinks and the window.
    return pSink->DispatchHookedMessage(lResult, m_hWnd, nMsg, wParam, lParam);
  });
  if (bConsumed) return lResult;
  return ::CallWindowProcW(m_pfnPrevious, m_hWnd, nMsg, wParam, lParam);
}

void CSolHookSink::HookChains_t::Unsubclass() {
  // Deleting a sink runs its destructor, which removes it from the chains. Collecting the pointers
  // and emptying the list first keeps that from shifting entries during the loop.
  std::vector<CSolHookSink*> selfDeleting;
  for (int i = 0; i < m_sinks.GetSize(); ++i)
    if (m_sinks.GetAt(i)->IsSelfDeleting()) selfDeleting.push_back(m_sinks.GetAt(i));
  m_sinks.RemoveAll();
  for (CSolHookSink* pSink : selfDeleting) delete pSink;
  if (m_pfnPrevious && ::IsWindow(m_hWnd))
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevious));
}
