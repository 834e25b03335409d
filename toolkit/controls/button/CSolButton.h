// The toolkit's owner-drawn button: push buttons, check boxes and radio buttons drawn through
// the paint manager, with hover and press tracked by the button itself, a tooltip, icons and
// a face that can be split into a main part and a drop-down part.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"
#include "toolkit/controls/rules/ButtonRules.h"

class CDC;
class CSolPopupBaseWnd;
class CSolPopupMenuWnd;

// Sets or clears BS_FLAT on any button window.
void SetButtonFlatStyle(HWND hWnd, BOOL bFlat);

class CSolButton : public CButton, public CSolMouseCaptureSink {
  DECLARE_DYNCREATE(CSolButton)
public:
  // Option bits.
  enum : BYTE {
    kShowFocus = 0x01,
    kDrawBorder = 0x02,
    kHover = 0x04,
    kPressed = 0x08,
    kTracking = 0x10,
    kSpaceHeld = 0x20,
    kSplitDropDown = 0x40,
    kTakeMenuCommand = 0x80,
  };

  CSolButton();
  ~CSolButton() override;

  virtual BOOL IsButtonEnabled();
  virtual void OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart);
  virtual BOOL TrackButtonMenu(BOOL bSelectFirstItem);
  virtual BOOL HasMenu() { return m_menu.GetSafeHmenu() != nullptr; }
  // Puts the button's menu into a popup being built (a bar's overflow menu, for one) as a
  // sub-menu at its end; FALSE without a menu.
  virtual BOOL PutToPopupMenu(CSolPopupMenuWnd* pTarget);
  virtual int GetMultiLineTipWidth() { return 250; }
  virtual void RenderFace(CDC& dc, BOOL bTransparent, BOOL bCombined);
  virtual CString GetButtonText();
  virtual HFONT GetParentFont();

  void SetStyleBit01(BOOL bSet) { SetOption(kShowFocus, bSet); }
  void SetStyleBit02(BOOL bSet) { SetOption(kDrawBorder, bSet); }
  void SetStyleBit40(BOOL bSet) { SetOption(kSplitDropDown, bSet); }
  void SetIcons(HICON hHover, HICON hNormal);
  BOOL SetTooltipTextStr(const CString& text, BOOL bActivate = TRUE) {
    return SetTooltipTextSz(text, bActivate);
  }
  BOOL SetTooltipTextSz(LPCWSTR lpszText, BOOL bActivate = TRUE);
  void ActivateTooltip(BOOL bActivate);
  BOOL SetCursorHandle(HCURSOR hCursor);
  // Icons nId1 and, when not 0, nId2 of the resource module at their default size, given to
  // SetIcons; FALSE when the first cannot be loaded (the icons are then left as they were).
  BOOL SetIconFromResource(UINT nId1, UINT nId2 = 0);
  // -1 removes the cursor; another id is looked up in the resource module, then among the
  // system's cursors. FALSE when neither has it.
  BOOL SetCursorFromResource(UINT nId);

  BYTE GetOptions() const { return m_nOptions; }
  int GetButtonType() const { return m_nType; }
  int GetTextAlignment() const { return m_nAlignment; }
  int GetCheckState() const { return m_nCheck; }
  int GetPressedPart() const { return m_track.part; }
  CToolTipCtrl& GetToolTip() { return m_tooltip; }
  HICON GetHoverIcon() const { return m_hIconHover; }
  HICON GetNormalIcon() const { return m_hIconNormal; }
  HCURSOR GetCursorHandle() const { return m_hCursor; }
  // The part of the face under the cursor: 0 none, 1 main, 2 drop-down.
  int PartUnderCursor();

  CMenu m_menu;
  UINT m_nTrackFlags = 4;
  int m_nMenuLeftAreaWidth = 0;
  COLORREF m_clrBackground = COLORREF(-1), m_clrDisabledText = COLORREF(-1), m_clrText = COLORREF(-1),
           m_clrHoverText = COLORREF(-1), m_clrPushedText = COLORREF(-1);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // On a toolkit tool bar the bar's tip for the button's command becomes the button's own tip.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  void SetOption(BYTE nBit, BOOL bSet);
  void PaintNow();
  // The window that owns the button's drop-down: the parent, or, for a button on control
  // bars, the window above them (the floating frame's parent frame). dwTrackFlags comes back
  // with the alignment a dock bar asks for; bInControlBar tells whether a bar was met.
  HWND FindMenuOwner(DWORD& dwTrackFlags, BOOL& bInControlBar) const;
  // Draws the button into an open drop-down's exclude area so that the two look joined
  // (the popup's combined-area painter; the cookie is the button's window).
  static void PaintCombinedButtonArea(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                      const CRect& rcExclude, int nCombinedSide);
  void SyncOptionsFromTrack();
  void OnButtonDown();
  void OnMove(UINT nFlags);
  void OnButtonUp();

  int m_nAlignment = 5;
  int m_nType = 0;
  int m_nCheck = 0;
  BYTE m_nOptions = kShowFocus | kDrawBorder;
  BYTE m_nOptions2 = 0;
  kv::toolkit::ButtonTrack m_track;
  HCURSOR m_hCursor = nullptr;
  HICON m_hIconHover = nullptr;
  HICON m_hIconNormal = nullptr;
  CToolTipCtrl m_tooltip;
};
