/*
 * Paints a status bar in the toolkit's look while the native control keeps the texts, icons and
 * rectangles of the panes. OnPaint asks the control for each pane and draws it into a memory DC
 * with the paint manager's colours, font and borders. Messages on which the control would draw by
 * itself run with m_bInDefaultProc set, which mutes nested painting, and are followed by a repaint
 * of the whole bar. Windows hosted in panes are listed in m_arrPaneCtrls and follow their pane
 * when the bar or a pane width changes. Draw flags and tips are looked up by command ID, style
 * overrides by pane index.
 */
#include "toolkit/bars/CSolStatusControlBar.h"

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/StatusBarRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolStatusControlBar, CStatusBar)

BEGIN_MESSAGE_MAP(CSolStatusControlBar, CStatusBar)
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_CREATE()
ON_WM_CONTEXTMENU()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace {

// The geometry rules work on plain IntRect values, so rectangles are converted on the way in and
// back on the way out.
kv::toolkit::IntRect ToInt(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect ToRect(const kv::toolkit::IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

// The background starts as COLORREF(-1), so the first SyncColors after creation sees a difference
// and hands the control its real colour. Constructing a bar also registers this class as the
// toolkit's status bar class.
CSolStatusControlBar::CSolStatusControlBar()
    : m_bInDefaultProc(0),
      m_nStatusFlags(kToolkitLook | kHideDisabledText),
      m_nDefaultDrawTextFlags(DT_SINGLELINE | DT_VCENTER),
      m_clrBackground(COLORREF(-1)),
      m_clrText(::GetSysColor(COLOR_BTNTEXT)),
      m_clrDisabledText(::GetSysColor(COLOR_BTNSHADOW)) {
  CSolToolkitClasses::Get().pStatusControlBar = RUNTIME_CLASS(CSolStatusControlBar);
}

CSolStatusControlBar::~CSolStatusControlBar() {
  // The list owns its records, but a hosted window is destroyed here only if it was added with
  // bAutoDestroy; the others are just hidden and stay with their creator. The IsWindow test is
  // needed because a hosted window may already be gone by now.
  for (_STATUSBAR_PANE_CTRL_* p : m_arrPaneCtrls) {
    if (p->m_hWnd && ::IsWindow(p->m_hWnd)) {
      ::ShowWindow(p->m_hWnd, SW_HIDE);
      if (p->m_bAutoDestroy) ::DestroyWindow(p->m_hWnd);
    }
    delete p;
  }
  m_arrPaneCtrls.clear();
}

// Rereads the three colours from the paint manager. Both paint handlers call it each time, so the
// control gets SB_SETBKCOLOR only when the background really changed.
void CSolStatusControlBar::SyncColors() {
  const COLORREF bk = g_PaintManager->GetColor(1000);
  if (bk != m_clrBackground) {
    m_clrBackground = bk;
    if (m_hWnd) CStatusBar::DefWindowProc(SB_SETBKCOLOR, 0, LPARAM(bk));
  }
  m_clrText = g_PaintManager->GetColor(COLOR_BTNTEXT);
  m_clrDisabledText = g_PaintManager->GetColor(COLOR_BTNSHADOW);
}

UINT CSolStatusControlBar::GetPaneID(int nPane) const { return m_hWnd ? GetItemID(nPane) : 0; }

UINT CSolStatusControlBar::GetPaneDrawTextFlags(int nPane) const {
  // Without a window GetPaneID gives 0, and data may be stored under ID 0; the m_hWnd test in the
  // return keeps such an entry from being taken for this pane's.
  const auto it = m_mapPaneData.find(GetPaneID(nPane));
  return m_hWnd && it != m_mapPaneData.end() ? it->second.m_nDrawTextFlags : m_nDefaultDrawTextFlags;
}

CString CSolStatusControlBar::GetPaneTipText(int nPane) const {
  const auto it = m_mapPaneData.find(GetPaneID(nPane));
  return m_hWnd && it != m_mapPaneData.end() ? it->second.m_strTipText : CString();
}

// The override is stored by pane index, unlike the draw flags and tip, which go by command ID and
// so follow a pane that changes its position.
void CSolStatusControlBar::SetPaneStyle(int nPane, DWORD dwStyle) {
  if (nPane < 0 || nPane >= GetCount()) return;
  m_paneStyles[nPane] = dwStyle;
  if (m_hWnd) Invalidate(FALSE);
}

// Takes the content width and stores it with the edges and 8 pixels of padding: with a 2-pixel
// edge, 100 is stored as 112. GetPaneRect subtracts the same amount, so the two formulas must
// change together. Pane 0 is refused. Hosted controls are moved after UpdatePanes, since they read
// the new pane rectangles.
void CSolStatusControlBar::SetPaneWidth(int nPane, int cx) {
  if (nPane <= 0 || nPane >= GetCount() || cx < 0) return;
  m_widths[size_t(nPane)] = cx + 2 * ::GetSystemMetrics(SM_CXEDGE) + 8;
  UpdatePanes();
  RepositionPaneCtrls();
  if (m_hWnd) Invalidate(FALSE);
}

// With no override, pane 0 stretches and has no border, and the other panes get the normal style.
DWORD CSolStatusControlBar::GetPaneStyle(int nPane) const {
  const auto it = m_paneStyles.find(nPane);
  if (it != m_paneStyles.end()) return it->second;
  return nPane == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : SBPS_NORMAL;
}

// Creates or overwrites the entry for the ID; no pane with that ID has to exist yet. A null tip is
// stored as an empty string, which OnToolHitTest treats as no tip of its own.
void CSolStatusControlBar::SetPaneData(UINT nID, UINT nDrawTextFlags, LPCWSTR lpszTip) {
  _ED_& e = m_mapPaneData[nID];
  e.m_nDrawTextFlags = nDrawTextFlags;
  e.m_strTipText = lpszTip ? lpszTip : L"";
}

// Fails, leaving the window untouched, when the handle is dead or no pane has this ID, so the pane
// must be set up first. On success the list holds the record until the bar is destroyed, and
// bAutoDestroy decides whether the window goes with it.
bool CSolStatusControlBar::AddPaneControl(HWND hWnd, UINT nID, bool bAutoDestroy) {
  if (!hWnd || !::IsWindow(hWnd) || CommandToIndex(nID) < 0) return false;
  auto* p = new _STATUSBAR_PANE_CTRL_;
  p->m_hWnd = hWnd;
  p->m_nID = nID;
  p->m_bAutoDestroy = bAutoDestroy;
  m_arrPaneCtrls.push_back(p);
  RepositionPaneCtrls();
  return true;
}

// Gives the control's rectangle for a pane, or an empty one without a window or for an index out
// of range. The last pane is recomputed, because its right side depends on stretching, the size
// grip and the client width.
CRect CSolStatusControlBar::GetPaneRect(int nPane) const {
  CRect rc;
  if (!m_hWnd || nPane < 0 || nPane >= GetCount()) return rc;
  const_cast<CSolStatusControlBar*>(this)->CStatusBar::DefWindowProc(SB_GETRECT, WPARAM(nPane), LPARAM(&rc));
  if (nPane == GetCount() - 1) {
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetPaneStyle(nPane);
    // Undoes the padding added by SetPaneWidth: a stored 112 with a 2-pixel edge gives back 100.
    // For a bar with a single pane the control's own width is used instead.
    const int width = m_widths.empty() ? 0 : m_widths[size_t(nPane)] - 2 * ::GetSystemMetrics(SM_CXEDGE) - 8;
    rc = ToRect(kv::toolkit::StatusLastPaneRect(
        ToInt(rc), ToInt(client), (style & SBPS_STRETCH) ? kv::toolkit::statusbar::kPaneStretch : 0,
        (GetStyle() & SBARS_SIZEGRIP) != 0, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CXEDGE),
        nPane == 0 ? rc.Width() : width));
  }
  return rc;
}

bool CSolStatusControlBar::IsParentSizable() const {
  CWnd* pParent = GetParent();
  if (!pParent || !pParent->m_hWnd) return false;
  return !::IsZoomed(pParent->m_hWnd) && (::GetWindowLongW(pParent->m_hWnd, GWL_STYLE) & WS_BORDER);
}

CRect CSolStatusControlBar::GetGripRect() const {
  if (!m_hWnd) return CRect();
  CRect client;
  GetClientRect(&client);
  CWnd* pParent = GetParent();
  const bool maximized = pParent && ::IsZoomed(pParent->m_hWnd);
  const bool border = pParent && (::GetWindowLongW(pParent->m_hWnd, GWL_STYLE) & WS_BORDER);
  return ToRect(
      kv::toolkit::StatusGripRect(ToInt(client), maximized, border, ::GetSystemMetrics(SM_CXVSCROLL)));
}

// Moves each hosted window over its pane. Records whose window is dead or whose ID no longer has a
// pane are skipped but stay in the list, so they take part again if the pane returns.
void CSolStatusControlBar::RepositionPaneCtrls() {
  if (!m_hWnd || m_arrPaneCtrls.empty()) return;
  HDWP hDwp = ::BeginDeferWindowPos(int(m_arrPaneCtrls.size()));
  for (_STATUSBAR_PANE_CTRL_* p : m_arrPaneCtrls) {
    if (!p->m_hWnd || !::IsWindow(p->m_hWnd)) continue;
    const int index = CommandToIndex(p->m_nID);
    if (index < 0) continue;
    const CRect pane = GetPaneRect(index);
    const DWORD style = GetPaneStyle(index);
    const CRect rc = ToRect(kv::toolkit::StatusPaneControlRect(
        ToInt(pane), m_nStatusFlags, (style & SBPS_NOBORDERS) ? kv::toolkit::statusbar::kPaneNoBorders : 0,
        ::GetSystemMetrics(SM_CXEDGE)));
    // DeferWindowPos may return a different handle, so its result replaces hDwp each time. Without
    // a handle the windows are moved directly.
    if (hDwp)
      hDwp = ::DeferWindowPos(hDwp, p->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), 0x374);
    else
      ::SetWindowPos(p->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), 0x374);
  }
  if (hDwp) ::EndDeferWindowPos(hDwp);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, 0x385);
}

