/*
 * Lays out a grid of months, paints them and turns mouse, timer and key input into a begin and an
 * end date. Measured texts give m_metrics, RecalcLayout combines these with the client size into
 * rectangles and a dimension, and UpdateMonths rebuilds m_months from m_dtCurrent; painting and
 * hit tests read the result. A press sets m_nTrackingState, which later moves, timer ticks and the
 * release act on. Selection changes are reported by a message that is sent, not posted, so the
 * receiver can destroy the picker before the call returns.
 */
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"
#include "toolkit/controls/common/RectConversions.h"

#include <algorithm>
#include <cwchar>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/hosted/CSolPopupControlMenuWnd.h"
#include "toolkit/controls/res/PickersRes.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

using namespace kv::controls;

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 150;

// Falls back to 1 January 2000 when the clock's date lies outside the valid years, so callers get
// a usable day in either case.
DayNumber TodayDay(const CSolDatePickerWnd& picker) {
  const OptDay d = SolDayOf(picker.QueryToday());
  return d ? *d : dayNumberOf(2000, 1, 1);
}

// Measures a text on one line.
CSize Measure(CDC& dc, const CString& text) {
  CRect rc(0, 0, 0, 0);
  ::DrawTextW(dc.GetSafeHdc(), text.GetString(), text.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE);
  return CSize(rc.Width(), rc.Height());
}

}  // namespace

// Drops the time of day, so dates compared through this function are compared as whole days. Null
// dates, invalid dates and dates outside the valid years all come back empty.
OptDay SolDayOf(const COleDateTime& dt) {
  if (dt.GetStatus() != COleDateTime::valid) return std::nullopt;
  const int y = dt.GetYear(), m = dt.GetMonth(), d = dt.GetDay();
  if (!validYmd(y, m, d)) return std::nullopt;
  return dayNumberOf(y, m, d);
}

COleDateTime SolDateOf(DayNumber day) {
  COleDateTime dt;
  const Ymd ymd = ymdOf(day);
  // SetDate returns 0 on success. A day that cannot be shown gives a date with invalid status, not
  // null, and SetSelection treats the two differently.
  if (!validYmd(ymd.year, ymd.month, ymd.day) || dt.SetDate(ymd.year, ymd.month, ymd.day) != 0)
    dt.SetStatus(COleDateTime::invalid);
  return dt;
}

// Null means that no date is chosen; a null at either end makes SetSelection clear both.
COleDateTime SolNullDate() {
  COleDateTime dt;
  dt.SetStatus(COleDateTime::null);
  return dt;
}

IMPLEMENT_DYNCREATE(CSolDatePickerWnd, CWnd)

UINT CSolDatePickerWnd::g_nMsgSelectionNotification =
    ::RegisterWindowMessageW(L"CSolDatePickerWnd::g_nMsgSelectionNotification");

BEGIN_MESSAGE_MAP(CSolDatePickerWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_MOUSEACTIVATE()
ON_WM_KILLFOCUS()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_ACTIVATEAPP()
ON_WM_SIZE()
ON_MESSAGE(WM_TIMECHANGE, OnTimeChange)
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChangeMsg)
ON_MESSAGE(WM_THEMECHANGED, OnThemeChangedMsg)
ON_REGISTERED_MESSAGE(CSolPopupControlMenuWnd::g_nMsgControlInputRetranslate, OnControlInputRetranslate)
END_MESSAGE_MAP()

// ---- months ----

CSolDatePickerWnd::MONTH_INFO::MONTH_INFO(CSolDatePickerWnd* pPicker, int nRow, int nColumn, int nYear,
                                          int nMonth, const CRect& rcMonth)
    : m_nMonth(nMonth),
      m_nYear(nYear),
      m_pPicker(pPicker),
      m_nRow(nRow),
      m_nColumn(nColumn),
      m_rcMonth(rcMonth) {
  // Reads the picker's current dimension, so RecalcLayout must have stored it before months are
  // built. In a layout of 2 by 2, row 0 column 0 is first and row 1 column 1 is last; a single
  // month is both.
  CSize dimension;
  pPicker->GetDimension(nullptr, nullptr, &dimension);
  const bool first = nRow == 0 && nColumn == 0;
  const bool last = nRow == dimension.cy - 1 && nColumn == dimension.cx - 1;
  m_grid = buildMonthGrid(nYear, nMonth, pPicker->QueryFirstDayOfWeek(), pPicker->GetDatePickerStyle(), first,
                          last);
  const DatePickerMetrics& m = pPicker->GetMetrics();
  const MonthRects r = monthRects(m, {rcMonth.left, rcMonth.top, rcMonth.right, rcMonth.bottom});
  m_rcHeader = ToCRect(r.header);
  m_rcHeaderInside = ToCRect(r.headerInside);
  m_rcPrevArrow = ToCRect(r.prevArrow);
  m_rcNextArrow = ToCRect(r.nextArrow);
  m_rcCaption = ToCRect(r.caption);
  m_rcGrid = ToCRect(r.grid);
  m_rcDayNames = ToCRect(r.dayNames);
  // Six weeks of seven days. A place without a day gets a null date, which painting and the mouse
  // code skip.
  for (int k = 0; k < 42; ++k) {
    m_cells[k].rcCell = ToCRect(r.cell(m, k));
    const OptDay day = m_grid.dayAt(k);
    m_cells[k].dt = day ? SolDateOf(*day) : SolNullDate();
  }
}

// ---- construction and creation ----

CSolDatePickerWnd::CSolDatePickerWnd()
    : m_lParamNotification(0),
      m_hWndNotification(nullptr),
      m_pExternalSelection(nullptr),
      m_bAutoDelete(FALSE),
      m_nTrackingState(TS_NONE),
      m_dwDatePickerStyle(kDpDefaultStyle),
      m_nFlags(0),
      m_nRepeatTimer(0) {
  m_dtSelBegin = m_dtSelEnd = SolNullDate();
  m_dtFirstDisplayed = m_dtLastDisplayed = SolNullDate();
  // m_dtCurrent must hold a valid day from the start, because UpdateMonths builds no months
  // without one.
  const OptDay today = SolDayOf(QueryToday());
  m_dtCurrent = SolDateOf(today ? *today : dayNumberOf(2000, 1, 1));
  RegisterDatePickerClass();
}

CSolDatePickerWnd::~CSolDatePickerWnd() = default;

