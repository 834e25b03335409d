// One item of a tool bar: a command button, a separator, a button with a drop-down menu (the
// whole button, or only its arrow part for a separated drop-down), or a place holder for a
// child control that the bar shows in the button's place. The bar owns its buttons and hands
// them measuring, painting, the mouse's reactions, tips, help hits, command updates and the
// tracking of their menus. The content-expand button at a docked bar's far end collects the
// buttons the bar had no room for and shows them in its menu.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "platform/mfc/base/CArray.h"
#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"

// The framework's tool-bar button style and state bits.
#ifndef TBBS_SEPARATOR
#define TBBS_BUTTON 0x00000000L
#define TBBS_SEPARATOR 0x00000001L
#define TBBS_CHECKBOX 0x00000002L
#define TBBS_CHECKED 0x00010000L
#define TBBS_PRESSED 0x00020000L
#define TBBS_DISABLED 0x00040000L
#define TBBS_HIDDEN 0x00080000L
#define TBBS_INDETERMINATE 0x00100000L
#endif

class CCmdTarget;
class CDC;
class CWnd;
class CSolCmdIcon;
class CSolPopupMenuWnd;
class CSolToolControlBar;

class CSolBarButton : public CObject {
  DECLARE_DYNCREATE(CSolBarButton)
public:
  // m_nFlags.
  enum : WORD {
    kWrapHorz = 0x0001,
    kWrapVert = 0x0002,
    kWrapFloat = 0x0004,
    kVisible = 0x0008,
    kHover = 0x0010,
    kCtrlAutoDestroyed = 0x0020,
    kVerticalLayout = 0x0040,
    kPopupMenu = 0x0080,
    kMenuOwned = 0x0100,
    kAppendMdiWindows = 0x0200,
    kSeparatedDropDown = 0x0400,
    kAutoChangeID = 0x0800,
    kArrowHeld = 0x1000,
    kNoRotateVertical = 0x2000,
    kCtrlVisibleVertically = 0x4000,
    kPressedHighlight = 0x8000,
  };

  explicit CSolBarButton(CSolToolControlBar* pBar = nullptr, UINT nCmdID = 0, DWORD dwStyle = 0);
  ~CSolBarButton() override;

