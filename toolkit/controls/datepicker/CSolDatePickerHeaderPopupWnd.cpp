/*
 * Shows a short run of consecutive months, marks the one under the pointer and scrolls by timer
 * while the pointer is above or below. The picker's RunMonthList creates the popup, gives it the
 * capture and pumps messages itself, calling TrackPointer on mouse moves and reading the marked
 * month after a release. The state is a centre month plus a marked month, where zero means none;
 * the rows are worked out from the centre at each paint. The object is deleted together with its
 * window, so the loop watches the window handle.
 */
#include "toolkit/controls/datepicker/CSolDatePickerHeaderPopupWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "toolkit/controls/datepicker/CSolDatePickerWnd.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::controls;

namespace {

// The centre stays where the whole list of seven months is inside the valid years.
YearMonth ClampCentre(YearMonth ym) {
  // With seven items, three months lie on each side of the centre. The lowest centre is therefore
  // April of kFirstYear and the highest September of kLastYear; February of kFirstYear comes back
  // as April.
  const YearMonth lowest = shiftMonths({kFirstYear, 1}, kMonthListItems / 2);
  const YearMonth highest = shiftMonths({kLastYear, 12}, -(kMonthListItems / 2));
  const int index = ym.year * 12 + ym.month - 1;
  if (index < lowest.year * 12 + lowest.month - 1) return lowest;
  if (index > highest.year * 12 + highest.month - 1) return highest;
  return ym;
}

}  // namespace

// The size is fixed here, before a window exists, from the widest and tallest month name followed
// by a four-digit sample year. pPicker is kept and asked for font and names at each paint, so it
// must still exist then.
CSolDatePickerHeaderPopupWnd::CSolDatePickerHeaderPopupWnd(CSolDatePickerWnd* pPicker, BOOL bShadow)
    : m_nCentreMonth(1),
      m_nCentreYear(2000),
      m_nSelectedMonth(0),
      m_nSelectedYear(0),
      m_nItemCount(kMonthListItems),
      m_pPicker(pPicker),
      m_nFlags(bShadow ? 0x04 : 0),
      m_nUpInterval(0),
      m_nDownInterval(0) {
  HDC hScreen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(hScreen);
  int w = 0, h = 0;
  for (int m = 1; m <= 12; ++m) {
    const CRect rc =
        CSolPaintManager::MeasureText(dc, pPicker->QueryMonthNameFont(),
                                      pPicker->QueryMonthName(m) + L" 0000", DT_CALCRECT | DT_SINGLELINE);
    w = std::max<int>(w, rc.Width());
    h = std::max<int>(h, rc.Height());
  }
  // The screen DC is only borrowed: without Detach the CDC destructor would delete it.
  dc.Detach();
  ::ReleaseDC(nullptr, hScreen);
  m_size = monthListSize(w, h, bShadow != FALSE);
}

// Month and year are checked apart: a value out of range leaves that part as it was, and the
// resulting pair is then clamped.
void CSolDatePickerHeaderPopupWnd::SetMonthYear(int nMonth, int nYear) {
  if (nMonth >= 1 && nMonth <= 12) m_nCentreMonth = nMonth;
  if (nYear >= kFirstYear && nYear <= kLastYear) m_nCentreYear = nYear;
  const YearMonth c = ClampCentre({m_nCentreYear, m_nCentreMonth});
  m_nCentreYear = c.year;
  m_nCentreMonth = c.month;
}

// The shadow takes 3 pixels at the right and at the bottom, so a list 100 wide with shadow is 97
// without it. When the 0x04 flag is clear both sizes are equal.
CSize CSolDatePickerHeaderPopupWnd::GetListSize(BOOL bWithoutShadow) const {
  const int less = (bWithoutShadow && (m_nFlags & 0x04)) ? 3 : 0;
  return CSize(m_size.width - less, m_size.height - less);
}

BOOL CSolDatePickerHeaderPopupWnd::GetSelectedMonthYear(int& nMonth, int& nYear) const {
  if (!m_nSelectedMonth || !m_nSelectedYear) return FALSE;
  nMonth = m_nSelectedMonth;
  nYear = m_nSelectedYear;
  return TRUE;
}

int CSolDatePickerHeaderPopupWnd::ItemFromPoint(CPoint point) const {
  return monthListItemFromPoint(m_size, point.x, point.y);
}

// Half of the items precede the centre: with seven items and May 2024 in the centre, the list
// starts at February 2024.
YearMonth CSolDatePickerHeaderPopupWnd::FirstItem() const {
  return shiftMonths({m_nCentreYear, m_nCentreMonth}, -(m_nItemCount / 2));
}

BOOL CSolDatePickerHeaderPopupWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.cx = m_size.width;
  cs.cy = m_size.height;
  return TRUE;
}

// The window owns the object, which must therefore come from new and must not be touched once the
// window is destroyed.
void CSolDatePickerHeaderPopupWnd::PostNcDestroy() {
  CWnd::PostNcDestroy();
  delete this;
}