// Does nothing when the class is already registered, so it can run in the constructor and again in
// Create.
BOOL CSolDatePickerWnd::RegisterDatePickerClass() {
  const HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  if (::GetClassInfoW(hInstance, SOL_DATEPICKER_CLASS, &wc)) return TRUE;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = SOL_DATEPICKER_CLASS;
  return ::RegisterClassW(&wc) != 0;
}

BOOL CSolDatePickerWnd::Create(CWnd* pParentWnd, const RECT& rect, UINT nID, int nMinColumns, int nMinRows,
                               int nMaxColumns, int nMaxRows, DWORD dwWindowStyle, DWORD dwDatePickerStyle,
                               CCreateContext* pContext) {
  if (!RegisterDatePickerClass()) return FALSE;
  // Bit 0x01 tells PreSubclassWindow, which runs while the window is being created, to leave the
  // metrics and layout to this method. It is taken back if creation fails.
  m_nFlags |= 0x01;
  m_dwDatePickerStyle = dwDatePickerStyle;
  if (!CWnd::Create(SOL_DATEPICKER_CLASS, L"", dwWindowStyle, rect, pParentWnd, nID, pContext)) {
    m_nFlags &= ~0x01;
    return FALSE;
  }
  SetDimension(nMinColumns, nMinRows, nMaxColumns, nMaxRows, FALSE);
  RecalcMetrics();
  UpdateMonths(FALSE);
  return TRUE;
}

void CSolDatePickerWnd::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  // Reached with the bit clear when the picker is attached to an existing window, such as a dialog
  // control; then nobody else does the first measuring and layout.
  if (!(m_nFlags & 0x01)) {
    ModifyStyle(0, WS_CLIPCHILDREN);
    RecalcMetrics();
    RecalcLayout();
  }
  // The external pair holds begin at index 0 and end at index 1. It is read here and written back
  // at a final notification.
  if (m_pExternalSelection) {
    SetSelection(m_pExternalSelection[0], m_pExternalSelection[1], FALSE, FALSE);
    // The begin date decides which months are shown; the end date does so only when begin is no
    // valid day.
    if (SolDayOf(m_pExternalSelection[0]))
      SetCurrentDate(m_pExternalSelection[0], FALSE);
    else if (SolDayOf(m_pExternalSelection[1]))
      SetCurrentDate(m_pExternalSelection[1], FALSE);
    UpdateDatePickerWnd(TRUE);
  }
}

void CSolDatePickerWnd::PostNcDestroy() {
  CWnd::PostNcDestroy();
  // With m_bAutoDelete the object must come from new, and nothing may follow this line.
  if (m_bAutoDelete) delete this;
}

// ---- locale and fonts ----

CString CSolDatePickerWnd::QueryMonthName(int nMonth, BOOL bUpper) const {
  // The locale constants for month names are consecutive, so the month number picks one: 56 for
  // month 1, 67 for month 12. A month out of range or a failed query gives an empty string.
  wchar_t text[128] = {};
  if (nMonth < 1 || nMonth > 12 || g_ResourceManager->GetLocaleInfo(LCTYPE(55 + nMonth), text, 128) <= 0)
    return CString();
  CString name(text);
  if (bUpper) name.MakeUpper();
  return name;
}

// Counts from 0 for Monday to 6 for Sunday, as the locale setting does. Sunday is used when the
// setting cannot be read or is out of range.
int CSolDatePickerWnd::QueryFirstDayOfWeek() const {
  wchar_t text[8] = {};
  if (g_ResourceManager->GetLocaleInfo(LOCALE_IFIRSTDAYOFWEEK, text, 8) <= 0) return 6;
  const int day = int(std::wcstol(text, nullptr, 10));
  return day >= 0 && day <= 6 ? day : 6;
}

// Days run from 1 for Monday to 7 for Sunday, one more than the numbers of QueryFirstDayOfWeek.
// Only the first character of the locale's name is kept.
CString CSolDatePickerWnd::QueryDayLetter(int nDay, BOOL bUpper) const {
  wchar_t text[64] = {};
  if (nDay < 1 || nDay > 7 || g_ResourceManager->GetLocaleInfo(LCTYPE(48 + nDay), text, 64) <= 0 || !text[0])
    return CString();
  CString letter(text, 1);
  if (bUpper) letter.MakeUpper();
  return letter;
}

COleDateTime CSolDatePickerWnd::QueryToday() const { return COleDateTime::GetCurrentTime(); }

// Kind 1 is the None button and kind 2 the Today button; other kinds give an empty text. The
// English words stand in when the resource cannot be loaded.
CString CSolDatePickerWnd::QueryButtonText(int nKind) const {
  CString text;
  if (nKind == 1) {
    if (!g_ResourceManager->LoadString(text, IDS_SOL_DATE_NONE)) text = L"None";
  } else if (nKind == 2) {
    if (!g_ResourceManager->LoadString(text, IDS_SOL_DATE_TODAY)) text = L"Today";
  }
  return text;
}

// Used both for measuring names here and for drawing the month list, so that the list's rows fit
// their text. The font belongs to the paint manager and must not be deleted.
CFont* CSolDatePickerWnd::QueryMonthNameFont() const {
  return &g_PaintManager->GetFont((m_dwDatePickerStyle & kDpBoldMeasuredNames)
                                      ? CSolPaintManager::FONT_BOLD
                                      : CSolPaintManager::FONT_NORMAL);
}
CFont* CSolDatePickerWnd::QueryDateFont() const {
  return &g_PaintManager->GetFont((m_dwDatePickerStyle & kDpBoldDays) ? CSolPaintManager::FONT_BOLD
                                                                      : CSolPaintManager::FONT_NORMAL);
}
CFont* CSolDatePickerWnd::QueryCaptionFont() const {
  return &g_PaintManager->GetFont((m_dwDatePickerStyle & kDpBoldCaption) ? CSolPaintManager::FONT_BOLD
                                                                         : CSolPaintManager::FONT_NORMAL);
}
CFont* CSolDatePickerWnd::QueryDayNameFont() const {
  return &g_PaintManager->GetFont((m_dwDatePickerStyle & kDpBoldDayNames) ? CSolPaintManager::FONT_BOLD
                                                                          : CSolPaintManager::FONT_NORMAL);
}