LRESULT CSolStatusControlBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // While the control handles one of the messages below, nested paint and erase requests are
  // swallowed, so its own drawing does not flash up before the toolkit's.
  if (m_bInDefaultProc && message == WM_PAINT) return 0;
  if (m_bInDefaultProc && message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT || message == WM_ERASEBKGND || message == SB_SETTEXTW || message == SB_SETTEXTA ||
      message == SB_SETICON) {
    if (message == WM_PAINT) ++m_nOwnPaints;
    // The flag must be cleared before UpdateWindow further down: that call sends WM_PAINT straight
    // away, and OnPaint returns at once while the flag is set. The window is tested again because
    // handling the message may have ended it.
    m_bInDefaultProc = 1;
    const LRESULT r = CStatusBar::DefWindowProc(message, wParam, lParam);
    m_bInDefaultProc = 0;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
      // The control's own drawing is replaced by the toolkit's at once.
      if (message == WM_PAINT) ::ValidateRect(m_hWnd, nullptr);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      ::UpdateWindow(m_hWnd);
    }
    return r;
  }
  return CStatusBar::DefWindowProc(message, wParam, lParam);
}

LRESULT CSolStatusControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class goes first, so that on WM_SIZE the control has laid out its panes before the
  // hosted windows are placed on them.
  const LRESULT r = CStatusBar::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE && m_hWnd && ::IsWindow(m_hWnd)) RepositionPaneCtrls();
  if (message == WM_DISPLAYCHANGE) {
    g_PaintManager.OnDisplayChange(this, int(wParam), CSize(LOWORD(lParam), HIWORD(lParam)));
    g_CmdManager.OnDisplayChange(this, int(wParam), LOWORD(lParam), HIWORD(lParam));
  } else if (message == WM_THEMECHANGED) {
    g_PaintManager.OnThemeChanged(this, wParam, lParam);
    g_CmdManager.OnThemeChanged(this, wParam, lParam);
  }
  return r;
}

int CSolStatusControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CStatusBar::OnCreate(lpcs) == -1) return -1;
  // Tooltips must be enabled for the framework to call OnToolHitTest, and WS_CLIPCHILDREN keeps
  // the bar from painting over its hosted windows. SyncColors needs the window to exist, as it
  // sends the control its background.
  EnableToolTips(TRUE);
  ModifyStyle(0, WS_CLIPCHILDREN);
  SetWindowPos(nullptr, 0, 0, 0, 0, 0x51B);
  SyncColors();
  return 0;
}

void CSolStatusControlBar::OnSysColorChange() {
  CStatusBar::OnSysColorChange();
  // The managers are told before SyncColors, which would otherwise read the colours from before
  // the change.
  g_PaintManager.OnSysColorChange(this);
  g_CmdManager.OnSysColorChange(this);
  SyncColors();
}

void CSolStatusControlBar::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  CStatusBar::OnSettingChange(uFlags, lpszSection);
  g_PaintManager.OnSettingChange(this, uFlags, LPARAM(lpszSection));
  g_CmdManager.OnSettingChange(this, uFlags, LPARAM(lpszSection));
  SyncColors();
}

// With the toolkit look off, the control paints its panes into this DC, passed in wParam. The call
// names the base class to get past this class's DefWindowProc, which would start another repaint
// from inside the current one.
void CSolStatusControlBar::PaintBackground(CDC* pDC, const RECT& rc) {
  pDC->FillSolidRect(&rc, m_clrBackground);
  if (!(m_nStatusFlags & kToolkitLook)) CStatusBar::DefWindowProc(WM_PAINT, WPARAM(pDC->GetSafeHdc()), 0);
}

