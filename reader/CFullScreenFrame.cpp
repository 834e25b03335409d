#include "reader/CFullScreenFrame.h"

#include "book/CPDFBookView.h"
#include "reader/CFullScreenWnd.h"

CFullScreenFrame* gFullScreenFrame = nullptr;
CWnd* gFullScreenWindow = nullptr;

namespace {

const UINT kCloseReaderCommand = 32854;
const UINT kPageWindowId = 0xE900;

CFullScreenFrame* MakeStandInFrame() { return new CFullScreenFrame; }

}  // namespace

FullScreenFrameMaker gMakeFullScreenFrame = MakeStandInFrame;

CFullScreenFrame::~CFullScreenFrame() { delete pageWindow; }

BOOL CFullScreenFrame::Create(CWnd* ownerWnd, CPDFBook* readerBook, LPCWSTR title, DWORD style, DWORD exStyle,
                              const RECT& rect) {
  owner = ownerWnd;
  book = readerBook;
  if (!CFrameWnd::Create(nullptr, title, style, rect, ownerWnd, nullptr, exStyle, nullptr)) return FALSE;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  pageWindow = new CFullScreenWnd;
  // The book's properties choose the layers the window makes at its creation.
  pageWindow->book = book;
  if (!pageWindow->CreatePageWindow(this, client, kPageWindowId)) {
    delete pageWindow;
    pageWindow = nullptr;
  } else {
    pageWindow->SetBook(book);
    // The title names the full-screen sub-skin, whose popup buttons lie over the pages.
    if (title && *title) pageWindow->LoadPopupButtons(title);
  }
  // The reader takes the screen: the classic window hides until the view takes the book back.
  if (ownerWnd && ownerWnd->m_hWnd) ::ShowWindow(::GetAncestor(ownerWnd->m_hWnd, GA_ROOT), SW_HIDE);
  return TRUE;
}

void CFullScreenFrame::CreatePageButtons() {
  if (pageWindow && pageWindow->m_hWnd) pageWindow->CreatePageButtons();
}

CWnd* CFullScreenFrame::GetPageWindow() {
  return pageWindow && pageWindow->m_hWnd ? static_cast<CWnd*>(pageWindow) : static_cast<CWnd*>(this);
}

BOOL CFullScreenFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The page window answers the reader's commands, as a frame's view does.
  if (pageWindow && pageWindow->m_hWnd && pageWindow->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CFullScreenFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing the reader is the owner's work: it destroys this frame and takes the book back.
  const bool escape = message == WM_KEYDOWN && wParam == VK_ESCAPE;
  const bool closeDocument =
      message == kBookNotifyMessage && wParam == kBookDocCommand && lParam == kDocCommandClose;
  if ((message == WM_CLOSE || escape || closeDocument) && owner && ::IsWindow(owner->m_hWnd)) {
    owner->PostMessage(WM_COMMAND, kCloseReaderCommand, 0);
    return 0;
  }
  if (message == kBookNotifyMessage && wParam == kBookAttached && pageWindow && pageWindow->m_hWnd) {
    pageWindow->SetBook(book);
    return 1;
  }
  if (message == WM_SETFOCUS && pageWindow && pageWindow->m_hWnd) {
    pageWindow->SetFocus();
    return 0;
  }
  const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE && pageWindow && pageWindow->m_hWnd && wParam != SIZE_MINIMIZED) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    pageWindow->MoveWindow(&client, TRUE);
  }
  return result;
}
