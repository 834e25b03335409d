#include "reader/CFullScreenFrame.h"

CFullScreenFrame* gFullScreenFrame = nullptr;
CWnd* gFullScreenWindow = nullptr;

namespace {

const UINT kCloseReaderCommand = 32854;

CFullScreenFrame* MakeStandInFrame() { return new CFullScreenFrame; }

}  // namespace

FullScreenFrameMaker gMakeFullScreenFrame = MakeStandInFrame;

BOOL CFullScreenFrame::Create(CWnd* ownerWnd, CPDFBook* readerBook, LPCWSTR title, DWORD style, DWORD exStyle,
                              const RECT& rect) {
  owner = ownerWnd;
  book = readerBook;
  if (!CFrameWnd::Create(nullptr, title, style, rect, ownerWnd, nullptr, exStyle, nullptr)) return FALSE;
  // The reader takes the screen: the classic window hides until the view takes the book back.
  if (ownerWnd && ownerWnd->m_hWnd) ::ShowWindow(::GetAncestor(ownerWnd->m_hWnd, GA_ROOT), SW_HIDE);
  return TRUE;
}

LRESULT CFullScreenFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing the reader is the owner's work: it destroys this frame and takes the book back.
  const bool escape = message == WM_KEYDOWN && wParam == VK_ESCAPE;
  if ((message == WM_CLOSE || escape) && owner && ::IsWindow(owner->m_hWnd)) {
    owner->PostMessage(WM_COMMAND, kCloseReaderCommand, 0);
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