// A notification window that no longer exists is passed over in favour of the parent. Without a
// window of its own the picker has no target.
HWND CSolDatePickerWnd::GetNotificationTarget() const {
  if (!GetSafeHwnd()) return nullptr;
  if (m_hWndNotification && ::IsWindow(m_hWndNotification)) return m_hWndNotification;
  return ::GetParent(GetSafeHwnd());
}

// ---- metrics, layout, months ----

void CSolDatePickerWnd::OnCalcMetrics(CDC& dc, DatePickerMetrics& metrics) const {
  DatePickerMeasures in;
  CSolPaintManager* pm = g_PaintManager.Get();
  // One bit of this mask is enough for day letters, numbers and button texts to be measured in
  // bold.
  CFont* pOld = dc.SelectObject(&pm->GetFont((m_dwDatePickerStyle & 0x01E0) ? CSolPaintManager::FONT_BOLD
                                                                            : CSolPaintManager::FONT_NORMAL));
  for (int d = 0; d < 7; ++d) {
    const CSize s = Measure(dc, QueryDayLetter(d + 1, TRUE));
    in.letterWidth = std::max<int>(in.letterWidth, s.cx);
    in.letterHeight = std::max<int>(in.letterHeight, s.cy);
  }
  // The two-digit format makes 1 to 9 as wide as the others, so the maximum comes from full
  // two-digit numbers.
  for (int n = 1; n <= 31; ++n) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02d", n);
    const CSize s = Measure(dc, text);
    in.numberWidth = std::max<int>(in.numberWidth, s.cx);
    in.numberHeight = std::max<int>(in.numberHeight, s.cy);
  }
  for (int kind : {2, 1}) {
    const CSize s = Measure(dc, QueryButtonText(kind));
    in.buttonTextWidth = std::max<int>(in.buttonTextWidth, s.cx);
    in.buttonTextHeight = std::max<int>(in.buttonTextHeight, s.cy);
  }
  dc.SelectObject(&pm->GetFont(CSolPaintManager::FONT_GLYPH));
  // DrawMonth draws these same two characters in the glyph font as its arrows.
  for (LPCWSTR glyph : {L"3", L"4"}) {
    const CSize s = Measure(dc, glyph);
    in.arrowGlyphWidth = std::max<int>(in.arrowGlyphWidth, s.cx);
    in.arrowGlyphHeight = std::max<int>(in.arrowGlyphHeight, s.cy);
  }
  for (int m = 1; m <= 12; ++m) {
    const CRect rc = CSolPaintManager::MeasureText(dc, QueryMonthNameFont(), QueryMonthName(m) + L" 0000",
                                                   DT_CALCRECT | DT_SINGLELINE);
    in.nameWidth = std::max<int>(in.nameWidth, rc.Width());
    in.nameHeight = std::max<int>(in.nameHeight, rc.Height());
  }
  // The old font goes back before the caller gives up the DC, which must not keep a font that the
  // paint manager owns.
  dc.SelectObject(pOld);
  metrics = computeDatePickerMetrics(in);
}

// Measures on a screen DC and so works before the window exists. Only m_metrics changes; the
// stored rectangles stay as they were until RecalcLayout runs.
void CSolDatePickerWnd::RecalcMetrics() {
  HDC hScreen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(hScreen);
  OnCalcMetrics(dc, m_metrics);
  // Detached so that the CDC destructor does not delete a DC that was obtained by GetDC and has to
  // be released.
  dc.Detach();
  ::ReleaseDC(nullptr, hScreen);
}

CSize CSolDatePickerWnd::CalcSizeForDimension(const CSize& dimension) {
  // Without a window no style or settings handler keeps the metrics up to date, so they are
  // measured at each call.
  if (!GetSafeHwnd()) RecalcMetrics();
  const IntSize s = sizeForDimension(m_metrics, m_dwDatePickerStyle, {int(dimension.cx), int(dimension.cy)});
  return CSize(s.cx, s.cy);
}

void CSolDatePickerWnd::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const DatePickerLayout l =
      layoutDatePicker(m_metrics, m_dwDatePickerStyle, client.Width(), client.Height(), m_dimMin, m_dimMax);
  // The dimension and the months area must be stored before UpdateMonths, which takes its count
  // and positions from them.
  m_dimCurrent = l.current;
  m_rcContent = ToCRect(l.content);
  m_rcMonthsArea = ToCRect(l.monthsArea);
  m_rcTodayButton = ToCRect(l.today);
  m_rcNoneButton = ToCRect(l.none);
  UpdateMonths(FALSE);
}

// Destroys all MONTH_INFO objects and makes new ones, so a reference into m_months does not
// survive this call. With an invalid m_dtCurrent the list stays empty and the displayed range
// null.
void CSolDatePickerWnd::UpdateMonths(BOOL bRedraw) {
  m_months.clear();
  m_dtFirstDisplayed = m_dtLastDisplayed = SolNullDate();
  const OptDay current = SolDayOf(m_dtCurrent);
  if (!current) return;
  const int count = m_dimCurrent.columns * m_dimCurrent.rows;
  const Ymd c = ymdOf(*current);
  // Every month shown stays inside the valid years.
  YearMonth ym = shiftMonths({c.year, c.month}, 0, count - 1);
  for (int i = 0; i < count; ++i) {
    // Months fill the rows from left to right: with three columns, i = 4 is row 1, column 1.
    const int row = i / m_dimCurrent.columns, column = i % m_dimCurrent.columns;
    CRect rc(column * m_metrics.monthWidth, row * m_metrics.monthHeight, (column + 1) * m_metrics.monthWidth,
             (row + 1) * m_metrics.monthHeight);
    rc.OffsetRect(m_rcMonthsArea.left, m_rcMonthsArea.top);
    m_months.push_back(std::make_unique<MONTH_INFO>(this, row, column, ym.year, ym.month, rc));
    if (i == 0) m_dtFirstDisplayed = SolDateOf(dayNumberOf(ym.year, ym.month, 1));
    // The first day plus the length less one is the month's last day: 1 February 2024 + 29 - 1
    // gives 29 February.
    m_dtLastDisplayed = SolDateOf(dayNumberOf(ym.year, ym.month, 1) + daysInMonth(ym.year, ym.month) - 1);
    ym = shiftMonths(ym, 1);
  }
  UpdateDatePickerWnd(bRedraw);
}

