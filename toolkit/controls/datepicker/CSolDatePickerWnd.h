// The toolkit's month calendar: one or more months side by side and one under another,
// arrow buttons on the outer months, an optional Today and None band, selection of a day or
// a range by mouse and keyboard, and a registered-message notification of every change.
// The window class "Solvane-DatePickerWnd" is registered for the whole process, so that a
// dialog template can name it and the dialog subclass the control.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/mfc/base/COleDateTime.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/rules/DatePickerRules.h"

// Declares the month calendar control, its per-month cell tables and the conversions between its
// dates and the day numbers of the rules. A style word, a range of dimensions and the metrics
// describe the layout; its result is kept in the content and button rectangles and in a vector of
// month objects, each with its own cells. The mouse, timer and keyboard handlers work on that
// state together with the tracking state, the current date and the selection. Names, fonts, sizes
// and today's date come through virtual queries, so a derived picker can replace one of them
// alone.
class CDC;
class CFont;
struct CCreateContext;

#define SOL_DATEPICKER_CLASS L"Solvane-DatePickerWnd"

class CSolDatePickerWnd : public CWnd {
  DECLARE_DYNCREATE(CSolDatePickerWnd)
public:
  // Tracking states from a press to its release.
  enum { TS_NONE = 0, TS_PREV = 1, TS_NEXT = 2, TS_NONE_BUTTON = 3, TS_TODAY_BUTTON = 4, TS_DAYS = 5 };
  // Flags of a notification.
  enum { SNF_FINAL = 0x01, SNF_CLOSE = 0x02 };

  // Holds its two dates by value, but the window handle and the external selection are borrowed:
  // the struct releases neither.
  struct SelectionNotification {
    COleDateTime dtBegin, dtEnd;
    HWND hWndPicker = nullptr;
    LPARAM lParam = 0;
    // A mask of SNF_ bits: a final change that also closes the picker carries 0x01 | 0x02 = 0x03.
    BYTE nFlags = 0;
    COleDateTime* pExternalSelection = nullptr;  // begin then end, caller-owned
  };

  class MONTH_INFO {
  public:
    struct DATE_INFO {
      CRect rcCell;
      COleDateTime dt;  // null for an empty cell
    };
    MONTH_INFO(CSolDatePickerWnd* pPicker, int nRow, int nColumn, int nYear, int nMonth,
               const CRect& rcMonth);

    // Six weeks of seven days, the most a month can touch: 31 days starting in the last column
    // need 6 + 31 = 37 cells, more than the 35 of five rows.
    DATE_INFO m_cells[42];
    int m_nMonth, m_nYear;
    CRect m_rcPrevArrow, m_rcNextArrow, m_rcCaption, m_rcHeader, m_rcHeaderInside, m_rcGrid, m_rcDayNames;
    // Not owned. The picker owns its months through m_months, so a month held there cannot outlive
    // the object this points to.
    CSolDatePickerWnd* m_pPicker;
    int m_nRow, m_nColumn;
    CRect m_rcMonth;
    kv::controls::MonthGrid m_grid;
  };

  CSolDatePickerWnd();
  ~CSolDatePickerWnd() override;

  // Static, so one message number serves every picker of the process. A registered message gets
  // its number at run time and therefore cannot be a case label in a switch.
  static UINT g_nMsgSelectionNotification;
  using CWnd::Create;
  static BOOL RegisterDatePickerClass();

  // This overload alone would hide the Create of CWnd, hence the using declaration above. The
  // dimension defaults are one by one at both ends, which is a single month.
  virtual BOOL Create(CWnd* pParentWnd, const RECT& rect, UINT nID, int nMinColumns = 1, int nMinRows = 1,
                      int nMaxColumns = 1, int nMaxRows = 1,
                      DWORD dwWindowStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                      DWORD dwDatePickerStyle = kv::controls::kDpDefaultStyle,
                      CCreateContext* pContext = nullptr);
  virtual DWORD GetDatePickerStyle() const { return m_dwDatePickerStyle; }
  // Default arguments follow the static type of the call, so an override that declares another
  // bRedraw default would act differently when called through this class.
  virtual DWORD ModifyDatePickerStyle(DWORD dwRemove, DWORD dwAdd, BOOL bRedraw = TRUE);
  virtual void UpdateDatePickerWnd(BOOL bUpdateNow = FALSE);
  virtual BOOL IsSelectedDate(const COleDateTime& dt) const;
  virtual BOOL EnsureVisible(const COleDateTime& dt, BOOL bRedraw = TRUE);
  virtual void SetSelection(const COleDateTime& dtBegin, const COleDateTime& dtEnd, BOOL bNormalize = FALSE,
                            BOOL bRedraw = TRUE);
  virtual void GetSelection(COleDateTime& dtBegin, COleDateTime& dtEnd) const;
  virtual void GetDisplayedRange(COleDateTime& dtFirst, COleDateTime& dtLast) const;
  virtual void SetCurrentDate(const COleDateTime& dt, BOOL bRedraw = TRUE);
  virtual COleDateTime GetCurrentDate() const { return m_dtCurrent; }
  virtual void SetDimension(int nMinColumns, int nMinRows, int nMaxColumns, int nMaxRows,
                            BOOL bRedraw = TRUE);
  virtual void GetDimension(CSize* pMin, CSize* pMax, CSize* pCurrent) const;
  virtual CString QueryMonthName(int nMonth, BOOL bUpper = FALSE) const;
  virtual int QueryFirstDayOfWeek() const;
  virtual CString QueryDayLetter(int nDay, BOOL bUpper = FALSE) const;
  virtual COleDateTime QueryToday() const;
  virtual HWND GetNotificationTarget() const;
  virtual CString QueryButtonText(int nKind) const;
  virtual int QueryBorderSize() const { return kv::controls::datePickerBorder(m_dwDatePickerStyle); }
  virtual CFont* QueryMonthNameFont() const;
  virtual CFont* QueryDateFont() const;
  virtual CFont* QueryCaptionFont() const;
  virtual CFont* QueryDayNameFont() const;
  virtual void OnCalcMetrics(CDC& dc, kv::controls::DatePickerMetrics& metrics) const;
  virtual CSize CalcSizeForDimension(const CSize& dimension);
  virtual void ScrollMonths(int nMonths, BOOL bStartTimer);
  virtual void DrawAll(CDC& dc, const CRect& rcClient);

