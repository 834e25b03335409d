// The date picker window in process under Wine: creation and subclassing, the buttons, the
// held arrow, drag selection, keys and the locale's first day of the week.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"

using namespace kv::controls;

namespace {

// Drives a real date picker window with mouse and key messages and judges it by the days it
// reports and the months it shows. A Picker puts the control in a host window, whose procedure
// stores selection notices, WM_CANCELMODE and WM_NEXTDLGCTL in globals that the tests read back.
// Sent messages are handled before SendMessageW returns, so most results can be checked at once;
// timers and posted messages need a PeekMessageW loop first. The globals outlive a test: Picker's
// constructor clears g_notes and g_cancelModes, while g_nextControls has to be cleared by the test
// that reads it.
struct Note {
  OptDay begin, end;
  BYTE flags;
};
std::vector<Note> g_notes;
int g_cancelModes = 0;
std::vector<WPARAM> g_nextControls;

// The record is reached through wParam and reduced at once to two days and the flags, so a test
// never reads the record itself later. The two window messages are noted and still go on to
// DefWindowProcW.
LRESULT CALLBACK DateHostProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == CSolDatePickerWnd::g_nMsgSelectionNotification) {
    const auto* rec = reinterpret_cast<const CSolDatePickerWnd::SelectionNotification*>(wParam);
    g_notes.push_back({SolDayOf(rec->dtBegin), SolDayOf(rec->dtEnd), rec->nFlags});
    return 0;
  }
  if (nMsg == WM_CANCELMODE) ++g_cancelModes;
  if (nMsg == WM_NEXTDLGCTL) g_nextControls.push_back(wParam);
  return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

HWND MakeHost() {
  // The static flag lets the class be registered on the first call alone; later pickers reuse it.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &DateHostProc;
    wc.lpszClassName = L"KvDatePickerHost";
    ::RegisterClassW(&wc);
    registered = true;
  }
  return ::CreateWindowExW(0, L"KvDatePickerHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                           nullptr, nullptr, nullptr);
}

struct Picker {
  explicit Picker(int columns = 1, int rows = 1, DWORD style = kDpDefaultStyle) {
    hHost = MakeHost();
    CWnd* pHost = CWnd::FromHandle(hHost);
    // The size is worked out before the window exists, so the client area fits exactly the months
    // asked for and every cell can be hit.
    const CSize size = picker.CalcSizeForDimension(CSize(columns, rows));
    created = picker.Create(pHost, CRect(0, 0, size.cx, size.cy), 100, columns, rows, columns, rows,
                            WS_CHILD | WS_VISIBLE, style) != FALSE;
    // A fixed month keeps the cell positions independent of the day of the run. The globals are
    // cleared after it, so that whatever setup reports is not counted by the test.
    picker.SetCurrentDate(2026, 3, 1, FALSE);
    g_notes.clear();
    g_cancelModes = 0;
  }
  ~Picker() {
    // The picker's window goes first, through its own object; destroying the host first would take
    // the child window with it. The check covers a failed creation.
    if (picker.GetSafeHwnd()) picker.DestroyWindow();
    ::DestroyWindow(hHost);
  }
  void Send(UINT msg, CPoint p, WPARAM flags = 0) {
    ::SendMessageW(picker.GetSafeHwnd(), msg, flags, MAKELPARAM(p.x, p.y));
  }
  // Finds the client point of a day by walking the 42 cells, six weeks of seven days. The ownMonth
  // test matters where neighbouring months spill over: 31 March can also stand in April's grid,
  // and that cell is not accepted for April. A day that is not found gives a point outside the
  // client area, so a click there hits no cell.
  CPoint CellOf(int monthIndex, int year, int month, int day) const {
    const auto& m = *picker.GetMonths()[size_t(monthIndex)];
    const DayNumber d = dayNumberOf(year, month, day);
    for (int k = 0; k < 42; ++k)
      if (m.m_grid.dayAt(k) == OptDay(d) && m.m_grid.ownMonth(k)) return m.m_cells[k].rcCell.CenterPoint();
    return CPoint(-100, -100);
  }
  HWND hHost = nullptr;
  CSolDatePickerWnd picker;
  bool created = false;
};

YearMonth FirstShown(const CSolDatePickerWnd& p) {
  const auto& m = *p.GetMonths().front();
  return {m.m_nYear, m.m_nMonth};
}

