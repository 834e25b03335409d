// Watches and intercepts the messages of a window the toolkit object does not own (a frame,
// the MDI client) without deriving from its class. The first sink hooked to a window
// subclasses it once; from then on each of its messages passes the window's sinks first to
// last before the window's own procedure, until WM_NCDESTROY restores that procedure. A sink
// may watch several windows and a window carry several sinks.
#pragma once

#include "platform/mfc/base/Afx.h"
#include "toolkit/foundation/rules/HookSinkList.h"

#include <vector>

class CSolHookSink {
public:
  typedef kv::toolkit::HookSinkList<CSolHookSink> HookSinkArray_t;

  // One hooked window: its sinks and the procedure it had before.
  struct HookChains_t {
    bool m_bKeepNcDestroy = false;  // keep WM_NCDESTROY from the window's own procedure
    HookSinkArray_t m_sinks;
    HWND m_hWnd = nullptr;
    WNDPROC m_pfnPrevious = nullptr;

    LRESULT PassMessage(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // Deletes the self-deleting sinks, empties the list and puts the previous procedure
    // back.
    void Unsubclass();
  };

  explicit CSolHookSink(bool bTypedDispatch = true);
  // Leaves every chain the sink is still on, so that no window calls it afterwards.
  virtual ~CSolHookSink();
  CSolHookSink(const CSolHookSink&) = delete;
  CSolHookSink& operator=(const CSolHookSink&) = delete;

  virtual bool IsSelfDeleting() const;
  // The hooked window's previous procedure with the message being handled.
  virtual LRESULT CallPreviousWindowProc(WPARAM wParam, LPARAM lParam);
  virtual LRESULT CallPreviousWindowProcWithMessage(UINT nMsg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT CallPreviousWindowProcUnchanged();
  // Answers true when the message is consumed (later sinks and the window never see it).
  virtual bool DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam, LPARAM& lParam);
  virtual bool OnHookedCommand(LRESULT& lResult, HWND hWnd, WORD nCode, WORD nId, HWND hControl);
  virtual bool OnHookedNotify(LRESULT& lResult, HWND hWnd, WPARAM wParam, NMHDR* pHeader);
  virtual bool OnHookedPaint(LRESULT& lResult, HWND hWnd, WPARAM wParam);
  virtual bool OnHookedEraseBackground(LRESULT& lResult, HWND hWnd, HDC hDC);
  virtual bool OnHookedPrintClient(LRESULT& lResult, HWND hWnd, HDC hDC);
  virtual bool OnHookedNcPaint(LRESULT& lResult, HWND hWnd, HRGN hUpdate);
  virtual void OnHookedNcDestroy();
  virtual void OnAttachedToWindow(HWND hWnd);
  virtual void OnDetachedFromWindow(HWND hWnd);
  // Adds the sink to the window's chain (at the head or the end) or removes it. Hooking a
  // null or dead window fails; removing a sink that is not there succeeds.
  virtual bool ChangeWindowHook(HWND hWnd, bool bRemove, bool bAddToHead = false);
  virtual void UnhookAllWindows();

  bool IsHooked(HWND hWnd) const;
  void ListHookedWindows(std::vector<HWND>& windows) const;

  static LRESULT CALLBACK HookedWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

protected:
  BYTE m_nFlags;  // bit 0 typed dispatch, bit 1 keep WM_NCDESTROY from the window
};
