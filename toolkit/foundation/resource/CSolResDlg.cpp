/*
 * Creates modal and modeless dialogs from resources or from templates in memory, adapting the
 * template on the way. Both routes meet in CreateIndirect, which lets hooks or the system dialog
 * font change the template, substitutes a font where needed, mirrors the layout for right-to-left
 * languages and then makes the window. OnInitDialog afterwards fills list and combo boxes from the
 * initialisation data stored under the template's name. The adjusted template copy belongs to the
 * dialog and lives only until the window has been made.
 */
#include "toolkit/foundation/resource/CSolResDlg.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/mfc/base/CException.h"
#include "platform/mfc/rules/DialogTemplateBytes.h"
#include "platform/mfc/window/CDialogTemplate.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

namespace {

CString g_strSystemDialogFace;
// 0 means not looked up yet, -1 means the lookup failed, and another value is the point size.
int g_nSystemDialogSize = 0;

}  // namespace

// Reads the font from a dialog template inside the common controls library and caches the outcome.
// Once a lookup has run, later calls get the cached answer whatever bAlternate they pass. On
// failure it returns FALSE and nPointSize receives -1.
BOOL SolGetSystemDialogFont(CString& strFace, int& nPointSize, BOOL bAlternate) {
  if (g_nSystemDialogSize == 0) {
    // Marking failure in advance means that each step that does not succeed leaves -1 behind, and
    // the lookup is not repeated.
    g_nSystemDialogSize = -1;
    if (HMODULE hComCtl = ::GetModuleHandleW(L"COMCTL32.DLL")) {
      CSolResourceBuffer buffer;
      const WORD wLang = g_ResourceManager->GetLangIdNeutral();
      CDialogTemplate dlgTemp;
      CString face;
      WORD nSize = 0;
      if (buffer.Load(hComCtl, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(bAlternate ? 1020 : 1006), wLang) &&
          buffer.GetData() &&
          dlgTemp.SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(buffer.GetData()),
                              UINT(buffer.GetSize())) &&
          dlgTemp.GetFont(face, nSize)) {
        g_strSystemDialogFace = face;
        g_nSystemDialogSize = nSize;
      }
    }
  }
  strFace = g_strSystemDialogFace;
  nPointSize = g_nSystemDialogSize;
  return g_nSystemDialogSize != -1;
}

// A size of 0 makes the next query look the font up again, and -1 makes it fail at once. A null
// face is stored as an empty string.
void SolSetSystemDialogFontCache(LPCWSTR lpszFace, int nPointSize) {
  g_strSystemDialogFace = lpszFace ? lpszFace : L"";
  g_nSystemDialogSize = nPointSize;
}

IMPLEMENT_DYNCREATE(CSolResDlg, CDialog)

BEGIN_MESSAGE_MAP(CSolResDlg, CDialog)
END_MESSAGE_MAP()

CSolResDlg::CSolResDlg() : m_lpszInitDataName(nullptr) {}

CSolResDlg::CSolResDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_lpszInitDataName(nullptr) {}

CSolResDlg::~CSolResDlg() { FreeAdjustedTemplate(); }

// Tries the resource manager's hook, then the paint manager's, and returns the first replacement
// as it is. Otherwise it works on a copy, changes the font if it qualifies and keeps the copy in
// m_hAdjustedTemplate. That pointer is valid until FreeAdjustedTemplate runs. MS Shell Dlg at 8
// points gives way to a system font of 8 points but stays when the system size is 9.
LPCDLGTEMPLATEW CSolResDlg::AdjustDialogTemplate(LPCDLGTEMPLATEW lpTemplate) {
  if (!lpTemplate) return nullptr;
  if (LPCDLGTEMPLATEW p = g_ResourceManager->OnAdjustDialogTemplate(lpTemplate, this, 0, 0)) return p;
  if (CSolPaintManager* pm = g_PaintManager.Get())
    if (LPCDLGTEMPLATE p =
            pm->OnAdjustDialogTemplate(reinterpret_cast<LPCDLGTEMPLATE>(lpTemplate), this, 0, 0))
      return reinterpret_cast<LPCDLGTEMPLATEW>(p);
  CDialogTemplate dlgTemp(lpTemplate);
  if (!dlgTemp.m_hTemplate) return lpTemplate;
  CString face;
  int nSize = 0;
  if (SolGetSystemDialogFont(face, nSize)) {
    CString own;
    WORD nOwnSize = 0;
    const BOOL bReadable = dlgTemp.GetFont(own, nOwnSize);
    // Only the old dialog faces give way, and only at the system's size: a template that
    // chose another size keeps its font.
    if (bReadable && (own == L"MS Sans Serif" || own == L"MS Shell Dlg") && own != face &&
        int(nOwnSize) == nSize)
      dlgTemp.SetFont(face, WORD(nSize));
  }
  // The dialog keeps the copy until it has been made from it.
  FreeAdjustedTemplate();
  // Detach hands the memory block to the dialog, so the local object's destructor does not free
  // it.
  m_hAdjustedTemplate = dlgTemp.Detach();
  return static_cast<LPCDLGTEMPLATEW>(::GlobalLock(m_hAdjustedTemplate));
}