// Draws icon and text only in the toolkit look, since otherwise the control has already drawn them
// in PaintBackground; the border is decided in both cases.
void CSolStatusControlBar::PaintPane(CDC* pDC, int nPane, const RECT& rc, DWORD dwPaneStyle, HICON hIcon,
                                     LPCWSTR pszText, UINT nDrawTextFlags) {
  CRect text = rc;
  if (m_nStatusFlags & kToolkitLook) {
    if (hIcon) {
      CSolCmdIcon icon(hIcon, FALSE);
      const CSize s = icon.GetSize();
      ::DrawIconEx(pDC->GetSafeHdc(), rc.left + 1, rc.top + (rc.bottom - rc.top - s.cy) / 2, hIcon, s.cx,
                   s.cy, 0, nullptr, DI_NORMAL);
      icon.Empty();
      // Text starts after the icon: in a pane at 100 a 16-pixel icon is drawn at 101 and moves the
      // text to 117, then the 2-pixel inset below makes it 119.
      text.left += s.cx + 1;
    }
    const unsigned flags =
        (m_nStatusFlags & kHideDisabledText) ? kv::toolkit::statusbar::kHideDisabledText : 0;
    const unsigned style = (dwPaneStyle & SBPS_DISABLED) ? kv::toolkit::statusbar::kPaneDisabled : 0;
    if (kv::toolkit::StatusPaneDrawsText(flags, style, !pszText || !*pszText)) {
      text.DeflateRect(2, 0);
      if (!text.IsRectEmpty()) {
        const COLORREF own = GetPaneTextColor(nPane);
        // A colour set for the pane wins even when the pane is disabled. Next comes the disabled
        // colour, and last the DC's current colour, which OnPaint has set to m_clrText.
        const COLORREF clr = own != COLORREF(-1)             ? own
                             : (dwPaneStyle & SBPS_DISABLED) ? m_clrDisabledText
                                                             : pDC->GetTextColor();
        const COLORREF old = pDC->SetTextColor(clr);
        pDC->DrawText(pszText, -1, &text, nDrawTextFlags);
        pDC->SetTextColor(old);
      }
    }
  }
  const unsigned barFlags = m_nStatusFlags;
  if (kv::toolkit::StatusPaneHasBorder(
          barFlags, nPane, (dwPaneStyle & SBPS_NOBORDERS) ? kv::toolkit::statusbar::kPaneNoBorders : 0)) {
    CSolPaintManager::PaintBarBorderData data(this, 2, 0, CRect(rc));
    g_PaintManager->PaintControlBarBorders(*pDC, data);
  }
}

