/*
 * Keeps four text fields and a file-or-web mode in step with the dialog's controls, and turns them
 * into a link and a name once OK is accepted. ReadControls and WriteControls move the whole set at
 * once, so a handler that changes one field reads first; otherwise the write would put stale text
 * back into the other boxes. The focus handlers compare a box with its prompt in m_texts, and OnOK
 * leaves the verdict to linkEditorAccept. m_resultLink and m_resultName are filled only after
 * acceptance.
 */
#include "panels/CMyLinkDlg.h"

#include <commdlg.h>

#include <string>

#include "reader/skin/CDorvanCommonDlg.h"
#include "shell/AppFolders.h"

namespace {

// An empty resource string counts as missing too, so a prompt cannot end up blank.
CString LoadedOr(UINT id, const wchar_t* fallback) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

CString ItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) return CString();
  const int length = ::GetWindowTextLengthW(item);
  // One character more than the text, because GetWindowTextW also writes a terminating null; the
  // resize below drops it again.
  std::wstring text(size_t(length) + 1, L'\0');
  ::GetWindowTextW(item, &text[0], length + 1);
  text.resize(size_t(length));
  return CString(text.c_str());
}

}  // namespace

// The fields start out holding the prompts themselves, so the first WriteControls shows them in
// the boxes. The focus handlers later compare against the same m_texts values.
CMyLinkDlg::CMyLinkDlg(CWnd* parent) : CModelessDlg(kTemplateId, parent, 5, 2) {
  m_texts.filePrompt = LoadedOr(31, L"Please select a file to link.").GetString();
  m_texts.webPrompt = LoadedOr(32, L"Please enter a URL to link.").GetString();
  m_texts.namePrompt = LoadedOr(33, L"Icon Name").GetString();
  m_texts.errorTitle = LoadedOr(34, L"error").GetString();
  m_filePath = m_texts.filePrompt.c_str();
  m_fileName = m_texts.namePrompt.c_str();
  m_address = m_texts.webPrompt.c_str();
  m_webName = m_texts.namePrompt.c_str();
}

CMyLinkDlg::~CMyLinkDlg() = default;

void CMyLinkDlg::ReadControls() {
  // Without a window the fields keep their values, so code that sets them directly is not
  // overwritten.
  if (!m_hWnd) return;
  m_filePath = ItemText(m_hWnd, kFilePath);
  m_fileName = ItemText(m_hWnd, kFileName);
  m_address = ItemText(m_hWnd, kAddress);
  m_webName = ItemText(m_hWnd, kWebName);
  m_mode = ::IsDlgButtonChecked(m_hWnd, kWebRadio) == BST_CHECKED ? 1 : 0;
}

void CMyLinkDlg::WriteControls() {
  if (!m_hWnd) return;
  ::SetDlgItemTextW(m_hWnd, kFilePath, m_filePath);
  ::SetDlgItemTextW(m_hWnd, kFileName, m_fileName);
  ::SetDlgItemTextW(m_hWnd, kAddress, m_address);
  ::SetDlgItemTextW(m_hWnd, kWebName, m_webName);
  ::CheckRadioButton(m_hWnd, kFileRadio, kWebRadio, m_mode ? kWebRadio : kFileRadio);
}

