// Docking by markers: while a resizable bar is dragged in the marker style, four markers stand
// at the sides of the frame's free area and a group of markers over the bar or view under the
// pointer; pointing at a marker shows a highlight over the place the bar would take. The marker
// and highlight windows are top-most popups owned by one hidden host window.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CArray.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CRgn.h"
#include "platform/mfc/window/CWnd.h"

class CFrameWnd;
class CSolDynDockHighlightWnd;

class CSolDynDockMarkerWnd : public CWnd {
public:
  enum : UINT { kTimerHover = 77 };

  // Takes the bitmaps and the region; the window is created hidden at the screen rectangle.
  CSolDynDockMarkerWnd(HWND hWndTarget, int nMarkerKind, HBITMAP hHover, HBITMAP hNormal, HRGN hRgn, int left,
                       int top, int right, int bottom);
  ~CSolDynDockMarkerWnd() override;

  int GetTrackingMode() const;
  bool IsKnownKind() const;
  bool ShowHighlight(bool bShow);
  BOOL DestroyWindow() override;

  HWND GetTarget() const { return m_hWndTarget; }
  int GetMarkerKind() const { return m_nMarkerKind; }
  CSolDynDockHighlightWnd* GetHighlight() const { return m_pHighlight; }

  static void ShowOuterMarkers(CFrameWnd* pFrame, bool bShow);
  static void UpdateInnerMarkers(CFrameWnd* pFrame, bool bShow);
  static void ShowMarkers(CArray<CWnd*, CWnd*>& markers, bool bShow);
  static void ShowAllMarkers(bool bShow);
  static void HideHighlightsExcept(CSolDynDockMarkerWnd* pMarker, bool bPassPaint);
  static void HideAllHighlights(bool bPassPaint) { HideHighlightsExcept(nullptr, bPassPaint); }
  static void DestroyAllMarkers();
  static CArray<CWnd*, CWnd*>& OuterMarkers();
  static CArray<CWnd*, CWnd*>& InnerMarkers();
  static HWND& InnerMarkersTarget();
  // The host of every marker and highlight, made on first use; null when it cannot be made.
  static CWnd* GetHost();
  // The paint manager makes its marker windows through the bars (done by the first marker use).
  static void InstallMarkerWindows();

  // The hover state and paint, as the timer and WM_PAINT run them.
  void OnHoverTick();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

  CSolDynDockHighlightWnd* m_pHighlight;
  HWND m_hWndTarget;
  int m_nMarkerKind;
  CBitmap m_bmpHover;
  CBitmap m_bmpNormal;
  CRgn m_rgnShape;
  int m_nHoverState;
};

class CSolDynDockHighlightWnd : public CWnd {
public:
  explicit CSolDynDockHighlightWnd(CSolDynDockMarkerWnd* pMarker);
  ~CSolDynDockHighlightWnd() override;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}
  void Paint();

  CSolDynDockMarkerWnd* m_pMarker;
  CBitmap m_bmpImage;
};