void CSolDatePickerWnd::UpdateDatePickerWnd(BOOL bUpdateNow) {
  // UpdateWindow paints before it returns, so bit 0x04 keeps a call made during that painting from
  // starting another.
  if (!GetSafeHwnd() || (m_nFlags & 0x04)) return;
  m_nFlags |= 0x04;
  Invalidate(FALSE);
  if (bUpdateNow && IsWindowVisible()) UpdateWindow();
  m_nFlags &= ~0x04;
}

DWORD CSolDatePickerWnd::ModifyDatePickerStyle(DWORD dwRemove, DWORD dwAdd, BOOL bRedraw) {
  const DWORD dwOld = m_dwDatePickerStyle;
  // Bits are removed before others are added, so a bit given in both ends up set.
  m_dwDatePickerStyle = (dwOld & ~dwRemove) | dwAdd;
  if (!GetSafeHwnd()) return dwOld;
  // Without fitting, the number of months no longer follows the window size and goes back to the
  // minimum.
  if (dwRemove & kDpFitDimension) m_dimCurrent = m_dimMin;
  // A range shrinks to its begin day when ranges are switched off; no notification is sent for
  // this.
  if ((dwRemove & kDpRangeSelection) && SolDayOf(m_dtSelBegin)) m_dtSelEnd = m_dtSelBegin;
  if (((dwRemove | dwAdd) & kDpMetricStyles) || (dwRemove & kDpFitDimension)) RecalcMetrics();
  RecalcLayout();
  UpdateDatePickerWnd(bRedraw);
  return dwOld;
}

void CSolDatePickerWnd::SetDimension(int nMinColumns, int nMinRows, int nMaxColumns, int nMaxRows,
                                     BOOL bRedraw) {
  // Two zeros leave a limit as it was; if just one is zero it counts as 1. For example, a minimum
  // of 2 columns by 1 row with a maximum of 1 by 3 gives a maximum of 2 by 3.
  if (nMinColumns || nMinRows) m_dimMin = {std::max(1, nMinColumns), std::max(1, nMinRows)};
  if (nMaxColumns || nMaxRows)
    m_dimMax = {std::max({1, nMaxColumns, m_dimMin.columns}), std::max({1, nMaxRows, m_dimMin.rows})};
  // Repeated for calls that raise the minimum and pass no maximum, so that the old maximum is not
  // left below it.
  m_dimMax.columns = std::max(m_dimMax.columns, m_dimMin.columns);
  m_dimMax.rows = std::max(m_dimMax.rows, m_dimMin.rows);
  m_dimCurrent = m_dimMin;
  if (!GetSafeHwnd()) return;
  RecalcLayout();
  UpdateDatePickerWnd(bRedraw);
}

void CSolDatePickerWnd::GetDimension(CSize* pMin, CSize* pMax, CSize* pCurrent) const {
  if (pMin) *pMin = CSize(m_dimMin.columns, m_dimMin.rows);
  if (pMax) *pMax = CSize(m_dimMax.columns, m_dimMax.rows);
  if (pCurrent) *pCurrent = CSize(m_dimCurrent.columns, m_dimCurrent.rows);
}

// ---- dates and selection ----

void CSolDatePickerWnd::SetCurrentDate(const COleDateTime& dt, BOOL bRedraw) {
  // A date outside the valid years keeps the picker on its current months.
  const OptDay day = SolDayOf(dt);
  if (!day) return;
  // Passing through the day number drops the time of day. The selection is not touched.
  m_dtCurrent = SolDateOf(*day);
  UpdateMonths(bRedraw);
}

void CSolDatePickerWnd::SetCurrentDate(int nYear, int nMonth, int nDay, BOOL bRedraw) {
  if (!validYmd(nYear, nMonth, nDay)) return;
  SetCurrentDate(SolDateOf(dayNumberOf(nYear, nMonth, nDay)), bRedraw);
}

BOOL CSolDatePickerWnd::IsSelectedDate(const COleDateTime& dt) const {
  const OptDay b = SolDayOf(m_dtSelBegin), e = SolDayOf(m_dtSelEnd), d = SolDayOf(dt);
  if (!b || !e || !d) return FALSE;
  // Both ends count as selected and may stand in either order, since dragging backwards leaves
  // begin after end: from 10 to 7 May, 8 May is selected.
  return *d >= std::min(*b, *e) && *d <= std::max(*b, *e);
}

// Months move only when the date lies outside the displayed range. TRUE means that the date is a
// valid day, not that anything moved.
BOOL CSolDatePickerWnd::EnsureVisible(const COleDateTime& dt, BOOL bRedraw) {
  const OptDay d = SolDayOf(dt);
  if (!d) return FALSE;
  const OptDay first = SolDayOf(m_dtFirstDisplayed), last = SolDayOf(m_dtLastDisplayed);
  if (!first || !last || *d < *first || *d > *last) {
    m_dtCurrent = SolDateOf(*d);
    UpdateMonths(bRedraw);
  }
  return TRUE;
}

void CSolDatePickerWnd::GetSelection(COleDateTime& dtBegin, COleDateTime& dtEnd) const {
  dtBegin = m_dtSelBegin;
  dtEnd = m_dtSelEnd;
}

void CSolDatePickerWnd::GetDisplayedRange(COleDateTime& dtFirst, COleDateTime& dtLast) const {
  dtFirst = m_dtFirstDisplayed;
  dtLast = m_dtLastDisplayed;
}

void CSolDatePickerWnd::SetSelection(const COleDateTime& dtBegin, const COleDateTime& dtEnd, BOOL bNormalize,
                                     BOOL bRedraw) {
  auto same = [](const COleDateTime& a, const COleDateTime& b) {
    return a.GetStatus() == b.GetStatus() && SolDayOf(a) == SolDayOf(b);
  };
  // An unchanged selection ends here without a repaint or message, so moving the pointer within
  // one day's cell reports nothing.
  if (same(dtBegin, m_dtSelBegin) && same(dtEnd, m_dtSelEnd)) return;
  if (dtBegin.GetStatus() == COleDateTime::null || dtEnd.GetStatus() == COleDateTime::null) {
    m_dtSelBegin = m_dtSelEnd = SolNullDate();
  } else {
    // Unlike null, an invalid date affects its own end alone, and the other end keeps its day.
    const OptDay b = SolDayOf(dtBegin), e = SolDayOf(dtEnd);
    m_dtSelBegin = b ? SolDateOf(*b) : COleDateTime();
    if (!b) m_dtSelBegin.SetStatus(COleDateTime::invalid);
    m_dtSelEnd = e ? SolDateOf(*e) : COleDateTime();
    if (!e) m_dtSelEnd.SetStatus(COleDateTime::invalid);
    if (bNormalize && b && e && *b > *e) std::swap(m_dtSelBegin, m_dtSelEnd);
  }
  if (!GetSafeHwnd()) return;
  UpdateDatePickerWnd(bRedraw);
  // Comes last because the receiver may destroy the picker while handling the message. SNF_CLOSE
  // without SNF_FINAL reports a change that does not send cancel to the parent.
  if (GetNotificationTarget()) Notify(SNF_CLOSE);
}

