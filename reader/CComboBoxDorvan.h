// The top bar's chapter combos: the toolkit's combo box with items drawn on white (light blue when
// selected), dark text 18 pixels in, and two light-orange rings over the toolkit's frame. The
// template makes them owner-drawn with strings; the bar sets their item height.
#pragma once

#include <windows.h>

#include "toolkit/controls/edit/CSolComboBox.h"

class CComboBoxDorvan : public CSolComboBox {
public:
  CComboBoxDorvan() = default;
  ~CComboBoxDorvan() override = default;

  static constexpr COLORREF kSelectedFill = 0xFFEED0;
  static constexpr COLORREF kFill = 0xFFFFFF;
  static constexpr COLORREF kText = 0x161616;
  static constexpr COLORREF kRing = 0xFFD07E;
  static constexpr int kTextIndent = 18;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void PaintFrame(BOOL bPushed, BOOL bHover, CDC* pDC) override;
  // Counted for the tests: window DCs taken and released by PaintFrame.
  int ownDcTaken = 0, ownDcReleased = 0;

protected:
  DECLARE_MESSAGE_MAP()
};
