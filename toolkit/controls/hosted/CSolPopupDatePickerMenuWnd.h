// The control popup that hosts a date picker: a day or a range chosen with mouse and keys,
// handed back through the picker's selection notification, an optional callback and an
// optional caller-owned pair of dates. A final choice (a day, Today, None, Enter) closes it.
#pragma once

#include "platform/mfc/base/COleDateTime.h"
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"
#include "toolkit/controls/hosted/CSolPopupControlMenuWnd.h"

struct SolPopupDatePickerCallbacks {
  typedef bool (*PSELECTION)(const CSolDatePickerWnd::SelectionNotification* pRecord, LPVOID pCookie);
  typedef bool (*PINITCONTENT)(CSolDatePickerWnd* pPicker, LPVOID pCookie);
  PINITCONTENT m_pfnInitContent = nullptr;
  LPVOID m_pInitContentCookie = nullptr;
  PSELECTION m_pfnSelection = nullptr;
  LPVOID m_pSelectionCookie = nullptr;
};

class CSolPopupInplaceDatePicker : public CSolDatePickerWnd, public SolPopupDatePickerCallbacks {
  DECLARE_DYNCREATE(CSolPopupInplaceDatePicker)
public:
  static UINT g_nMsgPopupDatePickerInitContent;
  LPARAM m_lParamInitContent = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSolPopupDatePickerMenuWnd : public CSolPopupControlMenuWnd, public SolPopupDatePickerCallbacks {
  DECLARE_DYNCREATE(CSolPopupDatePickerMenuWnd)
public:
  explicit CSolPopupDatePickerMenuWnd(LPARAM lParamNotification = 0, int nColumns = 1, int nRows = 1,
                                      DWORD dwPickerWindowStyle = 0x52000000,
                                      DWORD dwPickerStyle = kv::controls::kDpDefaultStyle);

  BOOL IsShadowEnabled() const override { return CSolPopupMenuWnd::IsShadowEnabled(); }
  BOOL OnMouseMove(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnMouseClick(UINT message, CPoint point, BOOL& bPass) override;
  BOOL OnMouseWheel(WPARAM wParam, LPARAM lParam) override;
  HWND CreateChildControl(const CRect& rect) override;

  COleDateTime* m_pExternalSelection;
  LPARAM m_lParamNotification;
  int m_nColumns, m_nRows;
  DWORD m_dwPickerWindowStyle, m_dwPickerStyle;

protected:
  int ControlBorderSize() const override { return 0; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The picker's own windows (itself, its children, its month list) take their input directly.
  BOOL PassToPicker(CPoint point, BOOL& bPass) const;
};
