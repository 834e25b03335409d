// A memory DC over a rectangle of a target DC: drawing goes into a compatible bitmap of the
// rectangle's size, with the same coordinates as on the target, and the bitmap is copied to the
// target when the object is flushed or destroyed. An empty rectangle makes no bitmap, and the
// DC then draws nothing.
#pragma once

#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"

class CMyMemDC : public CDC {
public:
  // rect null: the target's clip box.
  explicit CMyMemDC(CDC* target, const RECT* rect = nullptr);
  ~CMyMemDC() override;
  CMyMemDC(const CMyMemDC&) = delete;
  CMyMemDC& operator=(const CMyMemDC&) = delete;

  // Copies what was drawn to the target; later drawing is copied again by the next flush.
  void Flush();
  bool IsValid() const { return m_hDC != nullptr; }
  const CRect& GetRect() const { return rect; }

private:
  CDC* target;
  CRect rect;
  CBitmap bitmap;
  HGDIOBJ oldBitmap = nullptr;
};
