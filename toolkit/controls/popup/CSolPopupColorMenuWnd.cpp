/*
 * Lays out a palette of colour cells with up to two buttons, follows the mouse and keys over it
 * and posts the outcome to a notify window. The rules functions give positions relative to the
 * palette's own corner, and ContentOrigin shifts them into client coordinates for painting and
 * takes them back for hit tests. Mouse and key handlers put what is pointed at into m_nHotIndex,
 * and NotifyColor reads that index to decide what to post, so the index must be set before it is
 * called. The button rectangles and the preselected cell are fixed when the window is created,
 * whereas cells are worked out afresh on each request.
 */
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"

#include <algorithm>

#include "toolkit/controls/popup/CSolSoundPlayer.h"
#include "toolkit/controls/rules/PopupMenuLayout.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/NamedColors.h"

using namespace kv::toolkit;

IMPLEMENT_DYNCREATE(CSolPopupColorMenuWnd, CSolPopupMenuWnd)

UINT CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged =
    ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChanged");
// Goes with a write of the same colour to m_pOutColor, if that is set; the preview message above
// leaves m_pOutColor alone.
UINT CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally =
    ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally");
// Carries no colour: wParam is 0 and lParam holds the cookie.
UINT CSolPopupColorMenuWnd::g_nMsgNotifyCustColor =
    ::RegisterWindowMessageW(L"CSolPopupColorMenuWnd::g_nMsgNotifyCustColor");

namespace {

// Measures a button label in the menu font on a screen DC. Ampersands are dropped first because
// they mark the access key and take no width of their own when drawn.
CSize ButtonTextSize(const CString& text) {
  CString plain;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] != L'&') plain += text[i];
  HDC hdc = ::GetDC(nullptr);
  HGDIOBJ old = nullptr;
  if (CSolPaintManager* pm = g_PaintManager.Get())
    old = ::SelectObject(hdc, pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
  // DT_CALCRECT only fills rc and draws nothing. An empty label is measured as one space, so its
  // height is still that of a text line.
  RECT rc = {0, 0, 0, 0};
  ::DrawTextW(hdc, plain.IsEmpty() ? L" " : static_cast<LPCWSTR>(plain), -1, &rc,
              DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
  // The old font goes back before the DC is released, so the paint manager's font is not left
  // selected in it.
  if (old) ::SelectObject(hdc, old);
  ::ReleaseDC(nullptr, hdc);
  return CSize(rc.right - rc.left, rc.bottom - rc.top);
}

}  // namespace

// Each label falls back to fixed English text by itself, when there is no resource manager or its
// string can't be loaded.
CSolPopupColorMenuWnd::CSolPopupColorMenuWnd() {
  CSolResourceManager* rm = g_ResourceManager.Get();
  if (!rm || !rm->LoadString(m_strDefaultText, 30011)) m_strDefaultText = L"Default Color";
  if (!rm || !rm->LoadString(m_strCustomText, 30010)) m_strCustomText = L"Custom Color ...";
  m_rcDefault.SetRectEmpty();
  m_rcCustom.SetRectEmpty();
}

// Gathers what the rules functions need from the current flags, texts and left area. Nothing is
// cached, so a changed text counts at the next call, but m_rcDefault and m_rcCustom keep the
// values they got in CreateMenuWindow.
ColorPopupLayout CSolPopupColorMenuWnd::Layout() const {
  ColorPopupLayout l;
  l.showDefault = (m_nButtonFlags & 0x01) != 0;
  l.showCustom = (m_nButtonFlags & 0x02) != 0;
  const CSize def = ButtonTextSize(m_strDefaultText), cust = ButtonTextSize(m_strCustomText);
  // Buttons are at least 22 pixels high: a text height of 16 gives 22, one of 30 gives 30.
  l.defaultHeight = std::max<int>(def.cy, 22);
  l.customHeight = std::max<int>(cust.cy, 22);
  l.defaultTextWidth = def.cx;
  l.customTextWidth = cust.cx;
  l.leftArea = m_nLeftAreaWidth;
  return l;
}

CSize CSolPopupColorMenuWnd::MeasureMenu() {
  const IntSize size = ColorPopupSize(Layout(), Metrics());
  return CSize(size.cx, size.cy);
}

