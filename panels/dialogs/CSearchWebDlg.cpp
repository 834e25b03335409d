/*
 * Lays out a title, a coloured panel and four service buttons, and sends every button through
 * OpenService with its own service constant. The query given to the constructor becomes an address
 * only when a button is clicked. The brush and the font are members because the window goes on
 * using them after OnInitDialog: OnCtlColor hands out the brush at each repaint, and the title
 * control keeps the font.
 */
#include "panels/dialogs/CSearchWebDlg.h"

#include <shellapi.h>

#include "book/CPDFBookView.h"
#include "panels/dialogs/SearchPopupsResource.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CDorvanCommonDlg.h"

using kv::panels::WebSearchService;

// Shared by all popups and null until set. The handle can outlive its window, so OpenService
// checks it before use.
HWND CSearchWebDlg::s_hReaderWnd = nullptr;

namespace {

// Used for both the panel's brush and the button faces, so that the buttons blend into the panel.
const COLORREF kWebBackground = RGB(244, 249, 252);
const COLORREF kWebTitleText = RGB(94, 94, 94);

}  // namespace

BEGIN_MESSAGE_MAP(CSearchWebDlg, CModelessDlg)
ON_COMMAND(IDC_WEB_NAVER, OnNaver)
ON_COMMAND(IDC_WEB_DAUM, OnDaum)
ON_COMMAND(IDC_WEB_GOOGLE, OnGoogle)
ON_COMMAND(IDC_WEB_NAVERDIC, OnNaverDictionary)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSearchWebDlg::CSearchWebDlg(const CString& query, CWnd* pParent)
    : CModelessDlg(IDD_SEARCH_WEB, pParent, kv::reader::kPopupCloseFlag, 5), m_strQuery(query) {}

void CSearchWebDlg::DoDataExchange(CDataExchange* pDX) {
  CModelessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WEB_NAVER, m_btnNaver);
  DDX_Control(pDX, IDC_WEB_DAUM, m_btnDaum);
  DDX_Control(pDX, IDC_WEB_GOOGLE, m_btnGoogle);
  DDX_Control(pDX, IDC_WEB_NAVERDIC, m_btnNaverDic);
}

BOOL CSearchWebDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  m_background.CreateSolidBrush(kWebBackground);
  LOGFONTW lf = {};
  // A positive height asks for a cell of 18 units, internal leading included. Should the named
  // face be missing, GDI picks a substitute guided by the other fields.
  lf.lfHeight = 18;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = FF_SWISS;
  lstrcpynW(lf.lfFaceName, L"KoPubDotum Bold", LF_FACESIZE);
  m_titleFont.CreateFontIndirect(&lf);

  CRect client;
  GetClientRect(&client);
  // The unnamed title text is the first static child without an identifier.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A static without an identifier may report 0xFFFF or -1, so both are accepted.
    if (::GetDlgCtrlID(child) != 0xFFFF && ::GetDlgCtrlID(child) != -1) continue;
    ::SendMessageW(child, WM_SETFONT, WPARAM(m_titleFont.GetSafeHandle()), TRUE);
    ::SetWindowPos(child, nullptr, 0, 0, client.Width(), 54, SWP_NOZORDER | SWP_NOACTIVATE);
    // Later unnamed statics keep their own font and place.
    break;
  }
  // The panel starts below the 54-high title and leaves 4 at the left, right and bottom: its lower
  // edge is 54 + height - 58, that is height - 4.
  if (HWND panel = ::GetDlgItem(m_hWnd, IDC_WEB_PANEL)) {
    // The coloured area lies under the buttons and never paints over them.
    ::SetWindowLongPtrW(panel, GWL_STYLE, ::GetWindowLongPtrW(panel, GWL_STYLE) | WS_CLIPSIBLINGS);
    ::SetWindowPos(panel, HWND_BOTTOM, 4, 54, client.Width() - 8, client.Height() - 58, SWP_NOACTIVATE);
  }
  const CString pictures = Pictures();
  // Rows are 62 apart, so a fallback button 54 high leaves a gap of 8.
  const struct {
    CMFCButton* button;
    int y;
    const wchar_t* name;
  } buttons[] = {{&m_btnNaver, 64, L"1naver"},
                 {&m_btnDaum, 126, L"2daum"},
                 {&m_btnGoogle, 188, L"3google"},
                 {&m_btnNaverDic, 250, L"5naverdic"}};
  // Centres the 282-wide picture; a client 320 wide gives x = 19.
  const int x = (client.Width() - 282) / 2;
  for (const auto& b : buttons) {
    const CString stem = pictures + L"btn_popup_external_" + b.name;
    if (!SetSkinButtonImages(*b.button, x, stem + L"_nor.png", stem + L"_pre.png", b.y, 282, 52, TRUE))
      b.button->SetWindowPos(nullptr, x, b.y, 284, 54, SWP_NOZORDER | SWP_NOACTIVATE);
    b.button->SetFaceColor(kWebBackground, FALSE);
    b.button->m_bDrawFocus = FALSE;
  }
  return TRUE;
}

CString CSearchWebDlg::ServiceAddress(WebSearchService service) const {
  const std::wstring query(m_strQuery.GetString(), size_t(m_strQuery.GetLength()));
  return CString(kv::panels::webSearchAddress(service, query).c_str());
}

void CSearchWebDlg::OpenService(WebSearchService service) {
  m_strOpened = ServiceAddress(service);
  HWND owner = s_hReaderWnd && ::IsWindow(s_hReaderWnd) ? s_hReaderWnd : nullptr;
  // Sent, not posted: the call returns only after the reader window has handled it, so that window
  // has reacted before the browser starts.
  if (owner) ::SendMessageW(owner, kBookNotifyMessage, kBookReaderCommand, 100);
  ::ShellExecuteW(owner, L"open", m_strOpened, nullptr, nullptr, SW_SHOWNORMAL);
  EndDialog(IDOK);
}

void CSearchWebDlg::OnNaver() { OpenService(kv::panels::kWebNaver); }
void CSearchWebDlg::OnDaum() { OpenService(kv::panels::kWebDaum); }
void CSearchWebDlg::OnGoogle() { OpenService(kv::panels::kWebGoogle); }
void CSearchWebDlg::OnNaverDictionary() { OpenService(kv::panels::kWebNaverDictionary); }

// The base class runs first, supplying the default brush and leaving the title colour set below as
// the last word. The returned panel brush still belongs to the dialog.
HBRUSH CSearchWebDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CModelessDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (id == IDC_WEB_PANEL && m_background.GetSafeHandle())
    return static_cast<HBRUSH>(m_background.GetSafeHandle());
  if (nCtlColor == CTLCOLOR_STATIC && (id == -1 || id == 0xFFFF)) pDC->SetTextColor(kWebTitleText);
  return brush;
}