// Draws a shadow line and a highlight line side by side in the middle of the gap. Between panes
// ending at 100 and starting at 102 they land on 100 and 101. Panes that touch or overlap get a
// gap of 2 pixels, so both lines still show.
void CSolStatusControlBar::PaintPaneSeparator(CDC* pDC, int, const RECT& rcPrev, const RECT& rcPane) {
  CRect gap(rcPrev.right, rcPane.top + 1, rcPane.left, rcPane.bottom - 1);
  if (gap.Width() <= 0) gap.right = gap.left + 2;
  const int x = gap.left + gap.Width() / 2 - 1;
  pDC->FillSolidRect(x, gap.top, 1, gap.Height(), g_PaintManager->GetColor(COLOR_3DSHADOW));
  pDC->FillSolidRect(x + 1, gap.top, 1, gap.Height(), g_PaintManager->GetColor(COLOR_3DHILIGHT));
}

// With the toolkit look off, the fill covers the grip the control drew in PaintBackground, and it
// happens even if no grip is then painted.
void CSolStatusControlBar::PaintGrip(CDC* pDC, const RECT& rc) {
  if (!(m_nStatusFlags & kToolkitLook)) pDC->FillSolidRect(&rc, m_clrBackground);
  if (!IsGripEnabled()) return;
  CRect r(rc);
  r.OffsetRect(-1, -1);
  g_PaintManager->PaintSizeGrip(*pDC, r, this, 0);
}

void CSolStatusControlBar::OnPaint() {
  // Returning without validating is fine here: the outer DefWindowProc call repaints the bar once
  // the control is done.
  if (m_bInDefaultProc) return;
  SyncColors();
  CRect client;
  GetClientRect(&client);
  CPaintDC paint(this);
  CSolPaintManager::ExcludeChildAreas(paint.GetSafeHdc(), m_hWnd);
  // Declared after the paint DC and so destroyed before it, while the DC it was made for still
  // exists.
  CSolMemoryDC dc(&paint, &client, 3);
  PaintBackground(&dc, CRect(0, 0, client.Width(), client.Height()));
  const CRect grip = GetGripRect();
  // The grip corner is clipped out while the panes are drawn, so a pane reaching under it leaves
  // no text or border there. The clip is lifted again before PaintGrip.
  if (!grip.IsRectEmpty()) dc.ExcludeClipRect(&grip);
  CFont* pOldFont = nullptr;
  int oldMode = 0;
  COLORREF oldColor = 0;
  const bool toolkit = (m_nStatusFlags & kToolkitLook) != 0;
  if (toolkit) {
    pOldFont = dc.SelectObject(&g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL));
    oldMode = dc.SetBkMode(TRANSPARENT);
    oldColor = dc.SetTextColor(m_clrText);
  }
  CRect prev;
  for (int i = 0; i < GetCount(); ++i) {
    const CRect rc = GetPaneRect(i);
    const DWORD style = GetPaneStyle(i);
    const HICON hIcon = (m_nStatusFlags & kNoPaneIcons)
                            ? nullptr
                            : HICON(CStatusBar::DefWindowProc(SB_GETICON, WPARAM(i), 0));
    const CString text = GetPaneText(i);
    PaintPaneBackground(&dc, i, rc);
    PaintPane(&dc, i, rc, style, hIcon, text.IsEmpty() ? nullptr : text.GetString(), GetPaneDrawTextFlags(i));
    // Skipped for the first pane, where prev is still empty and there is nothing to separate.
    if (toolkit && (m_nStatusFlags & kPaneSeparators) && i > 0) PaintPaneSeparator(&dc, i, prev, rc);
    prev = rc;
  }
  if (toolkit) {
    if (pOldFont) dc.SelectObject(pOldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
  }
  if (!grip.IsRectEmpty()) {
    dc.SelectClipRgn(nullptr);
    PaintGrip(&dc, grip);
  }
}

void CSolStatusControlBar::OnNcPaint() {
  SyncColors();
  CWindowDC dc(this);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // A window DC has its origin at the window's corner, so both rectangles are shifted from screen
  // coordinates. The client goes first because the next line sets window.left and window.top to 0.
  // With the window at (200,700) and the client at (200,702), the client becomes (0,2) and is left
  // out of the painting.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  dc.ExcludeClipRect(&client);
  CSolPaintManager::PaintBarBorderData data(this, 1, m_dwStyle, window);
  g_PaintManager->PaintControlBarBorders(dc, data);
}