  // Not virtual, unlike the COleDateTime overload. A derived class that overrides only that one
  // hides this one from its own callers unless it adds a using declaration.
  void SetCurrentDate(int nYear, int nMonth, int nDay, BOOL bRedraw = TRUE);
  void RecalcMetrics();
  void RecalcLayout();
  void UpdateMonths(BOOL bRedraw = TRUE);
  kv::controls::DatePickerHitResult HitTest(CPoint point) const;
  const kv::controls::DatePickerMetrics& GetMetrics() const { return m_metrics; }
  // The vector keeps ownership of the months, so a raw MONTH_INFO pointer taken from it must not
  // be kept past a change of the vector.
  const std::vector<std::unique_ptr<MONTH_INFO>>& GetMonths() const { return m_months; }
  int GetTrackingState() const { return m_nTrackingState; }
  const CRect& GetTodayButtonRect() const { return m_rcTodayButton; }
  const CRect& GetNoneButtonRect() const { return m_rcNoneButton; }

  LPARAM m_lParamNotification;
  HWND m_hWndNotification;
  COleDateTime* m_pExternalSelection;
  BOOL m_bAutoDelete;

protected:
  // Whether the picker lives in a popup menu (the popup date picker overrides it).
  virtual BOOL IsInPopup() const;
  void Notify(BYTE nFlags);
  BOOL OnMouseClick(UINT nFlags, CPoint point, BOOL bDown);
  void OnKeyboard(UINT nChar);
  BOOL RunMonthList(int nMonthIndex);
  void DrawMonth(CDC& dc, const MONTH_INFO& month);

  void PreSubclassWindow() override;
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Inside a dialog the arrow keys move the focus between controls unless the answer to this
  // message claims them.
  afx_msg UINT OnGetDlgCode();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCancelMode();
  // Capture can be taken away while the button is still down, so a press does not always end in
  // OnLButtonUp.
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnTimeChange(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
  afx_msg LRESULT OnDisplayChangeMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThemeChangedMsg(WPARAM wParam, LPARAM lParam);
  // Takes the message number as well, which the two-parameter handler form above does not carry.
  LRESULT OnDisplayOrThemeChange(UINT message, WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnControlInputRetranslate(WPARAM wParam, LPARAM lParam);

  // One TS_ value, not a mask: TS_NONE_BUTTON is 3, the same as TS_PREV | TS_NEXT, so compare it
  // whole and never test single bits.
  int m_nTrackingState;
  DWORD m_dwDatePickerStyle;
  kv::controls::Dimension m_dimMin, m_dimCurrent, m_dimMax;
  CRect m_rcContent, m_rcMonthsArea, m_rcNoneButton, m_rcTodayButton;
  std::vector<std::unique_ptr<MONTH_INFO>> m_months;
  COleDateTime m_dtCurrent;
  COleDateTime m_dtSelBegin, m_dtSelEnd;
  COleDateTime m_dtFirstDisplayed, m_dtLastDisplayed;
  BYTE m_nFlags;  // 0x01 made by Create, 0x02 cancel mode, 0x04 updating, 0x08 over Today, 0x10 over None
  kv::controls::DatePickerMetrics m_metrics;
  UINT_PTR m_nRepeatTimer;

  DECLARE_MESSAGE_MAP()
};

// Whole days between the picker's dates and the rules' day numbers.
kv::controls::OptDay SolDayOf(const COleDateTime& dt);
// The way back from SolDayOf. It takes a plain DayNumber where SolDayOf yields an OptDay, so an
// absent day has to be dealt with before the call.
COleDateTime SolDateOf(kv::controls::DayNumber day);
COleDateTime SolNullDate();
