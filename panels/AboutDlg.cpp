/*
 * Fills the about box when it opens. DoDataExchange attaches the control objects, and OnInitDialog
 * then sets the link addresses, the notices with their smaller font, and the version line. Items
 * absent from the template are skipped.
 */
#include "panels/AboutDlg.h"

#include <string>

#include "panels/ReaderDialogRules.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"

CAboutDlg::CAboutDlg() : CSolResizableDialog(kTemplateId) {}

// WM_SETFONT does not hand over the font, so the dialog owns it for as long as the text box may
// draw with it. The pointer stays null when there is no box.
CAboutDlg::~CAboutDlg() { delete m_pTextFont; }

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  // A resource library's older template may lack an item: that item stays a plain control.
  const struct {
    int id;
    CWnd* control;
  } items[] = {{kMailId, &m_mailLink}, {kWebId, &m_webLink}, {IDOK, &m_ok}, {kVersionId, &m_version}};
  for (const auto& item : items)
    if (::GetDlgItem(m_hWnd, item.id)) DDX_Control(pDX, item.id, *item.control);
}

CString CAboutDlg::LoadAcknowledgements(HINSTANCE instance) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(kAcknowledgementResource), L"DATA");
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  const DWORD size = found ? ::SizeofResource(instance, found) : 0;
  // The limit of 16 MiB also keeps the size within the int that the conversion takes.
  if (!bytes || size == 0 || size > 0x1000000) return CString();
  // The first call only counts the characters. The resource need not end in a NUL, so its size is
  // passed.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes, int(size), nullptr, 0);
  if (length <= 0) return CString();
  std::wstring text(size_t(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes, int(size), &text[0], length);
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return CString(text.c_str());
}

BOOL CAboutDlg::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  for (CSolHyperLinkButton* link : {&m_mailLink, &m_webLink}) {
    if (!link->m_hWnd) continue;
    CString address;
    // The address is the control's own caption, so editing the caption in a template changes where
    // the link leads.
    link->GetWindowText(address);
    link->m_strLinkAddress = address;
    link->SetTooltipTextStr(address);
  }
  ShowSizeGrip(FALSE);

  if (HWND box = ::GetDlgItem(m_hWnd, kTextId)) {
    ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowTextW(box, LoadAcknowledgements(::GetModuleHandleW(nullptr)));
    LOGFONTW lf = {};
    if (FindFontFamily(L"Arial", &lf)) {
      // A negative height asks for the height of the characters, without the leading.
      lf.lfHeight = -9;
      lf.lfWidth = 0;
    } else {
      HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
      if (!dialogFont || !::GetObjectW(dialogFont, sizeof(lf), &lf))
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
      // One ninth smaller than the dialog's font, truncated toward zero: -12 becomes -10.
      lf.lfHeight = lf.lfHeight * 8 / 9;
    }
    m_pTextFont = new CFont;
    if (m_pTextFont->CreateFontIndirect(&lf))
      ::SendMessageW(box, WM_SETFONT, WPARAM(m_pTextFont->GetSafeHandle()), TRUE);
  }

  wchar_t version[128] = {};
  GetModuleVersionString(nullptr, version);
  CString format;
  // A translated format must keep exactly one %s, since one wide string is passed.
  if (!format.LoadString(kVersionString)) format = L"Kaviro Version %s";
  CString line;
  line.Format(format, kv::panels::aboutVersionText(version).c_str());
  ::SetDlgItemTextW(m_hWnd, kVersionId, line);

  return TRUE;
}
