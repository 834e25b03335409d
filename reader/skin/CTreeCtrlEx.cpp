/*
 * Paints the whole tree off-screen and copies only the clip area to the window in one step, so
 * that the second text pass never shows as flicker. The control's own procedure draws first, lines
 * and images included; the loop then covers each visible item's text with a fresh background and
 * its separate lines.
 */
#include "reader/skin/CTreeCtrlEx.h"

#include <string>
#include <vector>

#include "reader/rules/PopupRules.h"

IMPLEMENT_DYNAMIC(CTreeCtrlEx, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CTreeCtrlEx::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  if (!paint) return;
  RECT client;
  GetClientRect(&client);
  RECT clip;
  ::GetClipBox(paint, &clip);
  HDC memory = ::CreateCompatibleDC(paint);
  // The bitmap spans the client area, so item rectangles serve unchanged as bitmap coordinates; an
  // empty client area still gets one pixel.
  HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(paint, client.right > 0 ? client.right : 1,
                                                     client.bottom > 0 ? client.bottom : 1)
                          : nullptr;
  if (!bitmap) {
    // No room off-screen: the control paints itself as it would.
    if (memory) ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
    CTreeCtrl::DefWindowProc(WM_PAINT, 0, 0);
    return;
  }
  HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  ::IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
  // Given a device context in wParam, the tree control paints into it instead of starting a paint
  // of its own.
  CTreeCtrl::DefWindowProc(WM_PAINT, WPARAM(memory), 0);

  // A copy of the control's font, so that the control's own stays untouched.
  HFONT font = nullptr;
  LOGFONTW lf = {};
  if (HFONT own = HFONT(SendMessage(WM_GETFONT)); own && ::GetObjectW(own, sizeof(lf), &lf))
    font = ::CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = font ? ::SelectObject(memory, font) : nullptr;
  const int oldMode = ::SetBkMode(memory, TRANSPARENT);
  const bool focus = ::GetFocus() == m_hWnd;
  HTREEITEM item = GetFirstVisibleItem();
  // The count covers only items that fit completely, so one more takes in the row cut off at the
  // bottom: with 10 full rows, 11 are visited.
  const UINT count = GetVisibleCount() + 1;
  for (UINT i = 0; item && i < count; ++i, item = GetNextVisibleItem(item)) {
    RECT text;
    if (!GetItemRect(item, &text, TRUE)) continue;
    // A drop target is marked like the selected item, so two items can be highlighted during a
    // drag.
    const bool marked =
        (GetItemState(item, TVIS_SELECTED | TVIS_DROPHILITED) & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    const int back = marked ? (focus ? COLOR_HIGHLIGHT : COLOR_MENU) : COLOR_WINDOW;
    const int fore = marked && focus ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    ::FillRect(memory, &text, ::GetSysColorBrush(back));
    ::SetTextColor(memory, ::GetSysColor(fore));
    const CString itemText = GetItemText(item);
    const std::vector<std::wstring> lines =
        kv::reader::TreeItemLines(std::wstring(itemText.GetString(), itemText.GetLength()));
    const kv::reader::SkinRect area{text.left, text.top, text.right, text.bottom};
    const int n = int(lines.size());
    for (int line = 0; line < n; ++line) {
      const kv::reader::SkinRect band = kv::reader::TreeLineBand(area, line, n);
      // Only the bands that show are drawn: a text of many lines costs its visible ones.
      if (band.bottom <= band.top || band.bottom <= clip.top || band.top >= clip.bottom) continue;
      RECT r = {band.left, band.top, band.right, band.bottom};
      ::DrawTextW(memory, lines[line].c_str(), int(lines[line].size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
  }
  ::SetBkMode(memory, oldMode);
  // The font has to leave the device context before it can be deleted.
  if (oldFont) ::SelectObject(memory, oldFont);
  if (font) ::DeleteObject(font);
  ::BitBlt(paint, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, memory, clip.left,
           clip.top, SRCCOPY);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
}
