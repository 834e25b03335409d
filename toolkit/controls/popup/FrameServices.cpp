#include "toolkit/controls/popup/FrameServices.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CWinThread.h"
#include "platform/mfc/window/CWinApp.h"

void SetFrameStatusMessage(HWND hWnd, UINT nStringId) {
  if (!hWnd || !::IsWindow(hWnd)) return;
  HWND hFrame = ::GetAncestor(hWnd, GA_ROOTOWNER);
  if (!hFrame) hFrame = hWnd;
  ::SendMessageW(hFrame, kWmSetMessageString, WPARAM(nStringId), 0);
}

BOOL IsFrameInHelpMode(HWND) {
  // The class library's frames have no context-help mode: no frame is ever in it.
  return FALSE;
}

BOOL InvokeThreadOnIdle(LONG lCount) {
  if (CWinThread* pThread = AfxGetThread()) return pThread->OnIdle(lCount);
  if (CWinApp* pApp = AfxGetApp()) return pApp->OnIdle(lCount);
  return FALSE;
}
