// The image-capture tool: a band dragged over the page window puts what the window shows there
// on the clipboard as a bitmap. After every gesture the host hears book notification 100 with
// 906 (the full-screen window then returns to the hand tool and opens the drawing program on
// the capture).
#pragma once

#include "layers/CToolBase.h"

namespace kv::layers {
struct CaptureArea;
}  // namespace kv::layers

// The value of book notification 100 that follows a capture gesture.
const LPARAM kCaptureDone = 906;

class CToolImageCapture : public CToolBase {
public:
  // The full-screen window's tool menu installs it with cursor kCursorCapture.
  CToolImageCapture(CPDFBook* book, CWnd* host);

  BOOL OnLButtonDown(UINT flags, POINT point) override;

  // Copies the area of the host's client to the clipboard as CF_BITMAP; false when the
  // clipboard could not be opened (another program holds it) or the bitmap not made.
  static bool CopyAreaToClipboard(CWnd* host, const kv::layers::CaptureArea& area);
};
