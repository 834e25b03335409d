// The full-screen reader's frame. The skinned frame with its bars is not built yet: this frame is
// its stand-in with the reader's interface. It fills a maximised window owned by the view with
// the reader's page window (CFullScreenWnd), hands that window the commands it gets, and hands
// the book back (command 32854 to its owner) when it is closed or the document is closed.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

class CFullScreenWnd;
class CPDFBook;

class CFullScreenFrame : public CFrameWnd {
public:
  CFullScreenFrame() = default;
  ~CFullScreenFrame() override;
  using CFrameWnd::Create;

  // Makes the window with its page window showing the book; non-zero on success. The owner is
  // the view that opened the reader; the title names the full-screen sub-skin.
  virtual BOOL Create(CWnd* owner, CPDFBook* book, LPCWSTR title, DWORD style, DWORD exStyle,
                      const RECT& rect);
  // The reader's previous and next page buttons over its page window.
  virtual void CreatePageButtons();
  // The window that shows the pages.
  virtual CWnd* GetPageWindow();
  // The view that opened the reader.
  CWnd* GetOwnerView() const { return owner; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Set by the view before Create.
  int topToolBarKind = 0;
  int bottomToolBarKind = 0;
  BYTE topBarByte = 0;
  BYTE bottomBarByte = 0;
  bool readerFlagA = false;
  bool readerFlagB = false;

protected:
  CWnd* owner = nullptr;
  CPDFBook* book = nullptr;
  CFullScreenWnd* pageWindow = nullptr;
};

// The reader's frame and its page window while it is open (the process-wide full-screen
// frame and window), else null.
extern CFullScreenFrame* gFullScreenFrame;
extern CWnd* gFullScreenWindow;

// How the view makes a reader frame: tests put a recording double in its place.
using FullScreenFrameMaker = CFullScreenFrame* (*)();
extern FullScreenFrameMaker gMakeFullScreenFrame;
