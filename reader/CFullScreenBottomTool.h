// The full-screen reader's bottom bar. In the textbook reader (mode 1): previous and next page, a
// page edit with its go button, a search edit with its button, zoom out and in, the zoom text,
// fit height, the lock button, a page slider and a zoom slider, laid out from tables of a wide
// and a small width class; the lock swaps the pictures without rebuilding. In the clip reader
// (modes 2 and 3) a handle with a few tool buttons chosen by the course kind. Buttons post
// WM_COMMAND to the frame; edits and sliders are child controls over button rectangles. The
// frame sets pageCount, docked and readerMode before CreateBar; tests put windows of their own in
// its place through the virtual calls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CStatic.h"
#include "reader/rules/ReaderBarRules.h"
#include "reader/skin/CBitmapSlider.h"
#include "reader/CFullScreenBar.h"
#include "reader/skin/CEditButton.h"

class CImageCommandMap;
class CSliderTooltip;

class CFullScreenBottomTool : public CFullScreenBar {
public:
  enum {
    kTemplate = 499,
    kPageSliderId = 592,
    kZoomSliderId = 6236,
    kPageEditId = 1112,
    kSearchEditId = 591,
    kZoomEditId = 6111,
    kZoomTextId = 6237,
    kGoButtonId = 1120,
    kZoomTypedMessage = WM_USER + 200,
  };
  CFullScreenBottomTool();
  CFullScreenBottomTool(CWnd* frame, const CString& skinFile, int alignment);
  ~CFullScreenBottomTool() override;

  int pageCount = 34;
  BOOL docked = FALSE;
  int readerMode = 1;
  int skinAlignment = 4;
  // The zoom value in percent the bar holds.
  int zoomValue = 100;

  virtual BOOL CreateBar(CWnd* frame);
  virtual HWND PageSlider() { return m_pageSlider.m_hWnd; }
  virtual HWND ZoomSlider() { return m_zoomSlider.m_hWnd; }
  virtual void SetBackgroundImage(const CString& path) { CDialogSK::SetBackgroundImage(path); }
  // The search prompt.
  virtual void SetEditButtonCaption(const CString& text);
  // The lock: 1 unlocked, 0 locked; a change swaps the pictures at once.
  virtual void SetRangeOption(int value);
  virtual void FitWidth() { SetBackgroundStyle(5); }
  // The page display: the label (empty without one), the page number and the page count.
  virtual void ShowPageDisplay(const CString& label, int page, int count);
  virtual bool HasPageBox() { return m_pageEdit.m_hWnd != nullptr; }
  virtual CString GetPageBoxText();
  virtual void SetPageBoxText(const CString& text);
  virtual void SetPageValue(int page);
  virtual void SetPageCount(int count);
  virtual bool HasZoomBox() { return m_zoomText.m_hWnd != nullptr; }
  virtual CString GetZoomBoxText();
  virtual void RefreshControls();
  // The zoom typed into the zoom edit becomes the zoom value.
  virtual void ReadControls();
  virtual void SetZoomSlider(int percent, int maximum);
  virtual void SetZoomText(const CString& text);
  virtual void SetChapterTable(const std::vector<std::wstring>&) {}
  // The search button's screen rectangle (empty without one) and the search box's text.
  virtual CRect SearchButtonRect();
  virtual CString GetSearchText();

  void BuildButtons();
  void LayoutButtons(int unlocked);
  void LayoutSliders();
  void SetPageNumber(int page, int total);
  void SetPageText(const CString& label, int page, int total);
  POINT GetSearchButtonAnchor();

  CImageCommandMap* Map() const { return m_map; }
  int WidthClass() const { return m_widthClass; }
  int BuildCount() const { return m_buildCount; }
  int Unlocked() const { return m_unlocked; }
  CBitmapSlider m_pageSlider, m_zoomSlider;
  CEditButton m_pageEdit, m_searchEdit, m_zoomEdit;
  CStatic m_zoomText;
  CSliderTooltip* m_pSliderTip = nullptr;
  int m_zoomPercent = 100;
  int m_pageSliderValue = 1, m_zoomSliderValue = 100;
  int m_pageSliderLeft = 204;
  CString m_skinFile;
  int m_transparency = 100;
  COLORREF m_transparentColor = RGB(0, 255, 0);
  BOOL m_useColorKey = FALSE;

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The buttons' offsets for a client of that size and the controls over their buttons.
  void ApplyOffsets(int cx, int cy);
  int FrameClientWidth() const;
  void MoveOver(CWnd& control, UINT buttonId, int left, int top, int right, int bottom);
  void SetSliderPictures(kv::reader::BarWidthClass cls);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnPageEditSetFocus();
  afx_msg void OnSearchSetFocus();
  afx_msg void OnSearchKillFocus();
  afx_msg void OnGoClicked();
  afx_msg LRESULT OnSliderDrag(WPARAM id, LPARAM position);
  afx_msg LRESULT OnSliderChanged(WPARAM id, LPARAM position);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

  CImageCommandMap* m_map = nullptr;
  BOOL m_zoomFromEdit = FALSE;
  int m_unlocked = 1;
  int m_widthClass = 0;
  int m_buildCount = 0;
  CFont m_smallFont, m_wideFont;
};