void CSolDatePickerHeaderPopupWnd::StopScroll(int nTimer) {
  const BYTE bit = nTimer == kScrollUpTimer ? 0x01 : 0x02;
  if (!(m_nFlags & bit)) return;
  KillTimer(UINT_PTR(nTimer));
  m_nFlags &= BYTE(~bit);
  (nTimer == kScrollUpTimer ? m_nUpInterval : m_nDownInterval) = 0;
}

void CSolDatePickerHeaderPopupWnd::StartScroll(int nTimer, int nInterval) {
  const BYTE bit = nTimer == kScrollUpTimer ? 0x01 : 0x02;
  int& current = nTimer == kScrollUpTimer ? m_nUpInterval : m_nDownInterval;
  // One direction at a time; the running one keeps its rhythm while the distance band holds.
  StopScroll(nTimer == kScrollUpTimer ? kScrollDownTimer : kScrollUpTimer);
  // Setting a timer that already runs restarts its wait, so without this return a steady stream of
  // mouse moves could hold off the next tick.
  if ((m_nFlags & bit) && current == nInterval) return;
  SetTimer(UINT_PTR(nTimer), UINT(nInterval), nullptr);
  m_nFlags |= bit;
  current = nInterval;
}

void CSolDatePickerHeaderPopupWnd::TrackPointer() {
  if (!GetSafeHwnd()) return;
  CPoint point;
  if (!::GetCursorPos(&point)) return;
  ScreenToClient(&point);
  const int h = GetListSize(TRUE).cy;
  if (point.y > 0 && point.y < h) {
    StopScroll(kScrollUpTimer);
    StopScroll(kScrollDownTimer);
  }
  // The old mark is dropped first, so a pointer outside the rows leaves nothing marked and a
  // release there changes no date.
  m_nSelectedMonth = m_nSelectedYear = 0;
  const int item = ItemFromPoint(point);
  if (item >= 0) {
    const YearMonth ym = shiftMonths(FirstItem(), item);
    m_nSelectedMonth = ym.month;
    m_nSelectedYear = ym.year;
  } else if (point.y < 0) {
    StartScroll(kScrollUpTimer, monthListScrollInterval(-point.y));
  } else if (point.y >= h) {
    StartScroll(kScrollDownTimer, monthListScrollInterval(point.y - h));
  }
  Invalidate(FALSE);
}