void CSolDatePickerWnd::Notify(BYTE nFlags) {
  const HWND hTarget = GetNotificationTarget();
  if (!hTarget) return;
  // The record lives on this stack frame, so its address is good only until SendMessage returns.
  SelectionNotification rec;
  GetSelection(rec.dtBegin, rec.dtEnd);
  rec.hWndPicker = GetSafeHwnd();
  rec.lParam = m_lParamNotification;
  rec.nFlags = nFlags;
  rec.pExternalSelection = m_pExternalSelection;
  // Written before the message goes out, so the receiver already finds the new dates in the
  // external pair.
  if ((nFlags & SNF_FINAL) && m_pExternalSelection) {
    m_pExternalSelection[0] = rec.dtBegin;
    m_pExternalSelection[1] = rec.dtEnd;
  }
  // Both handles are saved first: after the message the picker may be gone, and then its members
  // must not be read.
  const HWND hSelf = GetSafeHwnd();
  const HWND hParent = ::GetParent(hSelf);
  ::SendMessageW(hTarget, g_nMsgSelectionNotification, reinterpret_cast<WPARAM>(&rec), rec.lParam);
  if ((nFlags & SNF_FINAL) && (nFlags & SNF_CLOSE) && hParent && ::IsWindow(hSelf))
    ::SendMessageW(hParent, WM_CANCELMODE, 0, 0);
}

// ---- scrolling ----

void CSolDatePickerWnd::ScrollMonths(int, BOOL bStartTimer) {
  // The direction comes from the tracking state, so the caller has to set TS_PREV or TS_NEXT
  // beforehand; in other states nothing scrolls.
  if (m_nTrackingState != TS_PREV && m_nTrackingState != TS_NEXT) return;
  const OptDay current = SolDayOf(m_dtCurrent);
  if (!current) return;
  const Ymd c = ymdOf(*current);
  // The picker always scrolls by one month, and stops at the ends of the valid years.
  const int count = m_dimCurrent.columns * m_dimCurrent.rows;
  const YearMonth ym = shiftMonths({c.year, c.month}, m_nTrackingState == TS_PREV ? -1 : 1, count - 1);
  m_dtCurrent = SolDateOf(dayNumberOf(ym.year, ym.month, 1));
  UpdateMonths(TRUE);
  if (bStartTimer && GetSafeHwnd()) {
    // The first repeat comes 150 ms after the timer's own 150 ms; then every 150 ms.
    m_nRepeatTimer = SetTimer(kRepeatTimer, 2 * kRepeatMs, nullptr);
  }
}

void CSolDatePickerWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRepeatTimer) {
    // A release clears the state but leaves the timer running; the next tick stops it here.
    if (m_nTrackingState == TS_NONE) {
      KillTimer(kRepeatTimer);
      m_nRepeatTimer = 0;
    } else {
      // A nonzero m_nRepeatTimer marks the first, longer wait. Its tick shortens the interval and
      // clears the mark, so a held arrow scrolls at about 0, 300, 450 and 600 ms.
      if (m_nRepeatTimer) {
        SetTimer(kRepeatTimer, kRepeatMs, nullptr);
        m_nRepeatTimer = 0;
      }
      ScrollMonths(1, FALSE);
    }
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- hit tests and mouse ----

DatePickerHitResult CSolDatePickerWnd::HitTest(CPoint point) const {
  if (!GetSafeHwnd()) return {};
  CRect client;
  GetClientRect(&client);
  DatePickerLayout l;
  l.current = m_dimCurrent;
  l.content = {m_rcContent.left, m_rcContent.top, m_rcContent.right, m_rcContent.bottom};
  l.monthsArea = {m_rcMonthsArea.left, m_rcMonthsArea.top, m_rcMonthsArea.right, m_rcMonthsArea.bottom};
  l.today = {m_rcTodayButton.left, m_rcTodayButton.top, m_rcTodayButton.right, m_rcTodayButton.bottom};
  l.none = {m_rcNoneButton.left, m_rcNoneButton.top, m_rcNoneButton.right, m_rcNoneButton.bottom};
  // Added in the order of m_months, so the month index in the result can be used on that vector
  // directly.
  for (const auto& month : m_months)
    l.months.push_back(
        {month->m_rcMonth.left, month->m_rcMonth.top, month->m_rcMonth.right, month->m_rcMonth.bottom});
  return hitTestDatePicker(m_metrics, l, client.Width(), client.Height(), point.x, point.y);
}

// A press arms the target under the pointer and takes the capture; a release acts only if the same
// kind of target was armed. Releasing elsewhere just ends the tracking.
BOOL CSolDatePickerWnd::OnMouseClick(UINT, CPoint point, BOOL bDown) {
  const HWND hSelf = GetSafeHwnd();
  if (GetStyle() & WS_TABSTOP) SetFocus();
  const int nPrevious = m_nTrackingState;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // OnCaptureChanged would cancel a state that was still set. The old state is kept in nPrevious
  // for the release.
  m_nTrackingState = TS_NONE;
  if (::GetCapture() == hSelf) ::ReleaseCapture();
  if (!::IsWindow(hSelf)) return TRUE;
  const DatePickerHitResult hit = HitTest(point);
  switch (hit.code) {
    case kHitNone:
      if (bDown) {
        SetCapture();
        m_nTrackingState = TS_NONE_BUTTON;
      } else if (nPrevious == TS_NONE_BUTTON) {
        SetSelection(SolNullDate(), SolNullDate(), FALSE, FALSE);
        if (!::IsWindow(hSelf)) return TRUE;
        // Sent even if SetSelection found nothing to change, so choosing None again still
        // completes the choice.
        Notify(SNF_FINAL | SNF_CLOSE);
      }
      break;
    case kHitToday:
      if (bDown) {
        SetCapture();
        m_nTrackingState = TS_TODAY_BUTTON;
      } else if (nPrevious == TS_TODAY_BUTTON) {
        const COleDateTime today = SolDateOf(TodayDay(*this));
        // The months are rebuilt first, so that today is in the displayed range before it becomes
        // the selection.
        m_dtCurrent = today;
        UpdateMonths(FALSE);
        if (EnsureVisible(m_dtCurrent, FALSE)) SetSelection(today, today, FALSE, FALSE);
        if (!::IsWindow(hSelf)) return TRUE;
        Notify(SNF_FINAL | SNF_CLOSE);
      }
      break;
    case kHitPrevArrow:
    case kHitNextArrow:
      if (bDown) {
        SetCapture();
        m_nTrackingState = hit.code == kHitPrevArrow ? TS_PREV : TS_NEXT;
        // The press itself scrolls one month, and the timer started here repeats it while the
        // state lasts.
        ScrollMonths(1, TRUE);
      }
      break;
    case kHitCaption:
      if (bDown) RunMonthList(hit.monthIndex);
      break;
    case kHitGrid: {
      if (hit.monthIndex < 0 || hit.cell < 0 || size_t(hit.monthIndex) >= m_months.size()) break;
      const MONTH_INFO& month = *m_months[size_t(hit.monthIndex)];
      // A copy, because EnsureVisible below may rebuild m_months, after which month no longer
      // refers to anything.
      const COleDateTime dt = month.m_cells[hit.cell].dt;
      if (!SolDayOf(dt)) break;
      // Days of the months before and after can be clicked only when the style shows them;
      // DrawMonth makes the same test.
      if (!month.m_grid.ownMonth(hit.cell) && !(m_dwDatePickerStyle & kDpNeighbourDays)) break;
      if (bDown) {
        m_nTrackingState = TS_DAYS;
        SetCapture();
        SetSelection(dt, dt, FALSE, FALSE);
      } else if (nPrevious == TS_DAYS) {
        // Begin was set by the press, or by moves in single selection, so the release adds the end
        // and then sends the final notification.
        const COleDateTime begin = m_dtSelBegin;
        EnsureVisible(dt, FALSE);
        SetSelection(SolDayOf(begin) ? begin : dt, dt, FALSE, FALSE);
        if (!::IsWindow(hSelf)) return TRUE;
        Notify(SNF_FINAL | SNF_CLOSE);
      }
      break;
    }
    default:
      break;
  }
  if (!::IsWindow(hSelf)) return TRUE;
  UpdateDatePickerWnd(FALSE);
  return hit.code != kHitNothing;
}

void CSolDatePickerWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!OnMouseClick(nFlags, point, TRUE)) CWnd::OnLButtonDown(nFlags, point);
}

