#pragma once
// Shared by the view's paint benchmarks: one whole paint of the view into its window.
#include <windows.h>

#include <chrono>

#include "app/QuorrelView.h"
#include "platform/mfc/window/CPaintDC.h"

// The view's OnDraw of its whole client area into its window, in milliseconds.
inline double TimedViewPaint(CQuorrelView* view) {
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  const auto begun = std::chrono::steady_clock::now();
  view->OnDraw(&dc);
  ::GdiFlush();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
}
