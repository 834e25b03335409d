// The value tip the bitmap slider shows above its thumb: two texts on the skin's tip picture, the
// first in light blue, the second in white after it; and MoveTooltipWindow, which puts a tip's
// bottom centre on a point.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "reader/skin/CDialogSK.h"

class CSliderTooltip : public CDialogSK {
public:
  enum { kTemplateId = 339, kCloseButtonId = 6035 };
  explicit CSliderTooltip(CWnd* parent = nullptr);
  // Stores both texts and repaints.
  void SetText(LPCWSTR first, LPCWSTR second);
  CString m_backgroundPath;
  CString m_first, m_second;
  // Deletes the object after its window is gone (a tip made with new).
  BOOL m_autoDelete = FALSE;

protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  CFont m_font;
};

// Moves the window, keeping its size and Z order, so that the bottom centre of its client area is
// at (x, y) on the screen.
void MoveTooltipWindow(CWnd* window, int x, int y);
