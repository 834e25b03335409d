/*
 * Shows two small modal popups, a message box with one or two buttons and an open-or-save
 * question, and dresses their controls with fonts and button pictures. Each dialog lets the base
 * class start first, so that DoDataExchange has bound the buttons, then sets fonts and pictures.
 * The message box places its children last, because the layout is worked out from sizes that the
 * pictures have changed. Pictures, positions and result codes for a message type come from the
 * kv::reader rules and are only applied here. Picture paths, button width and text offset have to
 * be set before DoModal, since OnInitDialog reads them.
 */
#include "reader/skin/CDorvanCommonDlg.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CImage.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/PopupResource.h"
#include "reader/skin/SkinFiles.h"

namespace {

const COLORREF kMessageTextColor = RGB(94, 94, 94);
// The message's face; where it is not installed the system picks another.
const wchar_t kMessageFace[] = L"KoPub\uB3CB\uC6C0\uCCB4 Bold";

// The window rectangle comes in screen coordinates; the layout rules work in the dialog's client
// coordinates, so it is converted here.
CRect MessageChildRect(CWnd* dialog, CWnd* child) {
  CRect r;
  child->GetWindowRect(&r);
  dialog->ScreenToClient(&r);
  return r;
}

}  // namespace

// The control does not copy the font it is given, so the CFont object has to live as long as the
// control shows text; the dialogs keep theirs as members. The font is made even when the dialog
// has no window yet.
void SetDlgItemFont(CWnd* dialog, int controlId, CFont& font, int height, int weight,
                    const CString& faceName) {
  font.DeleteObject();
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = FF_SWISS;
  // Cuts a longer face name to 31 characters and always ends it with a null.
  lstrcpynW(lf.lfFaceName, faceName, LF_FACESIZE);
  font.CreateFontIndirect(&lf);
  if (!dialog || !dialog->m_hWnd) return;
  if (HWND control = ::GetDlgItem(dialog->m_hWnd, controlId))
    ::SendMessageW(control, WM_SETFONT, WPARAM(font.GetSafeHandle()), TRUE);
}

BOOL SetSkinButtonImages(CMFCButton& button, int x, const CString& normalPath, const CString& pressedPath,
                         int y, int width, int height, BOOL move) {
  // The pictures' headers are checked before the system decodes them.
  CImage normal, pressed;
  // Both files are checked and loaded before the button is touched, so a failure leaves its old
  // look complete.
  if (!CheckPictureFileHeader(normalPath) || !CheckPictureFileHeader(pressedPath)) return FALSE;
  if (normal.Load(normalPath) != S_OK || pressed.Load(pressedPath) != S_OK) return FALSE;
  if (!button.m_hWnd) return FALSE;
  // The two extra pixels each way make an 82 x 32 picture a button of 84 x 34.
  button.SetWindowPos(nullptr, x, y, width + 2, height + 2,
                      SWP_NOZORDER | SWP_NOACTIVATE | (move ? 0 : SWP_NOMOVE));
  button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_NOBORDERS;
  button.m_bTransparent = TRUE;
  button.m_bDrawFocus = FALSE;
  // Detach hands both bitmaps to the button, which deletes them itself (TRUE); left attached, they
  // would be freed when the CImage objects go out of scope.
  button.SetImage(normal.Detach(), TRUE, pressed.Detach());
  button.SetWindowText(L"");
  button.SetMouseCursorHand();
  return TRUE;
}

// ---- CDorvanCommonDlg -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDorvanCommonDlg, CModelessDlg)

BEGIN_MESSAGE_MAP(CDorvanCommonDlg, CModelessDlg)
ON_WM_CLOSE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDorvanCommonDlg::CDorvanCommonDlg(const CString& text, const CString& title, int type, CWnd* parent)
    : CModelessDlg(IDD_COMMON_MESSAGE, parent, kv::reader::kPopupCloseFlag, kv::reader::kPopupNoIcon),
      m_text(text),
      m_title(title),
      m_type(type) {}

CDorvanCommonDlg::~CDorvanCommonDlg() { m_textFont.DeleteObject(); }

// The focus is noted before the dialog takes it. The window may be destroyed while the dialog
// runs, hence the IsWindow test before the focus is given back.
INT_PTR CDorvanCommonDlg::DoModal() {
  HWND focus = ::GetFocus();
  const INT_PTR result = CModelessDlg::DoModal();
  if (m_keepFocus && focus && ::IsWindow(focus)) ::SetFocus(focus);
  return result;
}

void CDorvanCommonDlg::DoDataExchange(CDataExchange* dx) {
  CModelessDlg::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_okButton);
  DDX_Control(dx, IDCANCEL, m_cancelButton);
  DDX_Text(dx, IDC_COMMON_MESSAGE_TEXT, m_text);
}