// Clearing the handle makes a second call do nothing, which matters because both CreateIndirect
// and the destructor call this.
void CSolResDlg::FreeAdjustedTemplate() {
  if (!m_hAdjustedTemplate) return;
  ::GlobalUnlock(m_hAdjustedTemplate);
  ::GlobalFree(m_hAdjustedTemplate);
  m_hAdjustedTemplate = nullptr;
}

BOOL CSolResDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CSolResDlg::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // Remembering the name here is what later makes OnInitDialog load the initialisation data.
  m_lpszInitDataName = lpszTemplateName;
  // A numeric template id doubles as the help id unless one is already set.
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
    m_nIDHelp = UINT(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  HRSRC hRsrc = nullptr;
  HINSTANCE hInst =
      g_ResourceManager->FindResourceHandle(MAKEINTRESOURCEW(5), lpszTemplateName, nullptr, &hRsrc);
  if (!hInst || !hRsrc) return FALSE;
  HGLOBAL hTemplate = ::LoadResource(hInst, hRsrc);
  auto lpTemplate = hTemplate ? static_cast<LPCDLGTEMPLATEW>(::LockResource(hTemplate)) : nullptr;
  if (!lpTemplate) return FALSE;
  // Passes on the module in which the resource was found, which need not be the executable.
  const BOOL bResult = CreateIndirect(lpTemplate, pParentWnd, hInst);
  ::FreeResource(hTemplate);
  return bResult;
}

BOOL CSolResDlg::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd) {
  return CreateIndirect(lpDialogTemplate, pParentWnd, nullptr);
}

// A null module falls back to the executable and a null parent to the stored one. Each later step
// works on the result of the one before, so the font and the mirrored style both reach the window.
BOOL CSolResDlg::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!lpDialogTemplate) return FALSE;
  if (!hInst) hInst = ::GetModuleHandleW(nullptr);
  if (!pParentWnd) pParentWnd = m_pParentWnd;
  m_pParentWnd = pParentWnd;
  BOOL bResult = FALSE;
  // This path's own copies (another font, the mirrored layout), freed when it ends; the
  // adjusted copy is the dialog's, freed once the dialog has been made from it.
  CDialogTemplate fontCopy;
  CDialogTemplate rtlCopy;
  try {
    LPCDLGTEMPLATEW lpTemplate = AdjustDialogTemplate(lpDialogTemplate);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    CString face;
    WORD nSize = 0;
    const BOOL bFont = CDialogTemplate::GetFont(lpTemplate, face, nSize);
    const bool oldDbcsFace = bFont && ::GetSystemMetrics(SM_DBCSENABLED) &&
                             (face == L"MS Shell Dlg" || face == L"MS Sans Serif" || face == L"Helv");
    // The paint manager's normal face is used when the template names no font, or names an old
    // face on a double-byte system. An existing size is kept; a template without a font gets 8
    // points.
    if (!bFont || oldDbcsFace) {
      // Zeroed so that a missing paint manager or font leaves the face name empty, and the
      // template then stays unchanged.
      LOGFONTW lf = {};
      if (CSolPaintManager* pm = g_PaintManager.Get())
        if (pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle())
          ::GetObjectW(pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle(), sizeof lf, &lf);
      if (lf.lfFaceName[0] &&
          fontCopy.SetTemplate(lpTemplate, CDialogTemplate::GetTemplateSize(lpTemplate)) &&
          fontCopy.SetFont(lf.lfFaceName, bFont ? nSize : WORD(8)))
        lpTemplate = static_cast<LPCDLGTEMPLATEW>(::GlobalLock(fontCopy.m_hTemplate));
    }
    if (AllowLayoutRTL() && g_ResourceManager->OnQueryLangLayout() &&
        rtlCopy.SetTemplate(lpTemplate, CDialogTemplate::GetTemplateSize(lpTemplate))) {
      // The extended style lives in the copy; a hook's replacement is copied too.
      auto* pBytes = static_cast<BYTE*>(::GlobalLock(rtlCopy.m_hTemplate));
      // An extended template starts with the bytes 01 00 FF FF and keeps its extended style at
      // offset 8; a plain one keeps it at offset 4.
      const bool extended = pBytes[0] == 1 && pBytes[1] == 0 && pBytes[2] == 0xFF && pBytes[3] == 0xFF;
      const size_t at = extended ? 8 : 4;
      // The flag 0x00400000 shifted right by 16 is 0x40, which belongs in the third byte of the
      // little-endian style: byte 10 or byte 6 of the template.
      if (rtlCopy.m_dwTemplateSize >= at + 4) pBytes[at + 2] |= BYTE(WS_EX_LAYOUTRTL >> 16);
      lpTemplate = reinterpret_cast<LPCDLGTEMPLATEW>(pBytes);
    }
    bResult = CreateDlgIndirect(lpTemplate, pParentWnd, hInst);
  } catch (CException* e) {
    // An exception during creation is disposed of here and reported as a FALSE result with a modal
    // result of -1.
    e->Delete();
    m_nModalResult = -1;
    bResult = FALSE;
  }
  for (CDialogTemplate* pCopy : {&fontCopy, &rtlCopy})
    if (pCopy->m_hTemplate) ::GlobalUnlock(pCopy->m_hTemplate);
  // The dialog has been made from the adjusted copy; it is not needed any more.
  FreeAdjustedTemplate();
  return bResult;
}

