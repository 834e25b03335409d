#include "reader/CFullScreenBar.h"

BEGIN_MESSAGE_MAP(CFullScreenBar, CDialogSK)
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_MESSAGE(CFullScreenBar::kRelayerMessage, OnRelayer)
END_MESSAGE_MAP()

CWnd* CFullScreenBar::Frame() const {
  if (m_frame && m_frame->GetSafeHwnd()) return m_frame;
  return m_hWnd ? GetParent() : nullptr;
}

void CFullScreenBar::OnShowWindow(BOOL show, UINT status) {
  CDialogSK::OnShowWindow(show, status);
  // The frame places a hidden bar without redrawing it and may slide it in: once shown, the bar
  // comes to the top of its owner's windows and paints itself anew.
  if (show && m_built && !m_reshowing) PostMessage(kRelayerMessage);
}

void CFullScreenBar::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialogSK::OnActivate(state, other, minimized);
  // A click into the bar's edits activates it; when the frame takes the activation back the bar
  // comes back above it.
  if (state == WA_INACTIVE && m_built && !m_reshowing) PostMessage(kRelayerMessage);
}

LRESULT CFullScreenBar::OnRelayer(WPARAM, LPARAM) {
  if (!IsWindowVisible()) return 0;
  // The frame takes the activation back after sliding the bar in; shown again without
  // activation the bar comes back above it.
  if (CWnd* frame = Frame(); frame && ::GetForegroundWindow() == frame->GetSafeHwnd()) {
    m_reshowing = TRUE;
    ShowWindow(SW_HIDE);
    ShowWindow(SW_SHOWNA);
    m_reshowing = FALSE;
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return 0;
}

void CFullScreenBar::OnClose() {
  if (!m_built) {
    Default();
    return;
  }
  if (!m_closing) {
    m_closing = TRUE;
    if (CWnd* frame = Frame()) frame->PostMessage(WM_COMMAND, 32910, 0);
    return;
  }
  CDialogSK::OnClose();
}
