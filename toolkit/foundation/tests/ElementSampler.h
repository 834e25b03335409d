// Every painted element of the looks in six states side by side (normal, hot, pushed,
// disabled, focused, right to left), one element a row. The painting tests paint it over and
// over to count GDI objects; the toolkit gallery shows it as its element pages.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"
#include "toolkit/foundation/tests/ElementSamplerLayout.h"

namespace element_sampler {

// A popup menu that reads in the direction asked for.
class Popup : public CObject, public CSolPopupMenuPaintQuery {
public:
  // The direction comes from the state column, so the same menu drawing code can be run both ways.
  explicit Popup(bool rtl) : m_rtl(rtl) {}
  bool IsRightToLeft() const override { return m_rtl; }
  int GetItemCount() const override { return 1; }
  // The menu rows pass this same 22 as a separate argument, so change them all together.
  int GetItemIconColumnWidth(int) const override { return 22; }

private:
  bool m_rtl;
};

// The sampler's command icon, made once: a blue 16 x 16 square in a white ring whose corners
// are the transparent magenta.
inline constexpr COLORREF kIconBlue = RGB(0, 120, 215);
// The lambda runs on the first call and its result is never deleted, so the reference stays valid
// until the process ends. That first call creates a bitmap, so a count of GDI objects should start
// after one full paint.
inline CSolCmdIcon& SampleIcon() {
  static CSolCmdIcon* pIcon = [] {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    // A negative height stores the top row first, which lets y * 16 + x address pixels from the
    // top left.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is exactly one DWORD and rows need no padding.
    info.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    // DIB_RGB_COLORS needs no device context. If creation fails, p stays null and the pixel loop
    // is skipped.
    HBITMAP h = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    if (auto* bits = static_cast<DWORD*>(p)) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
          // The ring is two pixels wide: 0, 1, 14 and 15 belong to it on either axis, leaving 12 x
          // 12 blue pixels from 2 to 13.
          const bool ring = x < 2 || x > 13 || y < 2 || y > 13;
          // The corner is tested first because it also satisfies ring. DIB pixels read 0xRRGGBB
          // while a COLORREF holds red in the low byte, so 0x0078D7 is the same blue as RGB(0,
          // 120, 215). Magenta reads the same in both orders.
          bits[y * 16 + x] = corner ? 0xFF00FF : ring ? 0xFFFFFF : 0x0078D7;
        }
    }
    // The colour given here must equal the corner pixels written above.
    return new CSolCmdIcon(h, RGB(255, 0, 255), nullptr, FALSE);
  }();
  return *pIcon;
}