LRESULT CSolStatusControlBar::OnNcHitTest(CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  CRect rcClient;
  GetClientRect(&rcClient);
  CWnd* pParent = GetParent();
  const bool maximized = pParent && ::IsZoomed(pParent->m_hWnd);
  const bool border = pParent && (::GetWindowLongW(pParent->m_hWnd, GWL_STYLE) & WS_BORDER);
  // A non-zero code means the point is on the grip and is returned as it is; zero leaves the
  // answer to the base class. The rule is told about right-to-left layout, since the client
  // coordinates are mirrored there.
  const int hit =
      kv::toolkit::StatusGripHitTest(ToInt(rcClient), maximized, border, ::GetSystemMetrics(SM_CXVSCROLL),
                                     (GetExStyle() & WS_EX_LAYOUTRTL) != 0, {client.x, client.y});
  if (hit) return hit;
  return CStatusBar::OnNcHitTest(point);
}

void CSolStatusControlBar::OnContextMenu(CWnd*, CPoint point) {
  CFrameWnd* pFrame = GetParentFrame();
  // A bar inside a floating frame uses the frame that owns the floating one, because the menu is
  // built from that frame's bars.
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  if (!pFrame) {
    Default();
    return;
  }
  if (IsFrameInHelpMode(pFrame)) return;
  CWnd* pOwner = GetOwner();
  if (!pOwner) pOwner = GetParent();
  auto* pPopup = new CSolPopupMenuWnd;
  bool tracked = false;
  // The steps depend on each other and stop at the first failure. A menu that ends up empty is not
  // shown.
  if (pOwner && pPopup->CreatePopupMenu(pOwner->m_hWnd) &&
      CSolControlBar::BuildBarsPopupMenu(pFrame, pPopup, 3, this, WM_CONTEXTMENU, nullptr) &&
      pPopup->GetItemCount() > 0) {
    pOwner->SetFocus();
    tracked = pPopup->TrackPopupMenu(0x800, point.x, point.y) != FALSE;
  }
  // The popup is deleted here only if tracking did not start; after a successful TrackPopupMenu
  // this handler must not touch it again.
  if (!tracked) delete pPopup;
}

// Takes client coordinates and returns -1 outside the panes. A point covered by some other window
// also gives -1, while one over a hosted control still counts as its pane. The rectangles come
// straight from the control, without GetPaneRect's change to the last pane.
int CSolStatusControlBar::HitTestPane(POINT pt) const {
  if (!m_hWnd || !::IsWindow(m_hWnd) || GetCount() == 0) return -1;
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  const HWND hUnder = ::WindowFromPoint(screen);
  if (hUnder != m_hWnd && !::IsChild(m_hWnd, hUnder)) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    CRect rc;
    const_cast<CSolStatusControlBar*>(this)->CStatusBar::DefWindowProc(SB_GETRECT, WPARAM(i), LPARAM(&rc));
    if (rc.PtInRect(pt)) return i;
  }
  return -1;
}

INT_PTR CSolStatusControlBar::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // No tip appears while a menu is open, where it could cover the menu.
  if (CSolToolControlBar::g_bButtonMenuOpen || CSolPopupMenuWnd::IsMenuTracking() || !m_hWnd) return -1;
  const int pane = HitTestPane(point);
  if (pane < 0) return -1;
  const UINT id = GetPaneID(pane);
  if (pTI) {
    CRect rc;
    const_cast<CSolStatusControlBar*>(this)->CStatusBar::DefWindowProc(SB_GETRECT, WPARAM(pane), LPARAM(&rc));
    pTI->rect = rc;
    pTI->uId = id;
    pTI->hwnd = m_hWnd;
    const CString tip = GetPaneTipText(pane);
    pTI->lpszText = LPSTR_TEXTCALLBACKW;
    if (!tip.IsEmpty()) {
      const size_t n = size_t(tip.GetLength()) + 1;
      // The framework releases the tip text with free, so it gets a malloc copy of its own and not
      // the CString's buffer. A tip of 5 characters needs n = 6 to hold the terminator. If the
      // pane has no tip or the allocation fails, the text callback set above stays in place.
      if (auto* copy = static_cast<LPWSTR>(std::malloc(n * sizeof(wchar_t)))) {
        std::wmemcpy(copy, tip.GetString(), n);
        pTI->lpszText = copy;
      }
    }
  }
  return INT_PTR(id);
}
