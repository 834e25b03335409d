/*
 * Mouse input flows from the control to the active picker and back. The handlers pass points to
 * the picker, which changes its own m_clr. CheckColorChange then compares that with
 * m_colors.clrCurrent, and on a difference updates the record, tells the parent and repaints.
 * SetColor runs the other way, from the record into the picker. ApplyLayout sizes the active
 * picker when the window is attached and on each resize. The parent may destroy the window while
 * it is being told, so code after a notification tests a saved handle first.
 */
#include "toolkit/controls/color/CSolColorCtrl.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/color/CSolColorCtrlKinds.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

#include <algorithm>

UINT CSolColorCtrl::g_nMsgColorChanged = ::RegisterWindowMessageW(L"CSolColorCtrl::g_nMsgColorChanged");

// ---- the kinds' base ----

void CSolColorCtrl::any_picker_data_t::Resize(CDC&, CPalette*, int cx, int cy, bool) {
  // A client area of 0 x 0 becomes 1 x 1, so the stored sizes stay positive.
  m_nWidth = std::max(1, cx);
  m_nHeight = std::max(1, cy);
}

void CSolColorCtrl::any_picker_data_t::SetOldColor(COLORREF clr) { m_clrOld = clr; }

// Keeps m_clr and the three HSL values in step, which SetHSL does not.
void CSolColorCtrl::any_picker_data_t::SetColor(COLORREF clr) {
  m_clr = clr;
  CSolPaintManager::RGBtoHSL(clr, &m_hue, &m_saturation, &m_luminance);
}

// m_clr stays as it was, so a caller that needs both forms to agree must set the colour too.
// Luminance comes before saturation here, unlike in RGBtoHSL.
void CSolColorCtrl::any_picker_data_t::SetHSL(double hue, double luminance, double saturation) {
  m_hue = hue;
  m_luminance = luminance;
  m_saturation = saturation;
}

// ---- the control ----

BEGIN_MESSAGE_MAP(CSolColorCtrl, CWnd)
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CANCELMODE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_KEYUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CSolColorCtrl::CSolColorCtrl(int nMode) : m_nMode(nMode), m_bTracking(FALSE) {
  m_pickers[0] = std::make_unique<cell_based_data_t>();
  m_pickers[1] = std::make_unique<hsl_panel_data_t>();
  m_pickers[2] = std::make_unique<hsl_basic_hue_data_t>();
  m_pickers[3] = std::make_unique<hsl_roller_data_t>();
  m_pickers[4] = std::make_unique<rgb_cube_data_t>();
  m_pickers[5] = std::make_unique<rgb_mixer_data_t>();
  m_pickers[6] = std::make_unique<grayscale_mixer_data_t>();
  m_pickers[7] = std::make_unique<cmy_cube_data_t>();
  m_pickers[8] = std::make_unique<cmy_mixer_data_t>();
  // Axes 0 to 5 fill slots 9 to 14, which leaves 15 for the comparison kind.
  for (int axis = 0; axis < 6; ++axis) m_pickers[9 + axis] = std::make_unique<xyz_plain_data_t>(axis);
  m_pickers[15] = std::make_unique<diff_data_t>();
  for (auto& picker : m_pickers) picker->SetColor(0xFFFFFF);
}

CSolColorCtrl::~CSolColorCtrl() = default;

void CSolColorCtrl::GetModeName(CString& strName, int nMode) {
  strName.Empty();
  // The comparison mode, 15, has no name, so it gives an empty string just as a negative mode
  // does.
  if (nMode < 0 || nMode >= kNamedModeCount) return;
  if (!g_ResourceManager->LoadString(strName, kv::controls::kColorModeNameFirstId + nMode))
    strName = kv::controls::colorModeEnglishName(nMode);
}

CSolColorCtrl::any_picker_data_t* CSolColorCtrl::GetPicker(int nMode) const {
  // A mode out of range falls back to picker 0, so callers can use the result without a null test.
  return nMode >= 0 && nMode < kModeCount ? m_pickers[nMode].get() : m_pickers[0].get();
}

void CSolColorCtrl::NotifyColorChanged() {
  CWnd* pParent = GetParent();
  // The send is synchronous: the parent's handler finishes before this returns, and lParam points
  // into this object rather than to a copy.
  if (pParent)
    ::SendMessageW(pParent->GetSafeHwnd(), g_nMsgColorChanged, WPARAM(GetSafeHwnd()),
                   reinterpret_cast<LPARAM>(&m_colors));
}

