// The base of the viewer's popup dialogs: the system caption becomes a 46-pixel title bar in the
// textbook's blue with an optional title icon, a close button and an optional help button, a blue
// frame goes around, the size stays the same on any screen density, and a balloon tip
// (CModelessToolTip) carries the help text that the help button shows and hides. Derived dialogs
// run modally or modelessly alike.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CDialogEx.h"
#include "platform/mfc/window/CToolTipCtrl.h"

// One title-bar button: two 30 x 30 pictures (0 normal, 1 hot or pressed) and where it was last
// painted, in title-bar coordinates.
class CModelessBtnInfo {
public:
  CModelessBtnInfo() = default;
  virtual ~CModelessBtnInfo();
  // Loads the two-cell strip; the button counts as shown even when the file is missing (it then
  // acts but paints nothing over the title colour).
  void LoadBitmapFile(const CString& path);

  BOOL m_shown = FALSE;
  CImageList m_images;
  RECT m_rect = {};
  int m_cellWidth = 30, m_cellHeight = 30;
};

// The dialog's balloon tip. Its one tool is the dialog itself, tool 0, tracked.
class CModelessToolTip : public CToolTipCtrl {
public:
  CModelessToolTip() = default;
  // Stores the text and makes it the tool's; an empty text leaves no tool.
  void SetTipText(const CString& text);
  // Shows the tip at (x, y) of the dialog's client area for 3 seconds; nothing without a text.
  void ShowAt(int x, int y);
  void Hide();

  BOOL m_shown = FALSE;
  CString m_text;

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CModelessDlg : public CDialogEx {
  DECLARE_DYNCREATE(CModelessDlg)

public:
  // Close button, no icon.
  CModelessDlg();
  // buttonFlags: 1 close button, 4 help button (painted only with the close button); iconIndex:
  // a picture of the title-icon strip, 255 for none.
  CModelessDlg(UINT templateId, CWnd* parent, int buttonFlags, int iconIndex);
  ~CModelessDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The folder the title-bar pictures come from; empty means the resources folder. For tests.
  static CString& PictureFolder();
  // The resources folder (or the folder above) with a trailing backslash.
  static CString Pictures();

  // Paints the frame and the title bar now.
  void PaintNonClient();
  // The part code (0 none, 1 close, 2 bar, 4 help) of a screen point.
  int HitPart(CPoint screen) const;
  // Non-client paints so far, for tests.
  int m_ncPaints = 0;

  BOOL m_draggable = TRUE;
  BOOL m_dpiScaling = TRUE;
  int m_buttonFlags = 1;
  int m_iconIndex = 255;
  int m_hotPart = 0;
  int m_pressedPart = 0;
  int m_titleHeight = 46;
  int m_extraTop = 0;
  CModelessBtnInfo m_closeButton;
  CModelessBtnInfo m_helpButton;
  CImageList m_titleIcons;
  RECT m_iconRect = {};
  RECT m_titleRect = {};
  CFont m_titleFont;
  CFont m_tipFont;
  BOOL m_tracking = FALSE;
  CModelessToolTip m_helpTip;
  BOOL m_resizable = FALSE;

protected:
  int TitleHitPart(int x, int y) const;  // title-bar coordinates
  void ReleaseTitleCapture();

  afx_msg void OnNcPaint();
  afx_msg BOOL OnNcActivate(BOOL active);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
  afx_msg void OnNcMouseLeave();
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSetText(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  void Construct(int buttonFlags, int iconIndex);
};