// The palette starts right of the left area: with a content left of 3 and a left area of 20,
// palette x 0 is client x 23.
CPoint CSolPopupColorMenuWnd::ContentOrigin() const {
  return CPoint(m_rcContent.left + m_nLeftAreaWidth, m_rcContent.top);
}

CRect CSolPopupColorMenuWnd::GetCellRect(int nIndex) const {
  const IntRect r = ColorCellRect(nIndex, Layout(), Metrics());
  CRect rc(r.left, r.top, r.right, r.bottom);
  if (!rc.IsRectEmpty()) rc.OffsetRect(ContentOrigin());
  return rc;
}

// The width passed here must be the one CreateMenuWindow uses for the button rectangles, or the
// buttons would react elsewhere than they are painted.
int CSolPopupColorMenuWnd::HitTestColor(CPoint pt) const {
  const CPoint o = ContentOrigin();
  return ColorHitTest(pt.x - o.x, pt.y - o.y, Layout(), Metrics(), m_rcContent.Width() + Metrics().shadow);
}

int CSolPopupColorMenuWnd::FindColorIndex(COLORREF clr) { return kv::toolkit::FindColorIndex(uint32_t(clr)); }

// The base creates the window first, then the button rectangles are derived from m_rcContent. A
// hidden button keeps an empty rectangle, which PaintContent takes as the sign to skip it. Set
// m_clrInitial, the flags and the texts before this call.
BOOL CSolPopupColorMenuWnd::CreateMenuWindow(HWND hWndParent) {
  if (!CSolPopupMenuWnd::CreateMenuWindow(hWndParent)) return FALSE;
  const ColorPopupLayout l = Layout();
  const MenuMetrics m = Metrics();
  const int width = m_rcContent.Width() + m.shadow;
  const IntRect d = ColorDefaultButtonRect(l, m, width), c = ColorCustomButtonRect(l, m, width);
  m_rcDefault = CRect(d.left, d.top, d.right, d.bottom);
  m_rcCustom = CRect(c.left, c.top, c.right, c.bottom);
  if (!m_rcDefault.IsRectEmpty()) m_rcDefault.OffsetRect(ContentOrigin());
  if (!m_rcCustom.IsRectEmpty()) m_rcCustom.OffsetRect(ContentOrigin());
  m_nSelectedIndex = FindColorIndex(m_clrInitial);
  return TRUE;
}

BOOL CSolPopupColorMenuWnd::CanOpenAsSubMenu() const { return !IsHelpMode() && !IsNoTrackingMode(); }

// Posts what m_nHotIndex stands for. Only a final choice writes m_pOutColor, and the custom button
// posts nothing on a preview. With no hot element nothing is sent.
void CSolPopupColorMenuWnd::NotifyColor(BOOL bFinal) {
  // Bit 0x01 is set for the length of the call, so a nested call returns without posting.
  if (m_nNotifying & 0x01) return;
  m_nNotifying |= 0x01;
  HWND hTarget = m_hWndNotify ? m_hWndNotify : m_hWndOwner;
  if (m_nHotIndex == kColorHotCustom) {
    if (bFinal) {
      // This marker can't be mistaken for an RGB colour, whose top byte is zero.
      if (m_pOutColor) *m_pOutColor = COLORREF(-2);
      ::PostMessageW(hTarget, g_nMsgNotifyCustColor, 0, m_lNotifyCookie);
    }
  } else if (m_nHotIndex == kColorHotDefault || (m_nHotIndex >= 0 && m_nHotIndex < kColorCells)) {
    const COLORREF clr =
        m_nHotIndex == kColorHotDefault ? m_clrDefault : COLORREF(kNamedColors[m_nHotIndex].color);
    // Stored before the message is posted, so the receiver finds the colour in place.
    if (bFinal && m_pOutColor) *m_pOutColor = clr;
    ::PostMessageW(hTarget, bFinal ? g_nMsgNotifyColorChangedFinally : g_nMsgNotifyColorChanged, WPARAM(clr),
                   m_lNotifyCookie);
  }
  m_nNotifying &= ~0x01;
}