void CMyLinkDlg::LayoutControls() {
  SetDlgItemFont(this, kFileRadio, m_fonts[0], 18, 700, L"KoPub\xB3CB\xC6C0\xCCB4 Bold");
  SetDlgItemFont(this, kWebRadio, m_fonts[1], 18, 700, L"KoPub\xB3CB\xC6C0\xCCB4 Bold");
  const int edits[4] = {kFilePath, kFileName, kAddress, kWebName};
  // Slots 0 and 1 belong to the radio buttons, so the four boxes use fonts 2 to 5, the end of
  // m_fonts.
  for (int i = 0; i < 4; ++i)
    SetDlgItemFont(this, edits[i], m_fonts[2 + i], 18, 400, L"KoPub\xB3CB\xC6C0\xCCB4 Medium");
  // With size false the width and height are ignored through SWP_NOSIZE, which is why the radio
  // buttons pass zeros.
  auto place = [this](int id, int x, int y, int w, int h, bool size) {
    if (HWND item = ::GetDlgItem(m_hWnd, id))
      ::SetWindowPos(item, nullptr, x, y, w, h, SWP_NOZORDER | (size ? 0 : SWP_NOSIZE));
  };
  place(kFileRadio, 18, 18, 0, 0, false);
  place(kWebRadio, 18, 114, 0, 0, false);
  place(kFilePath, 18, 48, 236, 26, true);
  place(kFileName, 306, 48, 140, 26, true);
  place(kAddress, 18, 144, 268, 26, true);
  place(kWebName, 306, 144, 140, 26, true);
  RECT client = {};
  GetClientRect(&client);
  const int w = client.right - client.left;
  const CString pictures = GetResourcesFolder();
  m_browse.SubclassDlgItem(kBrowse, this);
  m_cancel.SubclassDlgItem(IDCANCEL, this);
  m_ok.SubclassDlgItem(IDOK, this);
  place(kBrowse, 260, 46, 26, 26, true);
  // The two buttons sit around the middle with a gap of 10. For a client width of 464, cancel
  // covers 145 to 227 and OK starts at 237.
  place(IDCANCEL, w / 2 - 87, client.bottom - 48, 82, 32, true);
  place(IDOK, w / 2 + 5, client.bottom - 48, 82, 32, true);
  SetSkinButtonImages(m_browse, 260, pictures + L"btn_popup_search_nor.png",
                      pictures + L"btn_popup_search_pre.png", 46, 24, 24, TRUE);
  SetSkinButtonImages(m_cancel, w / 2 - 87, pictures + L"btn_popup_cancel_nor.png",
                      pictures + L"btn_popup_cancel_pre.png", client.bottom - 48, 80, 30, TRUE);
  SetSkinButtonImages(m_ok, w / 2 + 5, pictures + L"btn_popup_completion_nor.png",
                      pictures + L"btn_popup_completion_pre.png", client.bottom - 48, 80, 30, TRUE);
}

BOOL CMyLinkDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  WriteControls();
  LayoutControls();
  m_helpTip.SetTipText(LoadedOr(72, L"MYLINK Help..."));
  if (HWND path = ::GetDlgItem(m_hWnd, kFilePath))
    if (!(::GetWindowLongW(path, GWL_STYLE) & ES_READONLY)) ::SendMessageW(path, EM_SETREADONLY, TRUE, 0);
  ::CheckRadioButton(m_hWnd, kFileRadio, kWebRadio, kFileRadio);
  // A zero high word is BN_CLICKED, so this runs OnModeChanged through OnCommand before returning.
  // The dialog therefore opens in file mode whatever m_mode held, with the web boxes disabled.
  SendMessage(WM_COMMAND, kFileRadio, 0);
  return TRUE;
}

void CMyLinkDlg::OnModeChanged() {
  // The mode comes from the radio buttons, so they must be read before m_mode is tested.
  ReadControls();
  const bool file = m_mode == 0;
  for (int id : {kBrowse, kFilePath, kFileName}) ::EnableWindow(::GetDlgItem(m_hWnd, id), file);
  for (int id : {kAddress, kWebName}) ::EnableWindow(::GetDlgItem(m_hWnd, id), !file);
}

CString CMyLinkDlg::ChooseFile() {
  wchar_t path[MAX_PATH * 4] = {};
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFile = path;
  ofn.nMaxFile = DWORD(sizeof(path) / sizeof(path[0]));
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  // Cancelling and failing both give an empty string, which OnBrowse takes as no change.
  return ::GetOpenFileNameW(&ofn) ? CString(path) : CString();
}

