/*
 * Places, draws and hit-tests the buttons in a control bar's caption. OnNcAreaReposition stores
 * the rectangle in m_rc, and drawing, hit tests, cursors, clicks and tips treat an empty one as no
 * button, so it has to run before them. OnNcHitTest also records hover and push in m_nFlags, which
 * OnNcDraw reads when it next paints. The derived kinds narrow the base's visibility by fixed,
 * floating and auto-hide state and turn its hit answer into a non-client code.
 */
#include "toolkit/bars/CSolBarNcAreaButton.h"

#include <cstdlib>
#include <cwchar>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

IMPLEMENT_DYNAMIC(CSolBarNcAreaButton, CObject)
IMPLEMENT_DYNAMIC(CSolBarNcAreaButtonClose, CSolBarNcAreaButton)
IMPLEMENT_DYNAMIC(CSolBarNcAreaButtonAutoHide, CSolBarNcAreaButton)
IMPLEMENT_DYNAMIC(CSolBarNcAreaButtonMenu, CSolBarNcAreaButton)

namespace {

constexpr UINT kHtClient = HTCLIENT;
// All three kinds answer this code, so it does not tell by itself which button was hit.
constexpr UINT kHtButton = HTMINBUTTON;

kv::toolkit::IntRect ButtonRectToInt(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect ButtonRectFromInt(const kv::toolkit::IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

CSolBarNcAreaButton::CSolBarNcAreaButton(CSolControlBar* pBar)
    : m_pBar(pBar), m_rc(0, 0, 0, 0), m_nFlags(0) {}

BOOL CSolBarNcAreaButton::GetBarNcAreaInfo(CRect* pCaption, CRect* pWindow, bool* pbCaptionAtTop,
                                           bool* pbOnFloatingFrame) const {
  // Each out pointer may be null. The two flags are cleared first so that they are defined on an
  // early FALSE; the rectangles are left untouched then.
  if (pbCaptionAtTop) *pbCaptionAtTop = false;
  if (pbOnFloatingFrame) *pbOnFloatingFrame = false;
  if (!m_pBar || !m_pBar->m_hWnd) return FALSE;
  // A floating bar's caption is its floating frame's: the toolkit's floating frame draws it
  // and places the buttons in it (window-relative to the frame).
  if (m_pBar->IsFloating()) {
    CSolMiniDockFrameWnd* pFrame = m_pBar->GetHostingMiniFrame();
    if (!pFrame) return FALSE;
    if (pWindow) pFrame->GetWindowRect(pWindow);
    if (pbCaptionAtTop) *pbCaptionAtTop = true;
    if (pbOnFloatingFrame) *pbOnFloatingFrame = true;
    if (pCaption) *pCaption = pFrame->GetCaptionRect();
    return TRUE;
  }
  if (pWindow) m_pBar->GetWindowRect(pWindow);
  bool bTop = false, bText = false;
  const BOOL bCaption = m_pBar->IsBarWithGripper(&bTop, &bText);
  if (pbCaptionAtTop) *pbCaptionAtTop = bTop;
  if (pbOnFloatingFrame) *pbOnFloatingFrame = true;
  // The caption is copied even when the answer is FALSE, so callers must test the result before
  // they use it.
  if (pCaption) *pCaption = m_pBar->m_rcCaption;
  return bCaption;
}

void CSolBarNcAreaButton::OnNcAreaReposition(CSolBarNcAreaButton* pPrev) {
  CRect caption;
  bool bTop = false;
  if (!GetBarNcAreaInfo(&caption, nullptr, &bTop, nullptr) || caption.IsRectEmpty()) {
    m_rc.SetRectEmpty();
    return;
  }
  // The first button passes null and not an empty rectangle, which tells the placement rule that
  // nothing stands before it.
  const kv::toolkit::IntRect prev = pPrev ? ButtonRectToInt(pPrev->m_rc) : kv::toolkit::IntRect{};
  m_rc = ButtonRectFromInt(
      kv::toolkit::PlaceCaptionButton(ButtonRectToInt(caption), bTop, pPrev ? &prev : nullptr));
}

BOOL CSolBarNcAreaButton::OnQueryVisibility() {
  if (!m_pBar || !m_pBar->m_hWnd) return FALSE;
  // An auto-hidden bar keeps its buttons even when IsVisible says no.
  if (!m_pBar->IsVisible() && !m_pBar->IsAutoHidden()) return FALSE;
  CRect caption;
  if (!GetBarNcAreaInfo(&caption, nullptr, nullptr, nullptr)) return FALSE;
  return !caption.IsRectEmpty();
}

void CSolBarNcAreaButton::OnNcDraw(CDC& dc) {
  const int nKind = PaintKind();
  if (m_rc.IsRectEmpty() || nKind == 0 || !m_pBar) return;
  const bool bEnabled = !(m_nFlags & kDisabled);
  const bool bMenu = (m_nFlags & kMenuShown) != 0;
  // A disabled button, or one whose menu is shown, is drawn neither hot nor pushed, whatever the
  // hit test recorded. Flags of 0x09, hover with the menu shown, give an enabled button that is
  // not hot.
  CSolPaintManager::PaintNcAreaButtonData data(this, m_rc, nKind, (m_nFlags & kHover) && bEnabled && !bMenu,
                                               (m_nFlags & kPushed) && bEnabled && !bMenu, bEnabled,
                                               (m_pBar->m_nStateFlags2 & CSolControlBar::kActive) != 0,
                                               !m_pBar->IsFixedMode() || bMenu,
                                               m_pBar->IsFloating() != FALSE);
  g_PaintManager->PaintDockingCaptionButton(dc, data);
}

UINT CSolBarNcAreaButton::OnNcHitTest(CPoint pt) {
  if (!m_rc.IsRectEmpty() && m_rc.PtInRect(pt)) {
    // The test changes state as well as answering: on the button it sets hover and answers 0,
    // which the derived kinds translate.
    m_nFlags |= kHover;
    const bool bLeft = ::GetKeyState(VK_LBUTTON) < 0,
               bOther = ::GetKeyState(VK_MBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0;
    // GetKeyState is negative while a key is down. Only the left button alone counts as a push;
    // with the right one held too, the flag is cleared.
    if (bLeft && !bOther)
      m_nFlags |= kPushed;
    else
      m_nFlags &= ~kPushed;
    return 0;
  }
  // Only the mouse's bits go: 0x07 becomes 0x04, so a disabled button stays disabled.
  m_nFlags &= ~(kHover | kPushed);
  return kHtClient;
}

HCURSOR CSolBarNcAreaButton::OnQueryCursor(CPoint pt) {
  return !m_rc.IsRectEmpty() && m_rc.PtInRect(pt) ? ::LoadCursorW(nullptr, IDC_ARROW) : nullptr;
}

BOOL CSolBarNcAreaButton::OnNcClick(CPoint pt) { return !m_rc.IsRectEmpty() && m_rc.PtInRect(pt); }

INT_PTR CSolBarNcAreaButton::OnToolHitTest(CPoint pt, TOOLINFOW* pTI) {
  // A kind without a tip id leaves here, so the base's null TipText is never used as a text.
  if (m_rc.IsRectEmpty() || !m_rc.PtInRect(pt) || !TipId()) return -1;
  if (pTI && m_pBar) {
    CString text;
    if (!g_ResourceManager.Get() || !g_ResourceManager->LoadString(text, TipId()) || text.IsEmpty())
      text = TipText();
    pTI->hwnd = m_pBar->m_hWnd;
    pTI->uId = TipId();
    pTI->rect = m_rc;
    // The count includes the terminating null, so "Hide" takes 5 characters. The tip needs its own
    // copy because text ends with this block; if the allocation fails, lpszText keeps the caller's
    // value.
    const size_t n = size_t(text.GetLength()) + 1;
    if (auto* copy = static_cast<LPWSTR>(std::malloc(n * sizeof(wchar_t)))) {
      std::wmemcpy(copy, text.GetString(), n);
      pTI->lpszText = copy;
    }
  }
  return INT_PTR(TipId());
}

// ---- the three kinds ---------------------------------------------------------------------

BOOL CSolBarNcAreaButtonClose::OnQueryVisibility() {
  if (!CSolBarNcAreaButton::OnQueryVisibility()) return FALSE;
  // A fixed-mode bar has Close only while it floats; other bars have it docked as well.
  return !m_pBar->IsFixedMode() || m_pBar->IsFloating();
}

UINT CSolBarNcAreaButtonClose::OnNcHitTest(CPoint pt) {
  return CSolBarNcAreaButton::OnNcHitTest(pt) == kHtClient ? kHtClient : kHtButton;
}

BOOL CSolBarNcAreaButtonClose::OnNcClick(CPoint pt) {
  if (!CSolBarNcAreaButton::OnNcClick(pt)) return FALSE;
  // A bar is there at this point: the click needs a non-empty rectangle, and OnNcAreaReposition
  // gives one only for a bar with a window.
  m_pBar->ShowBar(FALSE, FALSE);
  return TRUE;
}

void CSolBarNcAreaButtonAutoHide::OnNcAreaReposition(CSolBarNcAreaButton* pPrev) {
  // Once the bar is not auto-hidden, the button may have moved from under the mouse without a new
  // hit test, so old hover and push bits are dropped before it is placed.
  if (!m_pBar || !m_pBar->IsAutoHidden()) m_nFlags &= ~(kHover | kPushed);
  CSolBarNcAreaButton::OnNcAreaReposition(pPrev);
}

BOOL CSolBarNcAreaButtonAutoHide::OnQueryVisibility() {
  if (!CSolBarNcAreaButton::OnQueryVisibility()) return FALSE;
  if (m_pBar->IsFixedMode() || m_pBar->IsFloating()) return FALSE;
  CSolDockBar* pDock = m_pBar->GetSolDockBar();
  if (!pDock || !pDock->GetAutoHideArea()) return FALSE;
  CWnd* pFrame = m_pBar->GetParentFrame();
  // A mini frame as parent rules the button out even when IsFloating said no.
  return !(pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)));
}

// The kind code follows the bar's present state: 11 while it is auto-hidden, 10 otherwise and also
// without a bar.
int CSolBarNcAreaButtonAutoHide::PaintKind() const { return m_pBar && m_pBar->IsAutoHidden() ? 11 : 10; }

UINT CSolBarNcAreaButtonAutoHide::OnNcHitTest(CPoint pt) {
  return CSolBarNcAreaButton::OnNcHitTest(pt) == kHtClient ? kHtClient : kHtButton;
}

BOOL CSolBarNcAreaButtonAutoHide::OnNcClick(CPoint pt) {
  // Auto-hiding needs the dock bar's auto-hide area, which only shows this button.
  return CSolBarNcAreaButton::OnNcClick(pt);
}

BOOL CSolBarNcAreaButtonMenu::OnQueryVisibility() {
  if (!CSolBarNcAreaButton::OnQueryVisibility()) return FALSE;
  // A fixed-mode floating bar shows this button as well as Close; a fixed-mode docked bar shows
  // none of the three kinds.
  return m_pBar->IsFixedMode() && m_pBar->IsFloating();
}

UINT CSolBarNcAreaButtonMenu::OnNcHitTest(CPoint pt) {
  return CSolBarNcAreaButton::OnNcHitTest(pt) == kHtClient ? kHtClient : kHtButton;
}

BOOL CSolBarNcAreaButtonMenu::OnNcClick(CPoint pt) { return CSolBarNcAreaButton::OnNcClick(pt); }
