/*
 * Draws two texts as one centred line on a picture-backed dialog, and places such a window by a
 * point. SetText stores the strings and invalidates the window; OnPaint then measures both
 * together to find the common start and draws one after the other. Texts set before the window
 * exists are kept and appear with its first paint. MoveTooltipWindow takes any window and uses no
 * state of the class.
 */
#include "reader/skin/CSliderTooltip.h"

#include "platform/mfc/window/CPaintDC.h"
#include "reader/rules/ReaderBarRules.h"
#include "shell/AppFolders.h"

BEGIN_MESSAGE_MAP(CSliderTooltip, CDialogSK)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSliderTooltip::CSliderTooltip(CWnd* parent) : CDialogSK(kTemplateId, parent) {
  m_backgroundPath = GetResourcesFolder() + L"Main\\tooltip_pageinfo.bmp";
}

void CSliderTooltip::SetText(LPCWSTR first, LPCWSTR second) {
  const CString a = first ? first : L"", b = second ? second : L"";
  // A pointer moving over the same value repaints nothing.
  if (a == m_first && b == m_second) return;
  m_first = a;
  m_second = b;
  if (m_hWnd) Invalidate();
}

BOOL CSliderTooltip::OnInitDialog() {
  CDialog::OnInitDialog();
  SetBackgroundImage(m_backgroundPath);
  SetBackgroundStyle(4);
  SetDefaultColorKey();
  if (HWND close = ::GetDlgItem(m_hWnd, kCloseButtonId)) ::ShowWindow(close, SW_HIDE);
  m_font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"KoPubDotum Bold");
  return TRUE;
}

void CSliderTooltip::PostNcDestroy() {
  CDialogSK::PostNcDestroy();
  // The window's last call, so nothing may touch a member after the delete.
  if (m_autoDelete) delete this;
}

void CSliderTooltip::OnPaint() {
  CPaintDC paint(this);
  HDC dc = paint.GetSafeHdc();
  RECT client;
  GetClientRect(&client);
  // The stock font stands in when the dialog's own font could not be made.
  HGDIOBJ oldFont = ::SelectObject(
      dc, m_font.GetSafeHandle() ? m_font.GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  const CString both = m_first + m_second;
  RECT measure = {0, 0, 0, 0};
  ::DrawTextW(dc, both, both.GetLength(), &measure, DT_CALCRECT | DT_SINGLELINE);
  const int combined = measure.right - measure.left;
  // Both texts are centred as one, then shifted 5 pixels right: in a client area 200 wide, texts
  // 80 wide together start at 100 - 40 + 5 = 65.
  RECT first = {(client.left + client.right) / 2 - combined / 2 + 5, client.top + 12, client.right,
                client.bottom};
  ::SetTextColor(dc, RGB(115, 209, 242));
  ::DrawTextW(dc, m_first, m_first.GetLength(), &first, DT_SINGLELINE | DT_NOPREFIX);
  // DT_CALCRECT draws nothing and pulls the right edge in to the text's end, which is where the
  // second text starts.
  RECT firstExtent = first;
  ::DrawTextW(dc, m_first, m_first.GetLength(), &firstExtent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  RECT second = {firstExtent.right, first.top, client.right, firstExtent.bottom};
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawTextW(dc, m_second, m_second.GetLength(), &second,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
}

void MoveTooltipWindow(CWnd* window, int x, int y) {
  if (!window || !window->GetSafeHwnd()) return;
  RECT client, now;
  ::GetClientRect(window->GetSafeHwnd(), &client);
  const kv::reader::TipOrigin origin = kv::reader::TooltipOrigin(x, y, client.right, client.bottom);
  ::GetWindowRect(window->GetSafeHwnd(), &now);
  if (now.left == origin.left && now.top == origin.top) return;
  ::SetWindowPos(window->GetSafeHwnd(), nullptr, origin.left, origin.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