INT_PTR CSolResDlg::DoModal() {
  m_lpszInitDataName = m_lpszTemplateName;
  return RunModal();
}

// A template name takes precedence over a template in memory. Returns -1 when no template can be
// obtained, and holds the resource until the modal run has ended.
INT_PTR CSolResDlg::RunModal() {
  LPCDLGTEMPLATEW lpTemplate = m_lpDialogTemplate;
  HINSTANCE hInst = ::GetModuleHandleW(nullptr);
  HGLOBAL hResource = nullptr;
  if (m_lpszTemplateName) {
    HRSRC hRsrc = nullptr;
    hInst = g_ResourceManager->FindResourceHandle(MAKEINTRESOURCEW(5), m_lpszTemplateName, nullptr, &hRsrc);
    hResource = hInst && hRsrc ? ::LoadResource(hInst, hRsrc) : nullptr;
    lpTemplate = hResource ? static_cast<LPCDLGTEMPLATEW>(::LockResource(hResource)) : nullptr;
  }
  if (!lpTemplate) return -1;
  const INT_PTR nResult = RunModalIndirect(lpTemplate, hInst);
  if (hResource) ::FreeResource(hResource);
  return nResult;
}

// Sends modal creation through the same font and mirroring steps as modeless creation.
BOOL CSolResDlg::CreateModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  return CreateIndirect(lpDialogTemplate, pParentWnd, hInst);
}

// Replays the stored entries as messages to the dialog's controls. Having no data counts as
// success, while data that cannot be loaded counts as failure.
BOOL CSolResDlg::ExecuteDlgInit(LPCWSTR lpszResourceName) {
  HRSRC hRsrc = nullptr;
  HINSTANCE hInst =
      g_ResourceManager->FindResourceHandle(MAKEINTRESOURCEW(240), lpszResourceName, nullptr, &hRsrc);
  if (!hInst || !hRsrc) return TRUE;  // no data
  HGLOBAL hData = ::LoadResource(hInst, hRsrc);
  const auto* pData = hData ? static_cast<const uint8_t*>(::LockResource(hData)) : nullptr;
  if (!pData) return FALSE;
  const size_t nSize = ::SizeofResource(hInst, hRsrc);
  const BOOL bResult = kv::mfc::WalkDialogInitData(
      pData, nSize, [this](uint16_t control, uint16_t message, const uint8_t* bytes, size_t length) {
        // The texts are ANSI and normally end in a zero; one that does not is ended here.
        std::string text(reinterpret_cast<const char*>(bytes), length);
        text = text.c_str();
        LRESULT answer = 0;
        if (message == 0x1234) {
          const int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0);
          // The length n includes the closing zero, so "abc" gives 4. If the conversion fails, one
          // zero character remains and the item gets an empty text.
          std::wstring wide(size_t(n > 0 ? n : 1), L'\0');
          if (n > 0) ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, &wide[0], n);
          COMBOBOXEXITEMW item = {};
          item.mask = CBEIF_TEXT;
          item.iItem = -1;
          item.pszText = &wide[0];
          answer =
              ::SendDlgItemMessageW(m_hWnd, control, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        } else if (message == 0x0401) {
          answer =
              ::SendDlgItemMessageA(m_hWnd, control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        } else if (message == 0x0403) {
          answer =
              ::SendDlgItemMessageA(m_hWnd, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        } else {
          // Entries with other message numbers are skipped without counting as errors.
          return true;
        }
        // -1 is the error answer of these insert messages.
        return answer != -1;
      });
  return bResult;
}

// Failed initialisation data skips the message to the child windows but does not stop the dialog.
BOOL CSolResDlg::OnInitDialog() {
  BOOL bDataOk = TRUE;
  if (m_lpszInitDataName)
    bDataOk = ExecuteDlgInit(m_lpszTemplateName ? m_lpszTemplateName : m_lpszInitDataName);
  if (bDataOk) SendMessageToDescendants(0x0364, 0, 0, TRUE, FALSE);
  LPCWSTR savedName = m_lpszTemplateName;
  LPCWSTR savedData = m_lpszInitDataName;
  // Both names are hidden while the base class runs, so that it finds no name to load the data by
  // a second time; they are put back afterwards.
  m_lpszTemplateName = nullptr;
  m_lpszInitDataName = nullptr;
  const BOOL bResult = CDialog::OnInitDialog();
  m_lpszTemplateName = savedName;
  m_lpszInitDataName = savedData;
  return bResult;
}
