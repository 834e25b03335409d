// An owner-drawn picture button with a hover look, its pictures side by side in one strip
// (normal, hover, pressed, disabled, then pictures an owner pins with forcedState); and the
// translucent loading window laid over the reader while a companion program starts, which goes
// when the "loading.txt" marker appears or Esc is pressed.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CToolTipCtrl.h"

class CHoverButton : public CButton {
public:
  CHoverButton() = default;
  ~CHoverButton() override = default;

  // The strip from the bitmap resource (3-D colours mapped); the button takes one picture's
  // size without moving. TRUE.
  BOOL LoadBitmap(UINT resourceId);
  // The same from a bitmap the button takes (for strips made at run time).
  BOOL SetStrip(HBITMAP strip);
  // The picture DrawItem shows now.
  int PictureIndex(UINT itemState) const;

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  BOOL m_hover = FALSE;
  int m_stateWidth = 0;
  int m_stateHeight = 0;
  CBitmap m_strip;
  BOOL m_tracking = FALSE;
  int m_stateCount = 5;
  int m_forcedState = -1;
  COLORREF m_transparentColor = 0;
  CToolTipCtrl m_toolTip;

protected:
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseHover(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()
};

class CLoadingWnd : public CWnd {
public:
  enum { kTimer = 10, kPeriodMs = 200 };
  CLoadingWnd() = default;
  ~CLoadingWnd() override;

  // A layered popup with the parent's client size, owned by it, showing the first picture.
  BOOL Create(HWND parent);
  BOOL PreTranslateMessage(MSG* msg) override;

  // The marker "loading.txt" in the configuration root: the Windows folder's drive followed by
  // "\DorvanConfig\", unless ConfigRoot() was given another folder (tests).
  static CString& ConfigRoot();
  static CString MarkerPath();
  static BOOL LoadingMarkerExists();
  static BOOL WriteLoadingMarker();
  // The folder the pictures lie in ("loading\loading1.png"...): the resources folder unless
  // given another (tests).
  static CString& PictureFolder();

  int m_mode = 0;
  int m_frame = 0;
  void* m_extra = nullptr;
  // The last picture drawn (1 to 7; 0 when it did not load): for tests.
  int m_lastPicture = 0;
  // What the last drawing put on the screen, kept for in-process captures (tests).
  HBITMAP m_lastFrame = nullptr;

protected:
  void DrawFrame();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

private:
  HWND m_parent = nullptr;
  // The panel drawn for the parent's size, which each frame starts from.
  HBITMAP m_panel = nullptr;
  void* m_panelBits = nullptr;
  void* m_frameBits = nullptr;
  int m_panelWidth = 0, m_panelHeight = 0;
  bool m_fullFrame = true;
  RECT m_pictureRect = {0, 0, 0, 0};  // where the last frame's picture lies
};