// A quick second press arrives as a double click and is handled as a press, so rapid clicks on an
// arrow each scroll.
void CSolDatePickerWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (!OnMouseClick(nFlags, point, TRUE)) CWnd::OnLButtonDblClk(nFlags, point);
}

void CSolDatePickerWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!OnMouseClick(nFlags, point, FALSE)) CWnd::OnLButtonUp(nFlags, point);
}

void CSolDatePickerWnd::OnMouseMove(UINT nFlags, CPoint point) {
  // Bit 0x08 is the pointer over the Today button and 0x10 over the None button. The old value is
  // kept so that the end of this method repaints for hovering only after a change.
  const BYTE nOld = m_nFlags;
  const DatePickerHitResult hit = HitTest(point);
  if (hit.code == kHitNone)
    m_nFlags = BYTE((m_nFlags & ~0x18) | 0x10);
  else if (hit.code == kHitToday)
    m_nFlags = BYTE((m_nFlags & ~0x18) | 0x08);
  else if (hit.code == kHitNothing)
    m_nFlags &= ~0x18;
  if (m_nTrackingState == TS_DAYS && hit.code == kHitGrid && hit.cell >= 0 && hit.monthIndex >= 0 &&
      size_t(hit.monthIndex) < m_months.size()) {
    const MONTH_INFO& month = *m_months[size_t(hit.monthIndex)];
    const COleDateTime dt = month.m_cells[hit.cell].dt;
    if (SolDayOf(dt) && (month.m_grid.ownMonth(hit.cell) || (m_dwDatePickerStyle & kDpNeighbourDays))) {
      // In a range the pressed day stays as begin and the end follows the pointer; otherwise both
      // ends move together. No final flag is sent before the release.
      if (m_dwDatePickerStyle & kDpRangeSelection)
        SetSelection(m_dtSelBegin, dt, FALSE, TRUE);
      else
        SetSelection(dt, dt, FALSE, TRUE);
      if (!::IsWindow(GetSafeHwnd())) return;
    }
  }
  if (nOld != m_nFlags) Invalidate(FALSE);
  CWnd::OnMouseMove(nFlags, point);
}

// ---- keyboard ----

void CSolDatePickerWnd::OnKeyboard(UINT nChar) {
  // Gathers key, modifiers, style and selection into one input; applyDateKey decides, and the rest
  // of this method carries out its result.
  DateKeyInput in;
  switch (nChar) {
    case VK_LEFT:
      in.key = DateKey::Left;
      break;
    case VK_RIGHT:
      in.key = DateKey::Right;
      break;
    case VK_UP:
      in.key = DateKey::Up;
      break;
    case VK_DOWN:
      in.key = DateKey::Down;
      break;
    case VK_RETURN:
      in.key = DateKey::Return;
      break;
    case VK_ESCAPE:
      in.key = DateKey::Escape;
      break;
    case VK_TAB:
      in.key = DateKey::Tab;
      break;
    default:
      // Other keys end here and are not passed to the base class.
      return;
  }
  in.shift = ::GetKeyState(VK_SHIFT) < 0;
  in.ctrl = ::GetKeyState(VK_CONTROL) < 0;
  in.alt = ::GetKeyState(VK_MENU) < 0;
  in.style = m_dwDatePickerStyle;
  in.inPopup = IsInPopup() != FALSE;
  in.hasExternalPair = m_pExternalSelection != nullptr;
  in.tabStop = (GetStyle() & WS_TABSTOP) != 0;
  in.begin = SolDayOf(m_dtSelBegin);
  in.end = SolDayOf(m_dtSelEnd);
  in.today = TodayDay(*this);
  const DateKeyResult r = applyDateKey(in);
  const HWND hSelf = GetSafeHwnd();
  const HWND hParent = ::GetParent(hSelf);
  // OnGetDlgCode asks for all keys, so the dialog does not move the focus itself and has to be
  // told to.
  if (r.nextDialogControl) {
    ::SendMessageW(hParent, WM_NEXTDLGCTL, r.previousControl ? 1 : 0, 0);
    return;
  }
  if (r.storeExternalPair && m_pExternalSelection) {
    m_pExternalSelection[0] = m_dtSelBegin;
    m_pExternalSelection[1] = m_dtSelEnd;
  }
  // Posted, not sent, so the parent handles the cancel after this method has finished with the
  // picker.
  if (r.postCancelToParent && hParent) ::PostMessageW(hParent, WM_CANCELMODE, 0, 0);
  if (!r.selectionStep) return;
  const COleDateTime begin = r.begin ? SolDateOf(*r.begin) : SolNullDate();
  const COleDateTime end = r.end ? SolDateOf(*r.end) : SolNullDate();
  SetSelection(begin, end, FALSE, FALSE);
  // SetSelection may have notified a receiver that destroyed the picker, so the handle saved
  // earlier is tested before members are used.
  if (!::IsWindow(hSelf)) return;
  if (r.end) {
    m_dtCurrent = end;
    EnsureVisible(end, TRUE);
  }
  if (GetNotificationTarget()) Notify(BYTE(SNF_CLOSE | (r.notifyFinal ? SNF_FINAL : 0)));
}

