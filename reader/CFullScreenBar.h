// What the reader's top and bottom bars share: the frame that owns them, the close request (the
// first WM_CLOSE asks the frame to end the reader with 32910; only a later one closes the bar),
// and coming back above the frame when shown or when the frame takes the activation back.
#pragma once

#include <windows.h>

#include "reader/skin/CDialogSK.h"

class CFullScreenBar : public CDialogSK {
public:
  enum { kRelayerMessage = WM_APP + 121 };
  CFullScreenBar(UINT templateId, CWnd* frame) : CDialogSK(templateId, frame), m_frame(frame) {}
  BOOL IsClosing() const { return m_closing; }

protected:
  CWnd* Frame() const;
  afx_msg void OnClose();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg LRESULT OnRelayer(WPARAM, LPARAM);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()

  CWnd* m_frame = nullptr;
  BOOL m_closing = FALSE;
  BOOL m_reshowing = FALSE;
  BOOL m_built = FALSE;  // the buttons are made
};