TEST(DatePickerWnd, CreatesItsClassAndMonths) {
  Picker p(2, 1);
  ASSERT_TRUE(p.created);
  wchar_t cls[64] = {};
  ::GetClassNameW(p.picker.GetSafeHwnd(), cls, 64);
  EXPECT_EQ(std::wstring(cls), L"Solvane-DatePickerWnd");
  ASSERT_EQ(p.picker.GetMonths().size(), 2u);
  EXPECT_EQ(FirstShown(p.picker), (YearMonth{2026, 3}));
  // Following-month days only after the second month.
  auto following = [&](size_t i) {
    const auto& m = *p.picker.GetMonths()[i];
    int n = 0;
    // Cells 35 to 41 are the sixth week. A blank cell has no day and adds 0, so n counts the days
    // shown there from another month. April 2026 starts on a Wednesday and has 30 days: in weeks
    // from Sunday it fills cells 3 to 32, which leaves the last row to May.
    for (int k = 35; k < 42; ++k) n += m.m_grid.dayAt(k) && !m.m_grid.ownMonth(k);
    return n;
  };
  EXPECT_EQ(following(0), 0);
  EXPECT_GT(following(1), 0);
}

TEST(DatePickerWnd, TodayButtonSelectsOnlyWhenReleasedOverIt) {
  Picker p;
  ASSERT_TRUE(p.created);
  const CPoint today = p.picker.GetTodayButtonRect().CenterPoint();
  p.Send(WM_LBUTTONDOWN, today, MK_LBUTTON);
  // The release at (2, 2) is off the button, so the press is dropped: no notice and no selection.
  p.Send(WM_LBUTTONUP, CPoint(2, 2));
  EXPECT_TRUE(g_notes.empty());
  COleDateTime b, e;
  p.picker.GetSelection(b, e);
  EXPECT_FALSE(SolDayOf(b).has_value());
  p.Send(WM_LBUTTONDOWN, today, MK_LBUTTON);
  p.Send(WM_LBUTTONUP, today);
  const OptDay now = SolDayOf(COleDateTime::GetCurrentTime());
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back().begin, now);
  EXPECT_EQ(g_notes.back().end, now);
  EXPECT_EQ(g_notes.back().flags, CSolDatePickerWnd::SNF_FINAL | CSolDatePickerWnd::SNF_CLOSE);
  EXPECT_EQ(g_cancelModes, 1);  // final and close: the parent hears WM_CANCELMODE
}

// Holding the next arrow scrolls once at the press, then on every tick of the timer.
TEST(DatePickerWnd, HeldArrowRepeatsEvery150Milliseconds) {
  Picker p;
  ASSERT_TRUE(p.created);
  const auto& first = *p.picker.GetMonths().front();
  // The point is taken before the press, because the press itself already scrolls the months.
  const CPoint next(first.m_rcNextArrow.right - 3, first.m_rcNextArrow.CenterPoint().y);
  const auto t0 = std::chrono::steady_clock::now();
  p.Send(WM_LBUTTONDOWN, next, MK_LBUTTON);
  EXPECT_EQ(FirstShown(p.picker), (YearMonth{2026, 4}));
  std::vector<double> changes;
  // The step made by the press is taken as the starting state, so changes holds the timer's steps
  // alone, expected near 300, 450, 600 and 750 ms.
  YearMonth seen = FirstShown(p.picker);
  // WM_TIMER is delivered only while the queue is read, so the loop keeps pumping. The short sleep
  // bounds the error of the measured times well below the 40 ms tolerance.
  while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(800)) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    if (!(FirstShown(p.picker) == seen)) {
      seen = FirstShown(p.picker);
      changes.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    ::Sleep(2);
  }
  p.Send(WM_LBUTTONUP, next);
  // The wait of 400 ms is longer than two timer periods; a timer that survived the release would
  // have a message ready for the next pump and move the month.
  const YearMonth stopped = FirstShown(p.picker);
  ::Sleep(400);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(FirstShown(p.picker), stopped);  // nothing after the release
  // Stops the test before changes[0] is read from an empty vector.
  ASSERT_GE(changes.size(), 2u);
  EXPECT_NEAR(changes[0], 300, 40);  // 150 ms, then the timer's first 150 ms
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 150, 40) << i;
}