void CSolDatePickerWnd::OnKeyDown(UINT nChar, UINT, UINT) { OnKeyboard(nChar); }

BOOL CSolDatePickerWnd::IsInPopup() const {
  // Looks only among windows that have a lasting object attached; with none found, the cast of a
  // null pointer gives null and the result is FALSE.
  return dynamic_cast<CSolPopupMenuWnd*>(CWnd::FromHandlePermanent(::GetParent(GetSafeHwnd()))) != nullptr;
}

// Keys that a hosting popup's tracking hands over.
LRESULT CSolDatePickerWnd::OnControlInputRetranslate(WPARAM wParam, LPARAM) {
  auto* pInfo = reinterpret_cast<CSolPopupControlMenuWnd::ControlInputRetranslateInfo*>(wParam);
  // Input of another kind returns 0 and is left alone; a key goes through the same OnKeyboard as
  // one typed into the picker.
  if (!pInfo || pInfo->nKind != CSolPopupControlMenuWnd::kInputKey) return 0;
  if (pInfo->pPass) *pInfo->pPass = FALSE;
  OnKeyboard(pInfo->nKey);
  return 1;
}

UINT CSolDatePickerWnd::OnGetDlgCode() {
  // With WS_TABSTOP the arrows, Enter, Escape and Tab reach OnKeyDown and are not used up by the
  // dialog.
  return (GetStyle() & WS_TABSTOP) ? DLGC_WANTALLKEYS : CWnd::OnGetDlgCode();
}

int CSolDatePickerWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // Without WS_TABSTOP a click leaves the active window as it is.
  return (GetStyle() & WS_TABSTOP) ? CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message) : MA_NOACTIVATE;
}

void CSolDatePickerWnd::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  if (GetStyle() & WS_TABSTOP) SendMessage(WM_CANCELMODE);
}

void CSolDatePickerWnd::OnCancelMode() {
  CWnd::OnCancelMode();
  // Bit 0x02 stops a second cancel that arrives while this one is still releasing the capture.
  if (m_nFlags & 0x02) return;
  m_nFlags |= 0x02;
  // The state is cleared before the capture is released, so OnCaptureChanged finds nothing left to
  // cancel. The selection stays as the last move left it.
  if (m_nTrackingState != TS_NONE) {
    m_nTrackingState = TS_NONE;
    KillTimer(kRepeatTimer);
    Invalidate(FALSE);
  }
  if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
  m_nFlags &= ~0x02;
}

void CSolDatePickerWnd::OnCaptureChanged(CWnd* pWnd) {
  CWnd::OnCaptureChanged(pWnd);
  // Ends a drag or a held arrow when another window takes the capture, since the release would
  // then not arrive here.
  if (m_nTrackingState != TS_NONE && ::GetCapture() != GetSafeHwnd()) SendMessage(WM_CANCELMODE);
}

void CSolDatePickerWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  CWnd::OnActivateApp(bActive, dwThreadID);
  if (!bActive) SendMessage(WM_CANCELMODE);
}

void CSolDatePickerWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
  UpdateDatePickerWnd(FALSE);
}

LRESULT CSolDatePickerWnd::OnTimeChange(WPARAM, LPARAM) {
  const LRESULT result = Default();
  // DrawMonth asks for today's date at each paint, so this immediate repaint moves the frame
  // around today.
  UpdateMonths(TRUE);
  return result;
}

void CSolDatePickerWnd::OnSysColorChange() {
  CWnd::OnSysColorChange();
  SolForwardSystemChange(this, WM_SYSCOLORCHANGE, 0, 0);
  UpdateDatePickerWnd(FALSE);
}

void CSolDatePickerWnd::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  RecalcMetrics();
  RecalcLayout();
  CWnd::OnSettingChange(uFlags, lpszSection);
  SolForwardSystemChange(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
  // Measured again because fonts or locale texts may have changed during the calls in between.
  RecalcMetrics();
  RecalcLayout();
}

LRESULT CSolDatePickerWnd::OnDisplayChangeMsg(WPARAM wParam, LPARAM lParam) {
  return OnDisplayOrThemeChange(WM_DISPLAYCHANGE, wParam, lParam);
}

LRESULT CSolDatePickerWnd::OnThemeChangedMsg(WPARAM wParam, LPARAM lParam) {
  return OnDisplayOrThemeChange(WM_THEMECHANGED, wParam, lParam);
}

LRESULT CSolDatePickerWnd::OnDisplayOrThemeChange(UINT message, WPARAM wParam, LPARAM lParam) {
  RecalcMetrics();
  RecalcLayout();
  const LRESULT result = Default();
  SolForwardSystemChange(this, message, wParam, lParam);
  return result;
}

// ---- painting ----

BOOL CSolDatePickerWnd::OnEraseBkgnd(CDC*) { return FALSE; }

void CSolDatePickerWnd::OnPaint() {
  // Constructed before the test for an empty client area: this marks the window as painted, and
  // without it WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CSolMemoryDC dc(&paint, &client, CSolMemoryDC::MDCF_BUFFER);
  DrawAll(dc, client);
}

