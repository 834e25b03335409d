// The skinned windows' double buffers, both the toolkit's one (CSolMemoryDC) under the names the
// reader's code uses: a printing target is drawn on directly and nothing is copied at the end.
#pragma once

#include "toolkit/foundation/dc/CSolMemoryDC.h"

// Buffers rect of the target, filled with the target's background colour (a printer's too); the
// destructor copies it back, inverted when the invert flag is set (inverted page colours).
class CMyMemDC : public CSolMemoryDC {
public:
  CMyMemDC(CDC* target, const RECT* rect) : CSolMemoryDC(target, rect, MDCF_BUFFER | MDCF_FILL_BACKGROUND) {
    if (!IsBuffered() && target) {
      CRect area;
      if (rect)
        area = *rect;
      else
        target->GetClipBox(&area);
      FillSolidRect(&area, ::GetBkColor(target->m_hAttribDC));
    }
  }
  void SetInvertFlag(bool invert) { SetInvert(invert); }
};

// Buffers rect of the target (its clip box without one), starting from the target's pixels with
// copy set, else from its background colour.
class CMemDCEx : public CSolMemoryDC {
public:
  CMemDCEx(CDC* target, const RECT* rect = nullptr, bool copy = false)
      : CSolMemoryDC(target, rect, MDCF_BUFFER | (copy ? MDCF_COPY_TARGET : MDCF_FILL_BACKGROUND)) {}
};