// The order matters: the size is fixed first because the layout measures the client area, and the
// buttons get their pictures before they are measured.
BOOL CDorvanCommonDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, 342, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemFont(this, IDC_COMMON_MESSAGE_TEXT, m_textFont, 18, FW_BOLD, kMessageFace);
  CWnd* text = GetDlgItem(IDC_COMMON_MESSAGE_TEXT);
  // Left alignment is the absence of the centre style, so removing SS_CENTER is enough.
  if (m_leftAligned && text) text->ModifyStyle(SS_CENTER, 0);

  const kv::reader::CommonMessagePictures pictures = kv::reader::CommonMessageButtonPictures(
      m_type, std::wstring(Pictures().GetString()), m_okNormalImage.GetString(), m_okPressedImage.GetString(),
      m_cancelNormalImage.GetString(), m_cancelPressedImage.GetString(), m_buttonWidth);
  if (pictures.skinned) {
    SetSkinButtonImages(m_okButton, 0, pictures.okNormal.c_str(), pictures.okPressed.c_str(), 0,
                        pictures.width, 32, FALSE);
    SetSkinButtonImages(m_cancelButton, 0, pictures.cancelNormal.c_str(), pictures.cancelPressed.c_str(), 0,
                        pictures.width, 32, FALSE);
  }
  SetWindowText(m_title);

  // With the default width of 82 a skinned OK button has become 84 x 34 by now, and the layout is
  // given that size.
  CRect client, ok;
  GetClientRect(&client);
  m_okButton.GetClientRect(&ok);
  const CRect textRect = text ? MessageChildRect(this, text) : CRect(0, 0, 0, 0);
  const kv::reader::CommonMessageLayout layout =
      kv::reader::CommonMessageBoxLayout(m_type, client.Width(), client.Height(), ok.Width(), ok.Height(),
                                         textRect.left, textRect.top, m_textOffset);
  if (layout.moveButtons) {
    m_okButton.SetWindowPos(nullptr, layout.okX, layout.buttonsTop, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (layout.cancelShown)
      m_cancelButton.SetWindowPos(nullptr, layout.cancelX, layout.buttonsTop, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      m_cancelButton.ShowWindow(SW_HIDE);
  }
  if (text)
    text->SetWindowPos(nullptr, layout.text.left, layout.text.top, layout.text.right - layout.text.left,
                       layout.text.bottom - layout.text.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Reads the controls back first, and the dialog stays open if that fails. The result depends on
// the type, so a Yes/No box can answer differently from an OK box.
void CDorvanCommonDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(kv::reader::CommonMessageOkResult(m_type));
}

void CDorvanCommonDlg::OnCancel() { EndDialog(kv::reader::CommonMessageCancelResult(m_type)); }

// The flag is set before the default handling goes on to close the dialog, so the caller can tell
// the close button from Cancel.
void CDorvanCommonDlg::OnClose() {
  m_closedByCloseButton = true;
  Default();
}

// The colour is set after the base class has prepared the DC, so that it is the one that stays.
HBRUSH CDorvanCommonDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  if (wnd && wnd->GetDlgCtrlID() == IDC_COMMON_MESSAGE_TEXT) dc->SetTextColor(kMessageTextColor);
  return brush;
}

int CommonMessageBox(const CString& text, const CString& title, int type, CWnd* parent) {
  CDorvanCommonDlg dialog(text, title, type, parent);
  return int(dialog.DoModal());
}

// ---- CZipDlg --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZipDlg, CModelessDlg)
ON_BN_CLICKED(IDC_ZIP_OPEN, OnOpen)
ON_BN_CLICKED(IDC_ZIP_SAVE, OnSave)
END_MESSAGE_MAP()

CZipDlg::CZipDlg(CWnd* parent)
    : CModelessDlg(IDD_ZIP_QUESTION, parent, kv::reader::kPopupCloseFlag, kv::reader::kPopupNoIcon) {}

void CZipDlg::DoDataExchange(CDataExchange* dx) {
  CModelessDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_ZIP_OPEN, m_openButton);
  DDX_Control(dx, IDC_ZIP_SAVE, m_saveButton);
}

// The label is found by the id -1, the one static controls share. The buttons' places come from
// the client width, and a button whose pictures fail to load is not moved either.
BOOL CZipDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  SetDlgItemFont(this, -1, m_labelFont, 18, FW_BOLD, L"KoPubDotum Bold");
  CRect client;
  GetClientRect(&client);
  const CString folder = Pictures();
  SetSkinButtonImages(m_openButton, kv::reader::ZipOpenButtonX(client.Width()),
                      folder + L"btn_popup_open_nor.png", folder + L"btn_popup_open_pre.png",
                      kv::reader::kZipButtonsTop, 82, 32, TRUE);
  SetSkinButtonImages(m_saveButton, kv::reader::ZipSaveButtonX(client.Width()),
                      folder + L"btn_popup_save_nor.png", folder + L"btn_popup_save_pre.png",
                      kv::reader::kZipButtonsTop, 82, 32, TRUE);
  return TRUE;
}

// m_choice starts at 0, which also means Open, so it tells something only after DoModal has
// returned IDOK.
void CZipDlg::OnOpen() {
  m_choice = 0;
  EndDialog(IDOK);
}

void CZipDlg::OnSave() {
  m_choice = 1;
  EndDialog(IDOK);
}
