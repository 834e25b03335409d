// The flicker-free wrapper of a common control (a list or tree of the side panels): the
// control erases nothing on WM_ERASEBKGND and paints into a memory picture of its client area,
// which reaches the screen in one block when it is complete. The children of the control (an
// in-place edit, a header) keep their own areas. The three flags are the wrapper's options as
// the panels name them; every panel uses <..., 1, 1, 1>, the wrapper's whole behaviour.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"

template <class TBase, int kEraseNothing = 1, int kBufferPaint = 1, int kKeepChildren = 1>
class CSolWFF : public TBase {
public:
  using TBase::TBase;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND && kEraseNothing) return 0;
    if (message == WM_PAINT && kBufferPaint && wParam == 0) {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(this->m_hWnd, &ps);
      if (kKeepChildren) CSolPaintManager::ExcludeChildAreas(hdc, this->m_hWnd);
      CRect client;
      ::GetClientRect(this->m_hWnd, &client);
      if (!client.IsRectEmpty()) {
        CDC target;
        target.Attach(hdc);
        {
          CSolMemoryDC memory(&target, &client);
          // The control draws its background and then itself into the picture; the picture is
          // copied to the screen when it goes.
          this->DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
          this->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
        }
        target.Detach();
      }
      ::EndPaint(this->m_hWnd, &ps);
      return 1;
    }
    return TBase::WindowProc(message, wParam, lParam);
  }
};