// An unchanged index returns at once, so moving the mouse within one cell posts a single preview.
// The index is stored before NotifyColor, which reads it.
void CSolPopupColorMenuWnd::SetHot(int nHot, BOOL bNotify) {
  if (nHot == m_nHotIndex) return;
  m_nHotIndex = nHot;
  if (IsWindowAlive()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (bNotify && nHot != kColorHotCustom && nHot != kColorHotNone) NotifyColor(FALSE);
}

// Handles moves over this window itself and offers others to the parent menu in the parent's
// coordinates. When the parent's current item no longer leads to this popup, this level closes.
BOOL CSolPopupColorMenuWnd::OnMouseMove(UINT message, CPoint point, BOOL& bPass) {
  bPass = FALSE;
  CSolMenuTrackingState& ts = CSolMenuTrackingState::Get();
  if (ts.m_pAnimatingMenu || !IsWindowAlive()) return TRUE;
  if (IsPointInWindow(point)) {
    SetHot(HitTestColor(point), TRUE);
    return TRUE;
  }
  if (m_pParent && m_pParent->IsWindowAlive()) {
    CPoint ptParent = point;
    ::ClientToScreen(m_hWnd, &ptParent);
    ::ScreenToClient(m_pParent->m_hWnd, &ptParent);
    BOOL bParentPass = FALSE;
    if (m_pParent->IsPointInWindow(ptParent) && m_pParent->OnMouseMove(message, ptParent, bParentPass) &&
        !bParentPass) {
      // Checked again because the parent's handling of the move may already have closed this
      // window.
      if (IsWindowAlive() && m_pParent->GetCurIndex() >= 0 &&
          m_pParent->ItemGetPopup(m_pParent->GetCurIndex()) != this)
        CloseLevel(FALSE);
      return TRUE;
    }
  }
  return FALSE;
}

// Acts on the release of the left button only; other messages and points outside are left to the
// caller. A release inside the window ends the menu even when it hits no colour.
BOOL CSolPopupColorMenuWnd::OnMouseClick(UINT message, CPoint point, BOOL& bPass) {
  bPass = FALSE;
  if (CSolMenuTrackingState::Get().m_pAnimatingMenu || !IsWindowAlive()) return TRUE;
  if (message != WM_LBUTTONUP && message != WM_NCLBUTTONUP) return FALSE;
  if (!IsPointInWindow(point)) return FALSE;
  const int hit = HitTestColor(point);
  if (hit != kColorHotNone && !IsNoTrackingMode()) {
    // Set directly instead of through SetHot, so that no preview is posted ahead of the final
    // message.
    m_nHotIndex = hit;
    NotifyColor(TRUE);
    if (CSolSoundPlayer* pPlayer = CSolSoundPlayerHolder::Get())
      pPlayer->PlayMenuSound(CSolSoundPlayer::kEventCommand);
  }
  if (IsWindowAlive()) EndSequence(0, nullptr);
  return TRUE;
}

BOOL CSolPopupColorMenuWnd::OnKeyDown(UINT nChar, UINT, UINT, BOOL& bPass) {
  bPass = FALSE;
  if (CSolMenuTrackingState::Get().m_pAnimatingMenu || !IsWindowAlive()) return TRUE;
  switch (nChar) {
    case VK_RETURN:
      // Enter with nothing hot closes the menu without choosing a colour.
      if (m_nHotIndex != kColorHotNone && !IsNoTrackingMode()) {
        NotifyColor(TRUE);
        if (CSolSoundPlayer* pPlayer = CSolSoundPlayerHolder::Get())
          pPlayer->PlayMenuSound(CSolSoundPlayer::kEventCommand);
      }
      EndSequence(0, nullptr);
      return TRUE;
    case VK_MENU:
      EndSequence(0, nullptr);
      return TRUE;
    case VK_ESCAPE:
      if (!m_pParent) {
        EndSequence(0, nullptr);
        return TRUE;
      }
      {
        // Parent and index are held in locals, so the calls that follow read nothing more from
        // this popup while the parent gives up its item and selects it again.
        CSolPopupMenuWnd* pParent = m_pParent;
        const int index = pParent->GetCurIndex();
        pParent->SetFocusMenu();
        pParent->ReleaseCurrentItem(FALSE);
        pParent->SelectItem(index, FALSE, TRUE, FALSE);
      }
      return TRUE;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const int dx = nChar == VK_LEFT ? -1 : nChar == VK_RIGHT ? 1 : 0;
      const int dy = nChar == VK_UP ? -1 : nChar == VK_DOWN ? 1 : 0;
      m_nHotIndex = ColorMoveHot(m_nHotIndex, dx, dy);
      if (IsWindowAlive()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      // Called even if the index did not change, unlike in SetHot, so an arrow key that leads
      // nowhere repeats the preview.
      NotifyColor(FALSE);
      return TRUE;
    }
    default:
      bPass = TRUE;
      return FALSE;
  }
}

// Paints the face, the buttons and the cells, then the left and combined areas, and last the
// shadows.
void CSolPopupColorMenuWnd::PaintContent(CDC& dcTarget, BOOL bDoubleBuffer) {
  CSolPaintManager* pm = g_PaintManager.Get();
  if (!pm || !IsWindowAlive()) return;
  CContentBuffer buffer(m_hWnd, dcTarget, bDoubleBuffer);
  CDC& dc = buffer.GetDC();
  HDC hdc = buffer.GetSafeHdc();
  CObject* pObj = GetPaintObject();
  const MenuMetrics m = Metrics();
  const int saved = PaintMenuFace(dc, pm, pObj, m);
  HFONT hFont = HFONT(pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
  auto button = [&](const CRect& rc, const CString& text, bool hot) {
    CSolPaintManager::PaintPushButtonData data(pObj, true, rc, text, nullptr, true, hot, false, false, true,
                                               false, false, false, 1 | 4, hFont, false, 0, false);
    pm->PaintPushButton(dc, data);
  };
  const int cellsTop = GetCellRect(0).top, cellsBottom = GetCellRect(kColorCells - 1).bottom;
  if (!m_rcDefault.IsRectEmpty()) {
    button(m_rcDefault, m_strDefaultText, m_nHotIndex == kColorHotDefault);
    // The separator is centred in the gap: with the button ending at 30, the cells starting at 40
    // and a thickness of 2, mid is 35 and the line covers 34 to 36.
    const int mid = (m_rcDefault.bottom + cellsTop) / 2;
    pm->PaintMenuSeparator(dc,
                           CRect(m_rcDefault.left, mid - m.separator / 2, m_rcDefault.right,
                                 mid - m.separator / 2 + m.separator),
                           0, false, pObj, 0);
  }
  if (!m_rcCustom.IsRectEmpty()) {
    const int mid = (cellsBottom + m_rcCustom.top) / 2;
    pm->PaintMenuSeparator(
        dc,
        CRect(m_rcCustom.left, mid - m.separator / 2, m_rcCustom.right, mid - m.separator / 2 + m.separator),
        0, false, pObj, 0);
    button(m_rcCustom, m_strCustomText, m_nHotIndex == kColorHotCustom);
  }
  const COLORREF frame = pm->GetColor(21, pObj);
  for (int i = 0; i < kColorCells; ++i) {
    const CRect rc = GetCellRect(i);
    // The hot cell and the preselected one get the same highlight, so two cells can be lit at
    // once.
    button(rc, L"", i == m_nHotIndex || i == m_nSelectedIndex);
    CRect square = rc;
    // The colour is inset by 2 pixels on each side, which leaves the button's edge visible as the
    // highlight: an 18 pixel cell shows a 14 pixel square.
    square.DeflateRect(2, 2);
    const uint32_t c = kNamedColors[i].color;
    HBRUSH hbr = ::CreateSolidBrush(COLORREF(c));
    ::FillRect(hdc, &square, hbr);
    ::DeleteObject(hbr);
    HBRUSH hbrFrame = ::CreateSolidBrush(frame);
    ::FrameRect(hdc, &square, hbrFrame);
    ::DeleteObject(hbrFrame);
  }
  ::RestoreDC(hdc, saved);
  PaintLeftAndCombinedAreas(dc, pm, pObj, m);
  // The buffer must reach the target before the shadows are drawn there, since its block copy
  // would otherwise cover them.
  buffer.Finish();
  if (IsAnimationDone() && IsWindowAlive()) PaintShadows(dcTarget, m_pParent == nullptr);
}