TEST(DatePickerWnd, DragSelectsARangeBackwards) {
  Picker p(1, 1, kDpDefaultStyle | kDpRangeSelection);
  ASSERT_TRUE(p.created);
  p.Send(WM_LBUTTONDOWN, p.CellOf(0, 2026, 3, 10), MK_LBUTTON);
  p.Send(WM_MOUSEMOVE, p.CellOf(0, 2026, 3, 6), MK_LBUTTON);
  // The pressed day stays the anchor and the pointer's day becomes the other end, so the notice
  // keeps the drag's order: begin is the 10th and end the 3rd. IsSelectedDate has to accept a pair
  // whose begin is later than its end.
  p.Send(WM_MOUSEMOVE, p.CellOf(0, 2026, 3, 3), MK_LBUTTON);
  p.Send(WM_LBUTTONUP, p.CellOf(0, 2026, 3, 3));
  for (int d = 3; d <= 10; ++d) EXPECT_TRUE(p.picker.IsSelectedDate(SolDateOf(dayNumberOf(2026, 3, d)))) << d;
  EXPECT_FALSE(p.picker.IsSelectedDate(SolDateOf(dayNumberOf(2026, 3, 11))));
  EXPECT_FALSE(p.picker.IsSelectedDate(SolDateOf(dayNumberOf(2026, 3, 2))));
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back().begin, OptDay(dayNumberOf(2026, 3, 10)));
  EXPECT_EQ(g_notes.back().end, OptDay(dayNumberOf(2026, 3, 3)));
  EXPECT_EQ(g_notes.back().flags, CSolDatePickerWnd::SNF_FINAL | CSolDatePickerWnd::SNF_CLOSE);
  // Without the range style the selection shrinks to its begin, here the 10th, and not to the
  // earliest day.
  p.picker.ModifyDatePickerStyle(kDpRangeSelection, 0);
  EXPECT_TRUE(p.picker.IsSelectedDate(SolDateOf(dayNumberOf(2026, 3, 10))));
  EXPECT_FALSE(p.picker.IsSelectedDate(SolDateOf(dayNumberOf(2026, 3, 9))));
}

TEST(DatePickerWnd, ArrowKeysAndShiftExtend) {
  Picker p(1, 1, kDpDefaultStyle | kDpRangeSelection);
  ASSERT_TRUE(p.created);
  const COleDateTime d10 = SolDateOf(dayNumberOf(2026, 3, 10));
  p.picker.SetSelection(d10, d10, FALSE, FALSE);
  g_notes.clear();
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(g_notes.size(), 2u);  // the selection change, then the key's final notice
  // Down moves by a week: 10 + 7 = 17.
  EXPECT_EQ(g_notes.back().begin, OptDay(dayNumberOf(2026, 3, 17)));
  EXPECT_EQ(g_notes.back().flags, CSolDatePickerWnd::SNF_FINAL | CSolDatePickerWnd::SNF_CLOSE);
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit marks a key as held in the thread's keyboard state. It is put back after the key,
  // or later keys in this thread would also extend the selection.
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_LEFT, 0);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  COleDateTime b, e;
  p.picker.GetSelection(b, e);
  EXPECT_EQ(SolDayOf(b), OptDay(dayNumberOf(2026, 3, 17)));
  // With Shift the begin stays at the 17th and the end alone moves, one day back to the 16th.
  EXPECT_EQ(SolDayOf(e), OptDay(dayNumberOf(2026, 3, 16)));
  // With nothing selected an arrow starts from today.
  p.picker.SetSelection(SolNullDate(), SolNullDate(), FALSE, FALSE);
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  p.picker.GetSelection(b, e);
  EXPECT_EQ(SolDayOf(b), OptDay(*SolDayOf(COleDateTime::GetCurrentTime()) + 1));
  // Escape outside a popup changes nothing.
  g_notes.clear();
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(g_notes.empty());
}

