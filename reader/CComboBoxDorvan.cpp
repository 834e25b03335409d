/*
 * Draws the combo's list items and its frame in the bar's own colours. DrawItem fetches an item's
 * text from the control and paints it, while PaintFrame works out the hover, pushed and enabled
 * state, lets the toolkit draw its frame and adds two rings on top.
 */
#include "reader/CComboBoxDorvan.h"

#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

BEGIN_MESSAGE_MAP(CComboBoxDorvan, CSolComboBox)
END_MESSAGE_MAP()

void CComboBoxDorvan::DrawItem(LPDRAWITEMSTRUCT item) {
  // The edit part (no item) stays the toolkit's.
  if (!item || int(item->itemID) < 0 || !item->hDC) return;
  const int index = int(item->itemID);
  const LRESULT length = ::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, WPARAM(index), 0);
  // The length leaves out the closing null, hence one more character. An error (-1) or an empty
  // item still gets a buffer of one.
  std::vector<wchar_t> text(length > 0 ? size_t(length) + 1 : 1, L'\0');
  if (length > 0 && length < 0x100000)
    ::SendMessageW(m_hWnd, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
  text.back() = L'\0';
  const HDC dc = item->hDC;
  RECT area = item->rcItem;
  const COLORREF fill = (item->itemState & ODS_SELECTED) ? kSelectedFill : kFill;
  // An opaque ExtTextOut without text fills the rectangle with the background colour, so no brush
  // is needed. The DC's old settings are put back at the end.
  const COLORREF oldBack = ::SetBkColor(dc, fill);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  const COLORREF oldText = ::SetTextColor(dc, kText);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  area.left += kTextIndent;
  ::DrawTextW(dc, text.data(), -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

void CComboBoxDorvan::PaintFrame(BOOL bPushed, BOOL bHover, CDC* pDC) {
  // The order of these tests matters: a capture anywhere clears hover, but focus in the combo or a
  // child sets it again further down, unless a menu is open.
  if (::GetCapture() != nullptr) bHover = FALSE;
  if (!bPushed && ::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)) bPushed = TRUE;
  const BOOL enabled = IsWindowEnabled();
  if (!enabled) bHover = bPushed = FALSE;
  if (CSolPopupMenuWnd::IsMenuTracking()) {
    bHover = FALSE;
  } else {
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) bHover = TRUE;
  }
  CDC* dc = pDC;
  if (!dc) {
    dc = GetDC();
    if (!dc) return;
    ++ownDcTaken;
  }
  CRect client;
  GetClientRect(&client);
  CSolPaintManager::PaintComboFrameData data(this, client, bHover != FALSE, bPushed != FALSE,
                                             enabled != FALSE);
  g_PaintManager->PaintComboFrame(*dc, data);
  // Two light-orange rings over the toolkit's frame.
  const HDC hdc = dc->GetSafeHdc();
  const HBRUSH ring = ::CreateSolidBrush(kRing);
  RECT r = client;
  ::FrameRect(hdc, &r, ring);
  ::InflateRect(&r, -1, -1);
  ::FrameRect(hdc, &r, ring);
  ::DeleteObject(ring);
  // Only a DC taken here is released; one passed in stays the caller's.
  if (!pDC) {
    ReleaseDC(dc);
    ++ownDcReleased;
  }
}