void CSolDatePickerWnd::DrawAll(CDC& dc, const CRect& rcClient) {
  CSolPaintManager* pm = g_PaintManager.Get();
  // Goes first and covers the background, which OnEraseBkgnd leaves unpainted; months and buttons
  // are drawn over it.
  pm->PaintDatePickerClientArea(dc, rcClient, m_rcContent, this, 0);
  if ((m_dwDatePickerStyle & kDpBorder) && (m_dwDatePickerStyle & kDpPaintBorder))
    pm->PaintDatePickerBorder(dc, m_rcContent, this, 0);
  for (const auto& month : m_months) DrawMonth(dc, *month);
  const bool buttons = hasButtons(m_dwDatePickerStyle);
  if (buttons && (m_dwDatePickerStyle & kDpSeparator)) {
    // A line one pixel high, just below the months and indented at both sides.
    const CRect line(m_rcMonthsArea.left + m_metrics.indent, m_rcMonthsArea.bottom + 1,
                     m_rcMonthsArea.right - m_metrics.indent, m_rcMonthsArea.bottom + 2);
    pm->PaintDatePickerFrame(dc, line, this, 0);
  }
  auto button = [&](const CRect& rc, int kind, int state, BYTE hoverFlag) {
    if (rc.IsRectEmpty()) return;
    const bool over = (m_nFlags & hoverFlag) != 0;
    // An armed button looks pressed only while the pointer is over it, so dragging off raises it
    // again. While something else is tracked, it does not light up either.
    const bool pressed = m_nTrackingState == state && over;
    const bool hot = over && (m_nTrackingState == TS_NONE || m_nTrackingState == state);
    pm->PaintDatePickerPushButton(dc, rc, 0, QueryButtonText(kind), false, true, pressed, hot, this, 0);
  };
  button(m_rcTodayButton, 2, TS_TODAY_BUTTON, 0x08);
  button(m_rcNoneButton, 1, TS_NONE_BUTTON, 0x10);
}

void CSolDatePickerWnd::DrawMonth(CDC& dc, const MONTH_INFO& month) {
  CSolPaintManager* pm = g_PaintManager.Get();
  const HDC hDC = dc.GetSafeHdc();
  if (!(m_dwDatePickerStyle & kDpNoHeaderBackground))
    pm->PaintDatePickerHeaderBkgnd(dc, 0, 0, 0, 0, 0, month.m_rcHeader, month.m_rcHeaderInside, 0, 0, 0, this,
                                   0);
  ::SetBkMode(hDC, TRANSPARENT);
  ::SetTextColor(hDC, pm->GetColor(18, this));
  CFont* pOld = dc.SelectObject(QueryCaptionFont());
  wchar_t year[16];
  std::swprintf(year, 16, L" %d", month.m_nYear);
  const CString caption = QueryMonthName(month.m_nMonth) + year;
  CRect rc = month.m_rcCaption;
  ::DrawTextW(hDC, caption.GetString(), caption.GetLength(), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  dc.SelectObject(&pm->GetFont(CSolPaintManager::FONT_GLYPH));
  const bool rtl = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  // The previous arrow belongs to the first month and the next arrow to the last month of the top
  // row; with one column both are in the same month. The glyphs swap in a right-to-left window.
  if (month.m_nRow == 0 && month.m_nColumn == 0) {
    rc = month.m_rcPrevArrow;
    ::DrawTextW(hDC, rtl ? L"4" : L"3", 1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  if (month.m_nRow == 0 && month.m_nColumn == m_dimCurrent.columns - 1) {
    rc = month.m_rcNextArrow;
    ::DrawTextW(hDC, rtl ? L"3" : L"4", 1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  // Day letters in the locale's order, right-aligned in their cells.
  dc.SelectObject(QueryDayNameFont());
  const int firstDay = QueryFirstDayOfWeek();
  for (int i = 0; i < 7; ++i) {
    // Turns the locale's numbering into that of QueryDayLetter: with Sunday first, firstDay is 6,
    // so i = 0 gives 7 for Sunday and i = 1 gives 1 for Monday.
    const CString letter = QueryDayLetter((i + firstDay) % 7 + 1, TRUE);
    CRect cell(month.m_rcDayNames.left + i * m_metrics.cellWidth, month.m_rcDayNames.top - 1,
               month.m_rcDayNames.left + (i + 1) * m_metrics.cellWidth - 2,
               month.m_rcDayNames.top + m_metrics.cellHeight - 1);
    ::DrawTextW(hDC, letter.GetString(), letter.GetLength(), &cell, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
  }
  dc.FillSolidRect(month.m_rcDayNames.left, month.m_rcDayNames.bottom - 2, month.m_rcDayNames.Width(), 1,
                   ::GetSysColor(COLOR_BTNSHADOW));
  dc.SelectObject(QueryDateFont());
  const OptDay today = SolDayOf(QueryToday());
  for (int k = 0; k < 42; ++k) {
    const auto& cell = month.m_cells[k];
    const OptDay day = SolDayOf(cell.dt);
    if (!day) continue;
    const bool own = month.m_grid.ownMonth(k);
    if (!own && !(m_dwDatePickerStyle & kDpNeighbourDays)) continue;
    const bool selected = IsSelectedDate(cell.dt) != FALSE;
    // The fill comes before the number, which would otherwise be covered. A neighbouring month's
    // day is drawn in grey unless it is selected.
    if (selected) dc.FillSolidRect(&cell.rcCell, pm->GetColor(1001, this));
    ::SetTextColor(hDC, (!own && !selected) ? ::GetSysColor(COLOR_BTNSHADOW) : pm->GetColor(18, this));
    wchar_t number[8];
    std::swprintf(number, 8, L"%d", ymdOf(*day).day);
    CRect text = cell.rcCell;
    // The same 2 pixels are left free beside the day letters, so letters and numbers line up at
    // the right.
    text.right -= 2;
    ::DrawTextW(hDC, number, -1, &text, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    // Drawn after the fill, so the frame stays visible when today is also selected.
    if ((m_dwDatePickerStyle & kDpFrameToday) && today && *today == *day) {
      HBRUSH hBrush = ::CreateSolidBrush(::GetNearestColor(hDC, RGB(128, 0, 0)));
      ::FrameRect(hDC, &cell.rcCell, hBrush);
      ::DeleteObject(hBrush);
    }
  }
  dc.SelectObject(pOld);
}
