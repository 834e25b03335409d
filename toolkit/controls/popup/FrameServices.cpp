/*
 * Hands each request to the installed services object when there is one; without it, falls back to
 * Win32 or to the current thread's own objects.
 */
#include "toolkit/controls/popup/FrameServices.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CWinThread.h"
#include "platform/mfc/window/CWinApp.h"

CSolFrameServices*& CSolFrameServices::Installed() {
  // Returned by reference, so the installer assigns through the call; the initial null selects the
  // fallbacks.
  static CSolFrameServices* pServices = nullptr;
  return pServices;
}

void MenuFrameStatusMessage(HWND hWnd, UINT nStringId) {
  if (!hWnd || !::IsWindow(hWnd)) return;
  if (CSolFrameServices* p = CSolFrameServices::Installed()) return p->SetFrameStatusMessage(hWnd, nStringId);
  HWND hFrame = ::GetAncestor(hWnd, GA_ROOTOWNER);
  if (!hFrame) hFrame = hWnd;
  ::SendMessageW(hFrame, kWmSetMessageString, WPARAM(nStringId), 0);
}

BOOL IsMenuFrameInHelpMode(HWND hWnd) {
  if (CSolFrameServices* p = CSolFrameServices::Installed()) return p->IsFrameInHelpMode(hWnd);
  return FALSE;
}

BOOL RunMenuThreadIdle(LONG lCount) {
  // With no services, thread object or application, FALSE reports that no idle work remains.
  if (CSolFrameServices* p = CSolFrameServices::Installed()) return p->InvokeThreadOnIdle(lCount);
  if (CWinThread* pThread = AfxGetThread()) return pThread->OnIdle(lCount);
  if (CWinApp* pApp = AfxGetApp()) return pApp->OnIdle(lCount);
  return FALSE;
}