TEST(DatePickerWnd, ScrollingStopsAtTheLastValidMonth) {
  Picker p(3, 1);
  ASSERT_TRUE(p.created);
  p.picker.SetCurrentDate(9999, 10, 1, FALSE);
  EXPECT_EQ(FirstShown(p.picker), (YearMonth{9999, 10}));
  // With three columns the next arrow belongs to the rightmost month, index 2. October to December
  // 9999 are shown, so another step would need January 10000, and the view must stay.
  const auto& first = *p.picker.GetMonths()[2];
  const CPoint next(first.m_rcNextArrow.right - 3, first.m_rcNextArrow.CenterPoint().y);
  p.Send(WM_LBUTTONDOWN, next, MK_LBUTTON);
  p.Send(WM_LBUTTONUP, next);
  EXPECT_EQ(FirstShown(p.picker), (YearMonth{9999, 10}));
  p.picker.SetCurrentDate(SolNullDate(), FALSE);  // ignored: the picker keeps a valid date
  EXPECT_TRUE(SolDayOf(p.picker.GetCurrentDate()).has_value());
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(DatePickerWnd, DialogTemplateNamingTheClassGetsAPicker) {
  // Has to precede the dialog: a template that names an unregistered class makes the creation
  // fail.
  CSolDatePickerWnd picker;  // registers the class
  HWND hDlg = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(31901), nullptr,
                                   &PlainDialogProc, 0);
  ASSERT_NE(hDlg, nullptr);
  ASSERT_TRUE(picker.SubclassDlgItem(100, CWnd::FromHandle(hDlg)));
  // Create never ran for this object, so subclassing alone must have built the months and measured
  // them.
  EXPECT_FALSE(picker.GetMonths().empty());
  EXPECT_GT(picker.GetMetrics().monthWidth, 0);
  const COleDateTime d = SolDateOf(dayNumberOf(2026, 5, 5));
  picker.SetCurrentDate(d, FALSE);
  picker.SetSelection(d, d, FALSE, FALSE);
  EXPECT_TRUE(picker.IsSelectedDate(d));
  // Detaches the object before the dialog destroys the control's window.
  picker.UnsubclassWindow();
  ::DestroyWindow(hDlg);
}

// Enter hands the selection to the caller's pair and closes a hosting popup (the parent
// hears WM_CANCELMODE); Tab moves to the next dialog control only with WS_TABSTOP.
TEST(DatePickerWnd, EnterFillsThePairAndTabMovesOn) {
  Picker p;
  ASSERT_TRUE(p.created);
  COleDateTime pair[2] = {SolNullDate(), SolNullDate()};
  p.picker.m_pExternalSelection = pair;
  const COleDateTime d = SolDateOf(dayNumberOf(2026, 3, 12));
  p.picker.SetSelection(d, d, FALSE, FALSE);
  g_notes.clear();
  g_cancelModes = 0;
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(SolDayOf(pair[0]), SolDayOf(d));
  EXPECT_EQ(SolDayOf(pair[1]), SolDayOf(d));
  EXPECT_GE(g_cancelModes, 1);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_TRUE(g_notes.back().flags & CSolDatePickerWnd::SNF_FINAL);  // outside a popup Enter is final
  // The pair is declared after p and so dies before it; the pointer is dropped while the picker
  // still lives.
  p.picker.m_pExternalSelection = nullptr;
  g_nextControls.clear();
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(g_nextControls.empty());  // no WS_TABSTOP: Tab does nothing
  p.picker.ModifyStyle(0, WS_TABSTOP);
  ::SendMessageW(p.picker.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0);
  // A wParam of 0 asks the dialog for the next control; comparing the whole vector also proves
  // that it was asked once.
  EXPECT_EQ(g_nextControls, (std::vector<WPARAM>{0}));
  // The dialog manager then leaves Tab, Enter and the arrows to the picker, which is why it moves
  // the focus itself.
  EXPECT_EQ(::SendMessageW(p.picker.GetSafeHwnd(), WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTALLKEYS));
}

// Run with LANG set by ctest: the day letters follow the locale's first day of the week.
TEST(DatePickerWnd, FirstDayOfWeekFollowsTheLocale) {
  const char* expect = std::getenv("KAVIRO_EXPECT_FIRST_DAY");
  if (!expect) GTEST_SKIP() << "run by the locale tests";
  CSolDatePickerWnd picker;
  EXPECT_EQ(picker.QueryFirstDayOfWeek(), std::atoi(expect));
  const MonthGrid g = buildMonthGrid(2026, 3, picker.QueryFirstDayOfWeek(), kDpDefaultStyle, true, true);
  // Two numberings meet here: the locale's value 6 stands for Sunday, which weekdayOf counts as 1.
  // An expected 6 therefore gives 1, and an expected 0 gives 2, Monday.
  EXPECT_EQ(weekdayOf(g.first), std::atoi(expect) == 6 ? 1 : 2);  // Sunday or Monday
}

}  // namespace