  virtual void SyncCtrlState();
  virtual bool IsLargeIcon() const;
  virtual bool IsDisplayScreenTip() const;
  virtual bool IsDisplayShortcutKeysOnScreenTip() const;
  virtual UINT GetCmdID(bool bEffective) const { return bEffective ? m_nEffectiveCmdID : m_nCmdID; }
  virtual void SetCmdID(UINT nCmdID, bool bEffectiveOnly = false, bool bNotify = false);
  virtual bool IsSeparatedDropDown() const { return (m_nFlags & kSeparatedDropDown) != 0; }
  virtual void SetSeparatedDropDown(bool bOn = true) { SetFlagAndSync(kSeparatedDropDown, bOn); }
  virtual bool IsAutoChangeID() const { return (m_nFlags & kAutoChangeID) != 0; }
  virtual void SetAutoChangeID(bool bOn = true) { SetFlagAndSync(kAutoChangeID, bOn); }
  virtual bool IsNoRotateVerticalLayout() const { return (m_nFlags & kNoRotateVertical) != 0; }
  virtual void SetNoRotateVerticalLayout(bool bOn = true) { SetFlagAndSync(kNoRotateVertical, bOn); }
  virtual bool IsCtrlVisibleVertically() const { return (m_nFlags & kCtrlVisibleVertically) != 0; }
  virtual void SetCtrlVisibleVertically(bool bOn);
  virtual CWnd* GetCtrl() { return m_pCtrl; }
  virtual void SetCtrl(CWnd* pCtrl, bool bCtrlAutoDestroyed = false);
  virtual DWORD GetStyle() const { return m_dwStyle; }
  virtual void SetStyle(DWORD dwStyle);
  virtual void ModifyStyle(DWORD dwAdd, DWORD dwRemove = 0);
  virtual void SetPressedHighlight() { m_nFlags |= kPressedHighlight; }
  virtual void ClearPressedHighlight() { m_nFlags &= WORD(~kPressedHighlight); }
  virtual bool IsPressedHighlight() const { return (m_nFlags & kPressedHighlight) != 0; }
  virtual void SetVerticalLayout(bool bOn);
  virtual bool IsWrap(int nLayout) const;
  virtual void SetWrap(int nLayout, bool bOn);
  virtual bool IsSeparator() const { return (m_dwStyle & TBBS_SEPARATOR) != 0; }
  virtual bool IsDisabled() const { return (m_dwStyle & TBBS_DISABLED) != 0; }
  virtual bool IsIndeterminate() const { return (m_dwStyle & TBBS_INDETERMINATE) != 0; }
  virtual bool IsPressed() const { return (m_dwStyle & (TBBS_CHECKED | TBBS_PRESSED)) != 0; }
  virtual void SetVisible(bool bOn);
  virtual bool IsVisible() const { return (m_nFlags & kVisible) != 0; }
  virtual void SetHover(bool bOn);
  virtual bool IsHover() const { return (m_nFlags & kHover) != 0; }
  virtual CString GetText() const;
  virtual void SetRect(const RECT& rect);
  virtual CRect GetRect() const { return m_rect; }
  virtual CRect GetDropDownRect() const;
  virtual CSize GetSize() const { return m_size; }
  virtual void SetMenu(HMENU hMenu, bool bPopupMenu = true, bool bMenuOwned = true);
  virtual HMENU GetMenu() const { return m_hMenu; }
  virtual void SetAppendMdiWindowsMenu(bool bOn);
  virtual bool IsAppendMdiWindowsMenu() const { return (m_nFlags & kAppendMdiWindows) != 0; }
  virtual bool CanTrackMenu() const { return IsAbleToTrackMenu(false); }
  virtual bool IsAbleToTrackMenu(bool bCustomize) const;
  virtual bool IsPopupMenu() const { return (m_nFlags & kPopupMenu) != 0; }
  virtual CSize CalculateLayout(CDC* pDC, CSize sizeDefault, bool bHorz);
  virtual bool InsertToPopupMenu(CSolPopupMenuWnd* pPopup);
  virtual CSolCmdIcon* GetCmdIcon() const;
  virtual CWnd* GetCmdTargetWnd() const;
  virtual void Paint(CDC* pDC, bool bHorz);
  virtual UINT OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra);
  virtual void OnHover(CPoint pt, bool bEnter);
  virtual void OnClick(CPoint pt, bool bDown);
  virtual void OnDeliverCmd();
  virtual INT_PTR OnToolHitTest(CPoint pt, TOOLINFOW* pTI);
  virtual int OnHelpHitTest(CPoint pt);
  virtual void OnUpdateCmdUI(CCmdTarget* pTarget, bool bDisableIfNoHndler, int nIndex);
  virtual bool HasNoCtrlWindow() const;
  virtual void RedrawButton(bool bUpdateNow = false);
  virtual UINT GetTrackPopupAlignment() const;
  virtual bool OnSetCursor(CPoint pt) { return false; }

  // Whether the child control shows in the button's place.
  bool IsCtrlShown() const;
  CSolToolControlBar* GetBar() const { return m_pBar; }
  WORD GetFlags() const { return m_nFlags; }
  // The command's profile name of the bar's window, null without one.
  LPCWSTR GetProfileName() const;

protected:
  void SetFlagAndSync(WORD wFlag, bool bOn);
  bool IsBarAlive() const;
  // Fills the tool info's text with a copy of the text (LPSTR_TEXTCALLBACK when it cannot be
  // allocated); the framework frees the copy.
  static void SetToolInfoText(TOOLINFOW* pTI, const CString& text);
  // Tracks the filled popup from this button: the shared end of both menus.
  UINT TrackFilledPopup(CSolPopupMenuWnd* pPopup, CPoint pt, bool bSelectAny, bool bExtra);

public:
  CSolToolControlBar* m_pBar;
  UINT m_nCmdID;
  UINT m_nEffectiveCmdID;
  DWORD m_dwStyle;
  CSize m_size;
  CRect m_rect;
  WORD m_nFlags;
  CWnd* m_pCtrl;
  HMENU m_hMenu;
};

// The narrow button at a docked bar's far end: "Toolbar Options".
class CSolBarContentExpandButton : public CSolBarButton {
  DECLARE_DYNCREATE(CSolBarContentExpandButton)
public:
  explicit CSolBarContentExpandButton(CSolToolControlBar* pBar = nullptr);

  CSize CalculateLayout(CDC* pDC, CSize sizeDefault, bool bHorz) override;
  bool InsertToPopupMenu(CSolPopupMenuWnd*) override { return false; }
  void Paint(CDC* pDC, bool bHorz) override;
  UINT OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra) override;
  void OnHover(CPoint pt, bool bEnter) override { CSolBarButton::OnHover(pt, bEnter); }
  void OnClick(CPoint pt, bool bDown) override;
  INT_PTR OnToolHitTest(CPoint pt, TOOLINFOW* pTI) override;
  bool HasNoCtrlWindow() const override { return false; }

  // The buttons the bar's layout did not place; the bar owns them.
  CArray<CSolBarButton*, CSolBarButton*> m_arrHiddenButtons;
};
