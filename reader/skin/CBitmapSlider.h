// The bottom bar's slider: a static control that draws a track and a handle from picture files,
// with an active track filling the part before the handle, an active handle while dragging, keys,
// a value tip above the handle, and two messages to its parent: 10449 while the handle is dragged
// to a new position and 10450 when a drag ends or a key moved it (wParam the control id, lParam
// the position). With the two-part scale (zoom) 100 lies in the middle of the track.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CStringArray.h"
#include "platform/mfc/window/CStatic.h"
#include "reader/rules/ReaderBarRules.h"

class CSliderTooltip;

class CBitmapSlider : public CStatic {
public:
  enum { kDragMessage = 10449, kChangedMessage = 10450 };
  CBitmapSlider();
  ~CBitmapSlider() override;

  // The track's normal and active picture (active may be null): FALSE when a picture can't be
  // loaded; a null normal path removes the track pictures (TRUE).
  BOOL SetBitmapChannel(LPCWSTR normal, LPCWSTR active);
  // The handle's pictures, likewise; the track size then becomes the client size.
  BOOL SetBitmapThumb(LPCWSTR normal, LPCWSTR active);
  // Margins 2, 2, 3 and 0 (left, right, top, bottom); the arguments are not used.
  void SetMargin(int left = 0, int top = 0, int right = 0, int bottom = 0);
  // The position limited to the range; repaints with erasing.
  void SetPos(int position);
  int GetPos() const { return m_nPos; }
  // The thumb's centre along the axis for a position, and the position of a centre.
  int Pixel(int position) const;
  int PositionOf(int pixel) const;
  kv::reader::SliderGeometry Geometry() const;
  POINT ThumbOrigin() const { return {m_nThumbX, m_nThumbY}; }

  int m_nMax = 100, m_nMin = 0, m_nPos = 0, m_nPage = 20;
  RECT m_rcClient{};
  int m_nChannelWidth = 0, m_nChannelHeight = 0;
  int m_nThumbWidth = 0, m_nThumbHeight = 0;
  int m_nMarginLeft = 0, m_nMarginRight = 0, m_nMarginTop = 0, m_nMarginBottom = 0;
  int m_nThumbBgX = -1, m_nThumbBgY = -1;
  int m_nClickOffset = 0;
  int m_nMouseX = 0, m_nMouseY = 0;
  int m_nThumbX = 0, m_nThumbY = 0;
  BOOL m_bMouseOverThumb = FALSE;
  BOOL m_bVertical = FALSE;
  BOOL m_bChannelActive = FALSE, m_bThumbActive = FALSE;
  BOOL m_bThumbSet = FALSE, m_bChannelSet = FALSE;
  BOOL m_bDragging = FALSE;
  BOOL m_bFocus = FALSE;
  BOOL m_bFocusRect = FALSE;
  BOOL m_bDrawFocusRect = TRUE;
  BOOL m_bEnable = TRUE;
  HBITMAP m_channel = nullptr, m_channelActive = nullptr, m_thumb = nullptr, m_thumbActive = nullptr;
  HBITMAP m_thumbBackground = nullptr;
  int m_nDisplayOffset = 0;
  CStringArray m_labels;
  CSliderTooltip* m_pTooltip = nullptr;
  BOOL m_bScaled = FALSE;

protected:
  void ReleaseChannel();
  void ReleaseThumb();
  void Paint(HDC dc);
  void HandleMove(int x, int y);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
