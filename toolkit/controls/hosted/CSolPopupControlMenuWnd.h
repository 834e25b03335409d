// A popup menu that shows no items but hosts one child control, measured from the control's
// size; the input the tracking hooks hand to the popup goes on to the control with the
// registered message CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate, so that a
// control in a tracked popup behaves as if it had the input itself.
#pragma once

#include "toolkit/controls/popup/CSolPopupMenuWnd.h"

class CSolPopupControlMenuWnd : public CSolPopupMenuWnd {
  DECLARE_DYNCREATE(CSolPopupControlMenuWnd)
public:
  enum { kInputMouseMove = 0, kInputMouseButton = 1, kInputWheel = 2, kInputKey = 3 };
  enum { kOptionEscapeCloses = 0x01 };

  struct ControlInputRetranslateInfo {
    int nKind = 0;
    UINT nMessageOrFlags = 0;  // the mouse message, or the key flags
    int x = 0, y = 0;          // popup client coordinates
    BOOL* pPass = nullptr;
    UINT nKey = 0, nRepeat = 0;
    WPARAM wHookMessage = 0;
    const MOUSEHOOKSTRUCTEX* pHookData = nullptr;
    CSolPopupControlMenuWnd* pPopup = nullptr;
  };

  static UINT g_nMsgControlInputRetranslate;
  static bool g_bControlMenuShadows;

  CSolPopupControlMenuWnd();
  ~CSolPopupControlMenuWnd() override = default;

  void AdjustAnimationKind(int& nKind) override { nKind = -1; }
  BOOL IsShadowEnabled() const override;
  BOOL IsAllItemsRarelyUsed() const override { return FALSE; }
  BOOL CreateMenuWindow(HWND hWndParent) override;
  BOOL OnMouseWheel(WPARAM wParam, LPARAM lParam) override;
  BOOL OnMouseMove(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnMouseClick(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, BOOL& bPass) override;
  BOOL CanOpenAsSubMenu() const override { return !IsHelpMode() && !IsNoTrackingMode(); }
  CSize MeasureMenu() override;

  virtual CRect GetChildControlRect() const;
  virtual HWND CreateChildControl(const CRect& rect);

  HWND GetControlHwnd() const { return m_hWndControl; }
  BOOL HasLiveControl() const { return m_hWndControl && ::IsWindow(m_hWndControl); }

  int m_nControlWidth;
  int m_nControlHeight;
  BYTE m_nOptions;

protected:
  bool RouteMouseToControl(int kind, UINT message, CPoint point, BOOL& bPass, BOOL* result);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The frame around the control (the menu's border; the date picker popup has none).
  virtual int ControlBorderSize() const { return GetMenuBorderSize(); }
  // Whether a window under the pointer, the focus or the capture is the control's own.
  BOOL IsControlWindow(HWND hWnd) const;
  // The common start of the mouse routing: TRUE when the input is consumed without more.
  BOOL TrackingBusy(bool bKeys) const;
  LRESULT Retranslate(ControlInputRetranslateInfo& info);
  // Gives the keyboard back to the parent popup, its item selected again.
  void ReturnFocusToParent();

  CRect m_rcControl;
  HWND m_hWndControl;
};
