// The skinned dialog base: a dialog from a template that paints a background picture in one of
// six styles (or a plain colour), can be layered (whole-window alpha, a colour key or both),
// drags itself (or its parent) on a press anywhere and may offer a 4-pixel resize border. The
// overlay buttons of the page window (CScrollerDlg, CButtonDlg), the image loaders they use and
// the side panels' label editor live here too.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CDialog.h"
#include "platform/mfc/window/CEdit.h"

class CImageCommandMap;
namespace Gdiplus {
class Bitmap;
}

class CDialogSK : public CDialog {
public:
  explicit CDialogSK(UINT templateId, CWnd* parent = nullptr);
  ~CDialogSK() override;

  // Takes the bitmap (deleting the previous one). FALSE, with the handle deleted, when its size
  // can't be read or passes the skin pictures' caps; NULL clears the background.
  BOOL SetBackgroundBitmap(HBITMAP bitmap);
  // An image file of any format GDI+ reads, with RGB(119,119,119) behind transparent pixels; its
  // header is checked before it is decoded. No background when it can't be loaded.
  BOOL SetBackgroundImage(LPCWSTR path);
  void FreeBackground();
  void SetBackgroundStyle(int style);
  BOOL SetDefaultColorKey();
  BOOL SetTransparency(int alpha, COLORREF colorKey, BOOL useKey);
  CImageCommandMap* CreateImageCommandMap();

  HBITMAP BackgroundBitmap() const { return m_bitmap; }
  // Paints the background into dc as WM_ERASEBKGND does (after the default erase).
  void PaintBackground(HDC dc);
  // Whether the system offers layered windows (SetLayeredWindowAttributes, looked up by name).
  static BOOL LayeredWindowsAvailable();

  BOOL m_stretchToMainWindow = FALSE;
  BOOL m_movable = TRUE;
  BOOL m_moveParent = FALSE;
  BOOL m_resizeBorder = FALSE;
  COLORREF m_backgroundColor = CLR_INVALID;
  HBITMAP m_bitmap = nullptr;
  int m_bitmapWidth = 0, m_bitmapHeight = 0;
  int m_backgroundStyle = 0;
  int m_splitX = -1, m_splitY = -1;
  int m_cropMode = 0;

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// An overlay button of the page window on template 131: shows its normal or pressed picture
// with the grey colour key and sends its command to the parent on the press and then every
// "ScrollDelay" period while held (auto-repeat) or once at the release.
class CScrollerDlg : public CDialogSK {
public:
  enum { kTemplateId = 131, kRepeatTimer = 32905 };
  explicit CScrollerDlg(CWnd* parent = nullptr);
  ~CScrollerDlg() override;

  int m_commandId = 0;
  int m_appearance1 = 200, m_appearance2 = 50;
  BOOL m_colorKeyOn = FALSE;
  COLORREF m_color = RGB(255, 255, 255);
  UINT_PTR m_timer = 0;
  BOOL m_closable = FALSE;
  BOOL m_autoRepeat = FALSE;
  wchar_t m_anchor[2] = {L'L', L'T'};
  int m_x = 0, m_y = 0;
  BOOL m_hidden = FALSE;
  CString m_imageType;
  Gdiplus::Bitmap* m_image = nullptr;
  CString m_currentPath, m_normalPath, m_pressedPath;

  // The repeat period: the viewer's "ScrollDelay", 100 ms when not positive.
  static int RepeatPeriod();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void LoadCurrentImage();
  void SendCommand();
  afx_msg void OnClose();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()
};

// An overlay button drawn with per-pixel alpha that reacts only inside its hot rectangle.
class CButtonDlg : public CScrollerDlg {
public:
  explicit CButtonDlg(CWnd* parent = nullptr) : CScrollerDlg(parent) {}
  RECT m_hot{};
  BOOL m_handCursor = FALSE;
  // Draws the current image with its alpha into a layered window of the client's size.
  void UpdateLayeredImage();

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

// The in-place label editor of the side panels' lists: keeps its column while moved.
class CLabelEdit : public CEdit {
public:
  int m_left = 0, m_width = 0;

protected:
  afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()
};

// GDI+ bitmaps the caller owns; null when missing.
Gdiplus::Bitmap* LoadPngResource(UINT id, HMODULE module = nullptr);
Gdiplus::Bitmap* LoadImageFromFileOrResource(LPCWSTR name, LPCWSTR type);
