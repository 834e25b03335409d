// The full-screen reader's frame. The skinned reader is not built yet: this frame is its
// stand-in with the reader's interface. It shows an empty maximised window owned by the view
// and hands the book back (command 32854 to its owner) when it is closed or Escape is pressed.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

class CPDFBook;

class CFullScreenFrame : public CFrameWnd {
public:
  CFullScreenFrame() = default;
  using CFrameWnd::Create;

  // Makes the window; non-zero on success. The owner is the view that opened the reader.
  virtual BOOL Create(CWnd* owner, CPDFBook* book, LPCWSTR title, DWORD style, DWORD exStyle,
                      const RECT& rect);
  // The reader's previous and next page buttons over its page window.
  virtual void CreatePageButtons() {}
  // The window that shows the pages.
  virtual CWnd* GetPageWindow() { return this; }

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
};

// The reader's frame and its page window while it is open (the process-wide full-screen
// frame and window), else null.
extern CFullScreenFrame* gFullScreenFrame;
extern CWnd* gFullScreenWindow;

// How the view makes a reader frame: tests put a recording double in its place.
using FullScreenFrameMaker = CFullScreenFrame* (*)();
extern FullScreenFrameMaker gMakeFullScreenFrame;
