// The date picker's month list: a small topmost popup centred on the month caption that was
// pressed, listing seven consecutive months. While the button stays down the item under the
// pointer is marked; a pointer above or below the list scrolls it, faster the farther away.
// The picker runs the loop (CSolDatePickerWnd::RunMonthList) and destroys the list after it.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/rules/DatePickerRules.h"

class CSolDatePickerWnd;

class CSolDatePickerHeaderPopupWnd : public CWnd {
public:
  enum { kScrollUpTimer = 2, kScrollDownTimer = 3 };

  CSolDatePickerHeaderPopupWnd(CSolDatePickerWnd* pPicker, BOOL bShadow);

  void SetMonthYear(int nMonth, int nYear);
  CSize GetListSize(BOOL bWithoutShadow = FALSE) const;
  BOOL GetSelectedMonthYear(int& nMonth, int& nYear) const;
  int ItemFromPoint(CPoint point) const;
  void TrackPointer();
  int GetCentreMonth() const { return m_nCentreMonth; }
  int GetCentreYear() const { return m_nCentreYear; }
  int GetScrollInterval(BOOL bUp) const { return bUp ? m_nUpInterval : m_nDownInterval; }
  BYTE GetScrollFlags() const { return m_nFlags & 0x03; }

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void PostNcDestroy() override;

private:
  void Paint();
  void PaintFrame();
  // The first item's month and year.
  kv::controls::YearMonth FirstItem() const;
  void StartScroll(int nTimer, int nInterval);
  void StopScroll(int nTimer);

  kv::controls::MonthListSize m_size;
  int m_nCentreMonth, m_nCentreYear;
  int m_nSelectedMonth, m_nSelectedYear;
  int m_nItemCount;
  CSolDatePickerWnd* m_pPicker;
  BYTE m_nFlags;  // 0x01 upward timer, 0x02 downward timer, 0x04 with shadow
  int m_nUpInterval, m_nDownInterval;
};