void CSolColorCtrl::SetColor(COLORREF clr, BOOL bNotify) {
  const HWND hWnd = GetSafeHwnd();
  if (clr != m_colors.clrCurrent) {
    m_colors.clrCurrent = clr;
    if (bNotify) {
      NotifyColorChanged();
      if (hWnd && !::IsWindow(hWnd)) return;  // the parent closed us meanwhile
    }
  }
  // This runs even when the colour is unchanged, because the picker may hold a different one from
  // the record.
  GetActivePicker()->SetColor(m_colors.clrCurrent);
  if (hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CSolColorCtrl::ResetPickers() {
  for (auto& picker : m_pickers) picker->Reset();
}

void CSolColorCtrl::ApplyLayout(BOOL bKeepCells) {
  // Resetting covers all the pickers, while the layout below is made for the active one alone.
  if (!bKeepCells) ResetPickers();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  any_picker_data_t* pPicker = GetActivePicker();
  // Resize comes before the colours because pickers place their marks from the new layout.
  pPicker->Resize(dc, &g_PaintManager->GetPalette(), client.Width(), client.Height(), bKeepCells != FALSE);
  pPicker->SetColor(m_colors.clrCurrent);
  pPicker->SetOldColor(m_colors.clrInitial);
}

void CSolColorCtrl::SetTracking(BOOL bTracking) {
  // Any non-zero value becomes 1, so the comparison with the stored byte works: 2 would otherwise
  // look like a change from 1.
  bTracking = bTracking ? TRUE : FALSE;
  if (m_bTracking == bTracking) return;
  m_bTracking = BYTE(bTracking);
  if (!GetSafeHwnd()) return;
  if (bTracking)
    SetCapture();
  else if (::GetCapture() == GetSafeHwnd())
    ::ReleaseCapture();
}

BOOL CSolColorCtrl::CheckColorChange() {
  any_picker_data_t* pPicker = GetActivePicker();
  if (pPicker->m_clr == m_colors.clrCurrent) return TRUE;
  const HWND hWnd = GetSafeHwnd();
  // The old colour is saved before the parent is told: going from red to blue, it sees clrPrevious
  // red and clrCurrent blue.
  m_colors.clrPrevious = m_colors.clrCurrent;
  m_colors.clrCurrent = pPicker->m_clr;
  NotifyColorChanged();
  // The handle is a local copy, so this test touches no member of an object that may be gone.
  if (!::IsWindow(hWnd)) return FALSE;
  Invalidate(FALSE);
  UpdateWindow();
  return TRUE;
}

void CSolColorCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  ApplyLayout(FALSE);
}

void CSolColorCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Any key ends a drag; the colour picked so far stays.
  SetTracking(FALSE);
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSolColorCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  const HWND hWnd = GetSafeHwnd();
  SetTracking(TRUE);
  any_picker_data_t* pPicker = GetActivePicker();
  // If the picker and the record disagree, the record wins before the press is interpreted.
  if (pPicker->m_clr != m_colors.clrCurrent) {
    pPicker->SetColor(m_colors.clrCurrent);
    Invalidate(FALSE);
    UpdateWindow();
  }
  pPicker->OnButtonDown(nFlags, point.x, point.y);
  // The flags are 0, so the HSL kinds, which test for the left button, ignore this call, while the
  // cubes act on it.
  if (m_bTracking) pPicker->OnDrag(0, point.x, point.y);
  if (!CheckColorChange() || !::IsWindow(hWnd)) return;
}

void CSolColorCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  SetTracking(FALSE);
  GetActivePicker()->OnButtonUp(nFlags, point.x, point.y);
}

void CSolColorCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bTracking) return;
  GetActivePicker()->OnDrag(nFlags, point.x, point.y);
  CheckColorChange();
}

void CSolColorCtrl::OnCancelMode() {
  CWnd::OnCancelMode();
  SetTracking(FALSE);
}

// OnPaint fills the whole client area through a buffer, so a separate erase would only flicker.
BOOL CSolColorCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CSolColorCtrl::OnPaint() {
  // This must come before the early return: its BeginPaint validates the window, without which
  // WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || !IsWindowVisible()) return;
  CPalette* pPalette = nullptr;
  HPALETTE hOldPaint = nullptr;
  if (::GetDeviceCaps(paint.GetSafeHdc(), RASTERCAPS) & RC_PALETTE) {
    pPalette = &g_PaintManager->GetPalette();
    if (pPalette->GetSafeHandle()) {
      hOldPaint = ::SelectPalette(paint.GetSafeHdc(), *pPalette, FALSE);
      ::RealizePalette(paint.GetSafeHdc());
    } else {
      pPalette = nullptr;
    }
  }
  {
    // The inner scope destroys the buffer DC before the old palette is selected back.
    CSolMemoryDC dc(&paint, &client, CSolMemoryDC::MDCF_BUFFER);
    dc.FillSolidRect(&client, g_PaintManager->GetColor(1000, this));
    GetActivePicker()->Paint(dc, pPalette);
  }
  if (hOldPaint) ::SelectPalette(paint.GetSafeHdc(), hOldPaint, FALSE);
}

LRESULT CSolColorCtrl::OnQueryNewPalette(WPARAM, LPARAM) {
  Invalidate(FALSE);
  return Default();
}

LRESULT CSolColorCtrl::OnPaletteChanged(WPARAM, LPARAM) {
  Invalidate(FALSE);
  return Default();
}

void CSolColorCtrl::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  SetTracking(FALSE);
}

void CSolColorCtrl::OnCaptureChanged(CWnd* pWnd) { CWnd::OnCaptureChanged(pWnd); }

void CSolColorCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  ApplyLayout(TRUE);
  Invalidate(FALSE);
  UpdateWindow();
}

// A static placeholder answers transparent to hit tests; the picker takes its own clicks.
LRESULT CSolColorCtrl::OnNcHitTest(CPoint) { return HTCLIENT; }