void CSolDatePickerHeaderPopupWnd::Paint() {
  SolPaintBuffered(this, [this](CDC& dc, const CRect& client) {
    CSolPaintManager* pm = g_PaintManager.Get();
    dc.FillSolidRect(&client, pm->GetColor(5, this));
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    CFont* pOld = dc.SelectObject(m_pPicker->QueryMonthNameFont());
    YearMonth ym = FirstItem();
    for (int i = 0; i < m_nItemCount; ++i) {
      wchar_t year[16];
      std::swprintf(year, 16, L" %d", ym.year);
      const CString text = m_pPicker->QueryMonthName(ym.month) + year;
      CRect item(0, i * m_size.itemHeight, m_size.itemWidth, (i + 1) * m_size.itemHeight);
      const bool selected = ym.month == m_nSelectedMonth && ym.year == m_nSelectedYear;
      if (selected) dc.FillSolidRect(&item, RGB(0, 0, 0));
      ::SetTextColor(dc.GetSafeHdc(), selected ? RGB(255, 255, 255) : pm->GetColor(18, this));
      item.OffsetRect(0, -1);
      ::DrawTextW(dc.GetSafeHdc(), text.GetString(), text.GetLength(), &item,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      ym = shiftMonths(ym, 1);
    }
    dc.SelectObject(pOld);
  });
}

void CSolDatePickerHeaderPopupWnd::PaintFrame() {
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  if (window == client) return;
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  HDC hDC = ::GetWindowDC(GetSafeHwnd());
  ::ExcludeClipRect(hDC, client.left, client.top, client.right, client.bottom);
  // The client area is clipped out above, so filling this rectangle, one pixel larger on each
  // side, leaves just a thin black frame.
  CRect border = client;
  border.InflateRect(1, 1);
  if (m_nFlags & 0x04) {
    // A plain dark band stands for the popup shadow.
    HBRUSH hShadow = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    // Both bands are 3 pixels thick and start 3 pixels along their side, which leaves the top
    // right and bottom left corners unpainted.
    RECT right{border.right, border.top + 3, border.right + 3, border.bottom + 3};
    RECT bottom{border.left + 3, border.bottom, border.right + 3, border.bottom + 3};
    ::FillRect(hDC, &right, hShadow);
    ::FillRect(hDC, &bottom, hShadow);
    ::DeleteObject(hShadow);
  }
  ::FillRect(hDC, &border, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(GetSafeHwnd(), hDC);
}

LRESULT CSolDatePickerHeaderPopupWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return (GetStyle() & WS_TABSTOP) ? MA_ACTIVATE : MA_NOACTIVATE;
    case WM_NCCALCSIZE: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      // Has to agree with PaintFrame and GetListSize: 1 pixel of border, plus 3 of shadow at the
      // right and bottom. The rectangle to change comes first in lParam in both forms of this
      // message, so one cast serves both.
      const int inset = (m_nFlags & 0x04) ? 4 : 1;
      rc->left += 1;
      rc->top += 1;
      rc->right -= inset;
      rc->bottom -= inset;
      return 0;
    }
    case WM_NCPAINT:
      PaintFrame();
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_TIMER:
      if (wParam == kScrollUpTimer || wParam == kScrollDownTimer) {
        // At either end the clamp gives back the same centre, so the list stands still while the
        // timer runs on.
        const YearMonth c =
            ClampCentre(shiftMonths({m_nCentreYear, m_nCentreMonth}, wParam == kScrollUpTimer ? -1 : 1));
        m_nCentreYear = c.year;
        m_nCentreMonth = c.month;
        Invalidate(FALSE);
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the picker's loop ----

BOOL CSolDatePickerWnd::RunMonthList(int nMonthIndex) {
  if (nMonthIndex < 0 || size_t(nMonthIndex) >= m_months.size()) return TRUE;
  const HWND hSelf = GetSafeHwnd();
  auto* pList = new CSolDatePickerHeaderPopupWnd(this, (m_dwDatePickerStyle & kDpListShadow) != 0);
  LPCWSTR lpszClass = AfxRegisterWndClass(CS_SAVEBITS);
  if (!pList->CreateEx(WS_EX_TOPMOST | WS_EX_WINDOWEDGE, lpszClass, L"", WS_POPUP, 0, 0, 100, 100, hSelf,
                       nullptr)) {
    delete pList;
    return TRUE;
  }
  const HWND hList = pList->GetSafeHwnd();
  const MONTH_INFO& month = *m_months[size_t(nMonthIndex)];
  // Taken before the loop, because messages dispatched there can rebuild m_months and leave the
  // reference dangling. Row 1, column 2 in a layout of three columns gives 5.
  const int nIndex = month.m_nRow * m_dimCurrent.columns + month.m_nColumn;
  pList->SetMonthYear(month.m_nMonth, month.m_nYear);
  CRect header = month.m_rcHeader;
  ClientToScreen(&header);
  const CSize inner = pList->GetListSize(TRUE), full = pList->GetListSize(FALSE);
  const int x = header.left + (header.Width() - inner.cx) / 2,
            y = header.top + (header.Height() - inner.cy) / 2;
  ::SetWindowPos(hList, HWND_TOPMOST, x, y, full.cx, full.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::SetCapture(hList);

  bool released = false, quit = false;
  while (::IsWindow(hList)) {
    MSG msg;
    // Peeking leaves the message in the queue, so one that ends the loop is not dispatched by it.
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      switch (msg.message) {
        case WM_MOUSEMOVE:
          pList->TrackPointer();
          break;
        case WM_LBUTTONUP:
          // No other case sets released, so leaving the loop in another way keeps the dates as
          // they are.
          released = quit = true;
          break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_CONTEXTMENU:
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_ACTIVATEAPP:
        case WM_CANCELMODE:
          quit = true;
          break;
        case WM_CAPTURECHANGED:
          if (reinterpret_cast<HWND>(msg.lParam) != hList) quit = true;
          break;
        default:
          if ((msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK) ||
              (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
            quit = true;
          break;
      }
      if (quit || ::GetCapture() != hList || ::GetKeyState(VK_LBUTTON) >= 0 ||
          ::GetKeyState(VK_MBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0)
        break;
      // GetMessage has taken WM_QUIT out of the queue, so it is posted again for the outer message
      // loop.
      if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        ::PostQuitMessage(int(msg.wParam));
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    } else if (!::WaitMessage()) {
      break;
    }
  }
  // A dispatched message may have destroyed the picker, and its members with it; this branch works
  // with the saved handles alone.
  if (!::IsWindow(hSelf)) {
    if (::IsWindow(hList)) ::DestroyWindow(hList);
    return TRUE;
  }
  if (::IsWindow(hList)) {
    if (::GetCapture() == hList) ::ReleaseCapture();
    int nMonth = 0, nYear = 0;
    if (released) {
      pList->TrackPointer();
      if (pList->GetSelectedMonthYear(nMonth, nYear)) {
        const YearMonth first =
            firstMonthForChoice({nYear, nMonth}, nIndex, m_dimCurrent.columns * m_dimCurrent.rows);
        m_dtCurrent = SolDateOf(dayNumberOf(first.year, first.month, 1));
        UpdateMonths(TRUE);
      }
    }
    ::DestroyWindow(hList);
  }
  return TRUE;
}
