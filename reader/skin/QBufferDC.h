// A device context that buffers drawing off-screen and combines it with its target when it goes
// away: the buffer starts in the target's background colour and the copy back inverts the target
// where black was drawn, so a rubber band drawn twice in R2_NOTXORPEN leaves the screen as it was.
// One buffer bitmap serves every instance (one exists at a time); it only grows, up to the
// virtual screen's size. Printing, a clip box larger than the screen or no bitmap: the drawing
// goes straight to the target.
#pragma once

#include <windows.h>

#include "platform/mfc/gdi/CDC.h"

class QBufferDC : public CDC {
public:
  explicit QBufferDC(CDC* target);
  ~QBufferDC() override;
  QBufferDC(const QBufferDC&) = delete;
  QBufferDC& operator=(const QBufferDC&) = delete;

  bool IsDirect() const { return m_direct; }
  // The shared buffer: how often a bitmap was made for it, and its size. For tests.
  static int BufferCreations();
  static SIZE BufferSize();

  CDC* m_target = nullptr;
  DWORD m_rop = 0x00990066;  // the inverse of source xor destination
  HGDIOBJ m_oldBitmap = nullptr;

private:
  bool m_direct = false;
};