// The switch has no default, so a row added to the enum without a case here leaves an empty cell.
// Samples that share a cell are placed by fixed offsets from its edges and rely on the 130 x 26
// cell size.
inline void PaintSample(CSolPaintManager& pm, CDC& dc, int row, const CRect& cell, const State& s) {
  // The menu cases pass this object's address, which is good only until the function returns.
  Popup popup(s.rtl);
  using Data = CSolPaintManager::PaintPushButtonData;
  switch (row) {
    case kPushButton:
    case kFlatButton:
    case kSplitButton: {
      Data data(nullptr, true, cell, L"&Open", nullptr, row == kFlatButton, s.hot, s.pushed, false, s.enabled,
                true, s.focused, false, 5, nullptr, row == kSplitButton, 0, false);
      // The split row needs this bit as well as the constructor argument, and it must be set
      // before painting.
      if (row == kSplitButton) data.m_nFlags2 |= 0x08;
      // Nothing in the constructor call carries s.rtl, so the direction is set by hand.
      if (s.rtl) data.m_nFlags3 |= 2;
      pm.PaintPushButton(dc, data);
      break;
    }
    case kCaptionGlyph: {
      // The 26 pixel width makes a square in a 26 pixel high cell. Focus and direction are not
      // passed, so those two columns ask for the same picture as the normal one.
      Data data(nullptr, true, CRect(cell.left, cell.top, cell.left + 26, cell.bottom), L"", nullptr, false,
                s.hot, s.pushed, false, s.enabled, true, false, false, 5, nullptr, false, SC_CLOSE, false);
      pm.PaintPushButton(dc, data);
      break;
    }
    case kChevron:
      // The state arguments run focused, enabled, pushed, hot here, unlike the push button's
      // order.
      pm.PaintBarChevronButton(dc, CRect(cell.left, cell.top, cell.left + 14, cell.bottom), true, s.focused,
                               s.enabled, s.pushed, s.hot, nullptr, 0, false);
      break;
    case kMenuItem:
    case kMenuChecked: {
      // Hot and pushed share one highlight flag. StateOf also sets hot for the disabled column, so
      // that column asks for a highlighted but disabled item.
      CSolPaintManager::PaintMenuItemData data(&popup, cell, cell, 22, L"&Print", L"Ctrl+P", nullptr, true,
                                               s.hot || s.pushed, row == kMenuChecked, false, false,
                                               s.enabled, s.focused, false, false, 0);
      pm.PaintMenuItem(dc, data);
      break;
    }
    case kMenuSeparator:
      pm.PaintMenuSeparator(dc, cell, 22, s.focused, &popup, 0);
      break;
    case kMenuExpand:
      pm.PaintMenuExpandButton(dc, cell, s.hot, 0, &popup, 0);
      break;
    case kTabItem:
      // The background goes first because the tab is painted over it.
      pm.PaintTabWindowBackground(dc, cell, cell, CRect(cell.left, cell.bottom - 4, cell.right, cell.bottom),
                                  0, false, nullptr, 0);
      // The width and height passed match the inset rectangle: 130 - 8 = 122 and 26 - 6 = 20.
      pm.PaintTabItem(dc, cell, true, true, s.pushed || s.hot, false, false, false, false,
                      CRect(cell.left + 4, cell.top + 2, cell.right - 4, cell.bottom - 4), cell.Width() - 8,
                      cell.Height() - 6, nullptr, L"Tab", nullptr, nullptr, 0);
      break;
    case kStripButton:
      // Two 15 pixel buttons stand 3 pixels apart and differ only in position and in the code, -4
      // or -7.
      pm.PaintTabStripButton(dc, CRect(cell.left, cell.top, cell.left + 15, cell.top + 15), -4, true, !s.rtl,
                             s.enabled, s.hot, s.pushed, false, nullptr, 0);
      pm.PaintTabStripButton(dc, CRect(cell.left + 18, cell.top, cell.left + 33, cell.top + 15), -7, true,
                             !s.rtl, s.enabled, s.hot, s.pushed, false, nullptr, 0);
      break;
    case kComboFrame: {
      CSolPaintManager::PaintComboFrameData data(nullptr, cell, s.hot, s.pushed, s.enabled);
      pm.PaintComboFrame(dc, data);
      break;
    }
    case kEditFrame: {
      CRect inner = cell;
      // The rectangle handed over is 120 x 16, while the combo frame above gets the whole cell.
      inner.DeflateRect(5, 5);
      CSolPaintManager::PaintEditFrameData data(nullptr, inner, true, s.hot, s.enabled,
                                                s.focused || s.pushed);
      pm.PaintControlFrame(dc, data);
      break;
    }
    case kDivider:
      // No state is passed in this row, so its six cells repeat the same three calls: a tall
      // divider, a wide one, and a border below it.
      pm.PaintDivider(dc, CRect(cell.left, cell.top, cell.left + 8, cell.bottom), true, false, nullptr, 0);
      pm.PaintDivider(dc, CRect(cell.left + 12, cell.top, cell.right, cell.top + 8), false, false, nullptr,
                      0);
      pm.PaintControlBorder(dc, CRect(cell.left + 12, cell.top + 12, cell.right, cell.bottom), nullptr, 0);
      break;
    case kScrollArrow:
      // The flag after the rectangle is fixed at true for one arrow and false for the other, so
      // both forms appear in every column whatever s.enabled says.
      pm.PaintScrollArrowButton(dc, !s.rtl, CRect(cell.left, cell.top, cell.left + 17, cell.top + 17), true,
                                s.hot, s.pushed, nullptr, 0);
      pm.PaintScrollArrowButton(dc, !s.rtl, CRect(cell.left + 20, cell.top, cell.left + 37, cell.top + 17),
                                false, s.hot, s.pushed, nullptr, 0);
      break;
    case kSizeGrip:
      pm.PaintSizeGrip(dc, CRect(cell.left, cell.top, cell.left + 16, cell.top + 16), nullptr, 0);
      pm.PaintPaneGripper(dc, CRect(cell.left + 20, cell.top, cell.right, cell.top + 8), true);
      break;
    case kBarBorders: {
      // The two samples use the number arguments in turn: 2 with 0, then 0 with 0xF80.
      CSolPaintManager::PaintBarBorderData etched(nullptr, 2, 0,
                                                  CRect(cell.left, cell.top, cell.left + 40, cell.bottom));
      pm.PaintControlBarBorders(dc, etched);
      CSolPaintManager::PaintBarBorderData lines(nullptr, 0, 0xF80,
                                                 CRect(cell.left + 44, cell.top, cell.right, cell.bottom));
      pm.PaintControlBarBorders(dc, lines);
      break;
    }
    case kDropDivider:
      pm.PaintDropDivider(dc, CRect(cell.left + 10, cell.top + 2, cell.left + 30, cell.bottom - 2), true,
                          true);
      pm.PaintDragSourceRect(dc, CRect(cell.left + 40, cell.top + 2, cell.right, cell.bottom - 2));
      break;
    case kDatePicker:
      pm.PaintDatePickerBorder(dc, CRect(cell.left, cell.top, cell.left + 40, cell.bottom), nullptr, 0);
      // Both flags before s.pushed are constant, so the disabled column shows up here only through
      // its hot state.
      pm.PaintDatePickerPushButton(dc, CRect(cell.left + 44, cell.top, cell.right, cell.bottom), 0, L"12",
                                   true, true, s.pushed, s.hot, nullptr, 0);
      break;
    case kPaneItem:
      // Pushed comes before hot in this call.
      pm.PaintPaneItem(dc, cell, L"Pane", nullptr, true, s.pushed, s.hot);
      break;
    case kGripper: {
      // The first gripper has an empty caption rectangle and no text; the second passes its full
      // rectangle as the caption too.
      CSolPaintManager::PaintCaptionData plain(nullptr,
                                               CRect(cell.left, cell.top, cell.left + 20, cell.bottom),
                                               CRect(0, 0, 0, 0), s.hot, false, true, false, L"", s.rtl);
      pm.PaintGripper(dc, plain);
      const CRect caption(cell.left + 24, cell.top, cell.right, cell.bottom);
      CSolPaintManager::PaintCaptionData text(nullptr, caption, caption, s.hot || s.pushed, false, false,
                                              true, L"Bar", s.rtl);
      pm.PaintGripper(dc, text);
      break;
    }
    case kDropDownField: {
      const CRect field(cell.left, cell.top, cell.left + 60, cell.bottom);
      CRect text = field;
      text.DeflateRect(2, 2);
      CSolPaintManager::PaintDropDownFieldData plain(nullptr, field, text, L"Field", DT_SINGLELINE, false,
                                                     s.hot, s.pushed, s.enabled);
      pm.PaintDropDownField(dc, plain);
      const CRect field2(cell.left + 64, cell.top, cell.right, cell.bottom);
      CRect text2 = field2;
      // The right inset also leaves out the width of a scroll bar thumb. With a metric of 17, the
      // 66 pixel field keeps 66 - 4 - 17 = 45 pixels for text.
      text2.DeflateRect(2, 2, 2 + ::GetSystemMetrics(SM_CXHTHUMB), 2);
      CSolPaintManager::PaintDropDownFieldData button(nullptr, field2, text2, L"List", DT_SINGLELINE, true,
                                                      s.hot, s.pushed, s.enabled);
      pm.PaintDropDownField(dc, button);
      break;
    }
    case kMenuIconItem: {
      // Focus is passed in the position where the plain menu rows pass their checked flag, so the
      // disabled and focused columns show the icon in that form.
      CSolPaintManager::PaintMenuItemData data(&popup, cell, cell, 22, L"&Save", L"Ctrl+S", &SampleIcon(),
                                               false, s.hot || s.pushed, s.focused, false, false, s.enabled,
                                               false, false, false, 0);
      pm.PaintMenuItem(dc, data);
      break;
    }
    case kIconButton: {
      // The icon button takes 60 pixels and an icon tab takes the remaining 66 after a gap of 4.
      CSolPaintManager::PaintPushButtonData data(
          nullptr, true, CRect(cell.left, cell.top, cell.left + 60, cell.bottom), L"Go", &SampleIcon(), false,
          s.hot, s.pushed, false, s.enabled, true, s.focused, false, 5, nullptr, false, 0, false);
      if (s.rtl) data.m_nFlags3 |= 2;
      pm.PaintPushButton(dc, data);
      const CRect tab(cell.left + 64, cell.top, cell.right, cell.bottom);
      pm.PaintTabWindowBackground(dc, tab, tab, CRect(tab.left, tab.bottom - 4, tab.right, tab.bottom), 0,
                                  false, nullptr, 0);
      pm.PaintTabItem(dc, tab, true, true, s.pushed || s.hot, false, false, false, false,
                      CRect(tab.left + 2, tab.top + 2, tab.right - 2, tab.bottom - 4), tab.Width() - 4,
                      tab.Height() - 6, nullptr, L"Tab", &SampleIcon(), nullptr, 0);
      break;
    }
    case kUndoCaption:
      // The focused state stands in for an empty caption, which also covers the disabled column
      // because StateOf sets focus there.
      pm.PaintUndoRedoCaption(dc, cell, s.focused ? L"" : L"Undo 3 Actions", nullptr, 0);
      break;
  }
}

// Every row in every state.
inline void PaintSamples(CSolPaintManager& pm, CDC& dc) {
  // Cells step by 138 across and 34 down from 8, so row 2, column 1 covers (146, 76) to (276,
  // 102).
  for (int row = 0; row < kRowCount; ++row)
    for (int column = 0; column < kColumns; ++column)
      PaintSample(pm, dc, row, CRect(RECT(Cell(row, column))), StateOf(column));
}

// The size includes an 8 pixel margin on the far sides: 836 x 858 for six columns and 25 rows.
inline CSize PageSize() { return CSize(PageWidth(), PageHeight()); }

}  // namespace element_sampler
