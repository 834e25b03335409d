// The drawing tools' colour popup (CDorvanColorPickerDlg): a colour field and a luminance bar that
// report every change, a large swatch of the current colour, eight swatches of the colours chosen
// last (for the whole run, oldest first) and a completion button; it opens where the last one
// was closed. Its parts serve other popups too: the swatch button (CDorvanColorPickerBtn), the
// one-colour line or band (CDorvanLineCtrl); and the text tip beside the mouse (C_ColorToolTip).
#pragma once

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CPalette.h"
#include "platform/mfc/window/CMFCButton.h"
#include "platform/mfc/window/CMFCColorPickerCtrl.h"
#include "platform/mfc/window/CStatic.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CModelessDlg.h"

// The message the field and the bar send their dialog: wParam the colour, lParam 2 (field) or
// 1 (bar).
constexpr UINT kColorChangedMessage = WM_USER + 100;

class CDorvanColorPickerBtn : public CMFCButton {
public:
  CDorvanColorPickerBtn() = default;
  // Flat, no border, no caption, that face colour (-1 none) and size; with a bitmap file (its own
  // size) drawn over the face with green transparent, else a circle of the colour.
  void SetColorButton(COLORREF color, int width, int height, LPCWSTR bitmapPath);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  bool HasBitmap() const { return m_bitmap.GetSafeHandle() != nullptr; }

  CBitmap m_bitmap;
  int m_width = 0, m_height = 0;
};

class CDorvanColorPickerCtrl : public CMFCColorPickerCtrl {
protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CDorvanColorLuminanceCtrl : public CMFCColorPickerCtrl {
protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// A static that paints its whole client area in one colour (set before it is shown).
class CDorvanLineCtrl : public CStatic {
public:
  COLORREF m_color = RGB(0, 0, 0);

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

class CDorvanColorPickerDlg : public CModelessDlg {
  DECLARE_DYNAMIC(CDorvanColorPickerDlg)

public:
  CDorvanColorPickerDlg(COLORREF color, CWnd* parent);
  ~CDorvanColorPickerDlg() override;

  // Takes a colour from a source (0 a swatch, 1 the bar, 2 the field) and passes it on to the
  // other pickers; -1 is ignored.
  void SetCurrentColor(COLORREF color, int source);

  // What outlives the dialogs, for the whole run: the recent colours and the last corner.
  static kv::reader::RecentColors& RecentColors();
  static POINT& LastPosition();

  COLORREF m_color;
  CPalette m_palette;  // handed to both pickers; stays empty
  CDorvanColorPickerBtn m_current;
  CDorvanColorPickerCtrl m_field;
  CDorvanColorLuminanceCtrl m_bar;
  CDorvanColorPickerBtn m_recent[8];
  CDorvanLineCtrl m_line6099, m_line6101, m_line6103;
  CMFCButton m_completion;
  CBrush m_lightBrush, m_backBrush;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnRecent(UINT id);
  afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A small top-most text box beside the mouse.
class C_ColorToolTip : public CWnd {
public:
  C_ColorToolTip();
  ~C_ColorToolTip() override;
  BOOL Create(CWnd* parent, int width, int height);
  void SetSize(int width, int height);
  void ShowText(int x, int y, const CString& text);

  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  CString m_text;
  COLORREF m_backColor = RGB(249, 249, 238);
  COLORREF m_textColor = RGB(0, 0, 0);
  COLORREF m_borderColor = RGB(155, 110, 53);
  CFont m_font;

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};