void CMyLinkDlg::OnBrowse() {
  const CString chosen = ChooseFile();
  if (chosen.IsEmpty()) return;
  // Picks up what was typed in the other boxes, since WriteControls rewrites them all.
  ReadControls();
  m_filePath = chosen;
  WriteControls();
}

void CMyLinkDlg::OnEditSetFocus(int id) {
  ReadControls();
  CString* text = id == kFileName ? &m_fileName : id == kAddress ? &m_address : &m_webName;
  const std::wstring prompt = id == kAddress ? m_texts.webPrompt : m_texts.namePrompt;
  // The rule returns the text the box should hold on focus. Only when that differs from the
  // present text is the box cleared, so a typed entry and its caret are left alone.
  const std::wstring now = kv::panels::linkBoxOnFocus(text->GetString(), prompt);
  if (now != text->GetString()) {
    HWND box = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
    ::SendMessageW(box, WM_CLEAR, 0, 0);
    *text = now.c_str();
  }
}

void CMyLinkDlg::OnEditKillFocus(int id) {
  ReadControls();
  CString* text = id == kFileName ? &m_fileName : id == kAddress ? &m_address : &m_webName;
  const std::wstring prompt = id == kAddress ? m_texts.webPrompt : m_texts.namePrompt;
  const std::wstring now = kv::panels::linkBoxOnBlur(text->GetString(), prompt);
  if (now != text->GetString()) {
    *text = now.c_str();
    // The box has lost the focus, so rewriting the controls does not disturb a caret in it.
    WriteControls();
  }
}

void CMyLinkDlg::ShowError(const CString& text, const CString& title) {
  CommonMessageBox(text, title, 0, this);
}

void CMyLinkDlg::OnOK() {
  ReadControls();
  // The order of the initialisers must match the members of LinkEditorFields. The struct is passed
  // as a variable because its texts are read back after acceptance.
  kv::panels::LinkEditorFields fields{m_mode, m_filePath.GetString(), m_fileName.GetString(),
                                      m_address.GetString(), m_webName.GetString()};
  const kv::panels::LinkEditorResult result = kv::panels::linkEditorAccept(fields, m_texts);
  if (!result.accepted) {
    ShowError(result.errorText.c_str(), m_texts.errorTitle.c_str());
    // Returning without EndDialog keeps the dialog open with the boxes as they were.
    return;
  }
  m_fileName = fields.fileName.c_str();
  m_address = fields.address.c_str();
  m_webName = fields.webName.c_str();
  m_resultLink = result.link.c_str();
  m_resultName = result.name.c_str();
  WriteControls();
  EndDialog(IDOK);
}

BOOL CMyLinkDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kFileRadio || id == kWebRadio) {
    if (code == BN_CLICKED) OnModeChanged();
    return TRUE;
  }
  if (id == kBrowse && code == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  // Other notifications from these boxes are swallowed here and do not reach the base class.
  if (id == kFileName || id == kAddress || id == kWebName) {
    if (code == EN_SETFOCUS) OnEditSetFocus(id);
    if (code == EN_KILLFOCUS) OnEditKillFocus(id);
    return TRUE;
  }
  return CModelessDlg::OnCommand(wParam, lParam);
}

LRESULT CMyLinkDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class paints first; a line drawn earlier would be covered by its painting.
  const LRESULT result = CModelessDlg::WindowProc(message, wParam, lParam);
  if (message == WM_PAINT || message == WM_NCPAINT) {
    // The line between the file part and the web part.
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // GetDC covers the whole client area, not just the invalid part, so the full line at y 102 is
    // redrawn. It lies between the file boxes, ending at 74, and the web radio button at 114.
    if (HDC dc = ::GetDC(m_hWnd)) {
      HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(160, 220, 255));
      HGDIOBJ old = ::SelectObject(dc, pen);
      ::MoveToEx(dc, 14, 102, nullptr);
      ::LineTo(dc, client.right - 14, 102);
      ::SelectObject(dc, old);
      ::DeleteObject(pen);
      ::ReleaseDC(m_hWnd, dc);
    }
  }
  return result;
}
