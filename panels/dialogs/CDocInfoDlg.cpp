/*
 * Gathers facts about the open book into property categories and shows them in a two-page dialog.
 * The CPDFBook builders each return a new category, and OnInitDialog puts these into one store per
 * page, so the values are those of the moment the dialog opens. The position of a store in
 * m_stores is also the index of its tab: a tab change goes through CDocInfoTabWnd to ShowStore,
 * which hands the matching store to the grid. Strings come from resource ids, where a row's
 * description id is its name id plus one.
 */
#include "panels/dialogs/CDocInfoDlg.h"

#include <cwchar>
#include <string>

#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/SecurityHandler.h"
#include "engine/core/security/StandardSecurityHandler.h"
#include "engine/document/PdfDocument.h"
#include "panels/dialogs/PropertyDialogRules.h"
#include "panels/dialogs/PropertyDialogsResource.h"
#include "panels/dialogs/PropertyGridValues.h"
#include "platform/mfc/window/AfxDDX.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridComboBoxBar.h"
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"

namespace {

void AddText(CSolPropertyCategory* category, UINT nameId, UINT descriptionId, LPCWSTR text) {
  category->InsertItem(MakeTextProperty(nameId, descriptionId, text, TRUE), -1);
}

CString Std(const std::wstring& text) { return CString(text.c_str()); }

// What the book's security handler says: the cipher and the permissions the dialog shows.
kv::panels::DocSecurity BookSecurity(CPDFBook* book) {
  kv::panels::DocSecurity s;
  // A closed book has no document here, so encrypted, the cipher fields and assemble keep their
  // defaults; the same holds when the handler needs no decryption.
  PdfDocument* doc = book->IsOpen() ? book->GetPDFDoc() : nullptr;
  SecurityHandler* handler = doc ? doc->getSecurityHandler() : nullptr;
  if (handler && !handler->needsNoDecryption()) {
    s.encrypted = true;
    s.algorithm = static_cast<int>(handler->getCryptAlgorithm());
    s.keyLength = handler->getDocumentKeyLength();
    const auto* standard = dynamic_cast<StandardSecurityHandler*>(handler);
    // The assembly rule depends on the handler's revision. Only the standard handler has one to
    // ask, so other handlers are treated as revision 3.
    s.assemble = kv::panels::assemblyAllowed(
        handler->getPermissions(), standard ? standard->getRevision() : 3, handler->isOwnerAuthorized());
  }
  // These four come from the book and not from the handler, so they are filled for unencrypted
  // documents too.
  s.print = book->CanPrint();
  s.copy = book->CanCopy();
  s.annotate = book->IsOpen() && book->pdf && book->pdf->CanAddNotes();
  s.modify = book->CanModify();
  return s;
}

}  // namespace

// Returns a category even when the book is closed or the info object is not a dictionary; it then
// has no rows, and the caller can insert it without a check.
CSolPropertyCategory* CPDFBook::BuildDocumentInfoCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3003, 3004);
  if (!IsOpen() || !pdf) return category;
  PdfObject info;
  // The lock covers only the fetch of the info object; the strings are read from it after the
  // unlock.
  LockDocument();
  pdf->GetDocInfo(&info);
  UnlockDocument();
  if (info.isDict()) {
    // The table order is the display order. Only the name id is stored: Title uses 3014 for its
    // name and 3015 for its description.
    static const struct {
      UINT name;
      const char* key;
      bool date;
    } rows[] = {{3014, "Title", false},    {3016, "Author", false},  {3018, "Subject", false},
                {3020, "Keywords", false}, {3022, "Creator", false}, {3024, "CreationDate", true},
                {3026, "ModDate", true},   {3028, "Producer", false}};
    const CString am = LoadPropertyString(3002), pm = LoadPropertyString(3001);
    for (const auto& row : rows) {
      // Cleared for each row, so a key that GetInfoString leaves unwritten shows as empty text and
      // not as the previous row's value.
      wchar_t buffer[1024] = {};
      GetInfoString(&info, row.key, buffer, 1024);
      std::wstring text = buffer;
      // Dates are reformatted for display with the localized day-half marks; when a string
      // resource is missing, plain AM or PM takes its place.
      if (row.date)
        text = kv::panels::formatPdfDisplayDate(text, am.IsEmpty() ? L"AM" : static_cast<LPCWSTR>(am),
                                                pm.IsEmpty() ? L"PM" : static_cast<LPCWSTR>(pm));
      AddText(category, row.name, row.name + 1, text.c_str());
    }
  }
  info.release();
  return category;
}

// Unlike the document info category, this one has the same five rows for a closed book; the
// version then falls back to 0.0.
CSolPropertyCategory* CPDFBook::BuildPdfInfoCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3005, 3006);
  CString count;
  count.Format(L"%d", GetPageCount());
  AddText(category, 3030, 3031, count);
  // Starts as zeros, so the size text has defined input if GetPageCropBox writes nothing.
  double box[4] = {0, 0, 0, 0};
  GetPageCropBox(GetCurrentPage(), box);
  AddText(category, 3032, 3033, Std(kv::panels::pdfPageSizeText(box[0], box[1], box[2], box[3])));
  PdfDocument* doc = IsOpen() ? GetPDFDoc() : nullptr;
  AddText(category, 3034, 3035, Std(kv::panels::pdfVersionText(doc ? doc->getPdfVersion() : 0.0)));
  wchar_t path[260] = {};
  // A null info object with these underscored keys asks for facts about the file itself, not for
  // entries of the info dictionary.
  GetInfoString(nullptr, "_FILE_PATH_", path, 260);
  AddText(category, 3036, 3037, path);
  wchar_t length[30] = {};
  GetInfoString(nullptr, "_FILE_LENGTH_", length, 30);
  // The length arrives as decimal text. Empty text parses to 0, and the 64-bit result holds files
  // above 4 GB.
  const long long n = std::wcstoll(length, nullptr, 10);
  AddText(category, 3038, 3039,
          Std(kv::panels::pdfFileSizeText(n, static_cast<LPCWSTR>(LoadPropertyString(3000)))));
  return category;
}

CSolPropertyCategory* CPDFBook::BuildViewCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3068, 3069);
  AddText(category, 3070, 3071, LoadPropertyString(ReadsRightToLeft() ? 3073 : 3072));
  return category;
}

// The security state picks two strings: one describes the category itself, the other names the
// method in its single row.
CSolPropertyCategory* CPDFBook::BuildSecurityMethodCategory() {
  const kv::panels::DocSecurity security = BookSecurity(this);
  CSolPropertyCategory* category =
      MakePropertyCategory(3009, static_cast<UINT>(kv::panels::securityDescriptionStringId(security)));
  CString method = LoadPropertyString(static_cast<UINT>(kv::panels::securityMethodStringId(security)));
  // A nonzero key size means the method string is a format with a place for the bits. It is copied
  // first because Format overwrites method, which would otherwise be its own input.
  if (const int bits = kv::panels::securityKeyBits(security)) {
    CString format = method;
    method.Format(format, bits);
  }
  AddText(category, 3040, 3041, method);
  return category;
}

CSolPropertyCategory* CPDFBook::BuildRestrictionsCategory() {
  CSolPropertyCategory* category = MakePropertyCategory(3012, 3013);
  const std::array<bool, 9> allowed = kv::panels::restrictionRows(BookSecurity(this));
  const CString yes = LoadPropertyString(3043), no = LoadPropertyString(3044);
  // Name and description ids alternate, so row 0 uses 3045 and 3046 and row 8 uses 3061 and 3062.
  // The order of restrictionRows must match these strings.
  for (int i = 0; i < 9; ++i) AddText(category, 3045 + 2 * i, 3046 + 2 * i, allowed[i] ? yes : no);
  return category;
}

// bBefore is not looked at: if both phases of a change are reported, the second call finds the
// index already current and ShowStore returns.
BOOL CDocInfoTabWnd::OnSelectionChange(int nOld, int nNew, BOOL bBefore) {
  if (m_pOwner) m_pOwner->ShowStore(nNew);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CDocInfoDlg, CSolResizableDialog)

BEGIN_MESSAGE_MAP(CDocInfoDlg, CSolResizableDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDocInfoDlg::CDocInfoDlg(CWnd* pParent) : CSolResizableDialog(IDD_DOC_INFO, pParent), m_tabs(this) {
  // A dialog template can only create controls of registered classes, so both registrations must
  // come before the dialog window is made.
  CSolPropertyGridCtrl::RegisterWndClass();
  CSolTabWnd::RegisterTabWndClass();
}

CDocInfoDlg::~CDocInfoDlg() {
  // The window goes first because the grid has been handed a pointer to one of the stores deleted
  // next.
  if (m_hWnd) DestroyWindow();
  for (CSolPropertyStore* store : m_stores) delete store;
  m_stores.clear();
}

void CDocInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Control(pDX, IDC_PROPERTY_GRID, m_grid);
  DDX_Control(pDX, IDC_DOC_INFO_TABS, m_tabs);
}

void CDocInfoDlg::ShowStore(int index) {
  // m_nCurrentTab starts at -1, so the first call for page 0 passes this test. Indexes without a
  // store are ignored.
  if (index == m_nCurrentTab || index < 0 || index >= static_cast<int>(m_stores.size())) return;
  m_nCurrentTab = index;
  if (m_grid.m_hWnd) m_grid.SetPropertyStore(m_stores[index]);
}

BOOL CDocInfoDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_grid and m_tabs; the code below needs
  // their windows.
  CSolResizableDialog::OnInitDialog();
  ShowSizeGrip(FALSE);
  if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_DOC_INFO))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  // Both stores are made even without a book, so the tabs and their indexes stay the same and the
  // pages are merely empty.
  auto* description = new CSolPropertyStore(LoadPropertyString(3063));
  auto* security = new CSolPropertyStore(LoadPropertyString(3065));
  if (m_pBook) {
    description->InsertItem(m_pBook->BuildDocumentInfoCategory(), -1);
    description->InsertItem(m_pBook->BuildPdfInfoCategory(), -1);
    description->InsertItem(m_pBook->BuildViewCategory(), -1);
    security->InsertItem(m_pBook->BuildSecurityMethodCategory(), -1);
    security->InsertItem(m_pBook->BuildRestrictionsCategory(), -1);
  }
  if (CWnd* bar = m_grid.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridComboBoxBar)))
    bar->ShowWindow(SW_HIDE);
  if (CWnd* bar = m_grid.GetChildByRuntimeClass(RUNTIME_CLASS(CSolPropertyGridToolBar)))
    bar->ShowWindow(SW_HIDE);
  // Must come before the tabs are inserted and selected, as ShowStore rejects an index that has no
  // store yet. The order fixes 0 as description and 1 as security.
  m_stores.push_back(description);
  m_stores.push_back(security);

  std::vector<CSolPropertyGridWnd*> views;
  m_grid.GetGridViews(views);
  for (CSolPropertyGridWnd* view : views) {
    if (view->GetViewKind() != 2) continue;
    CRect client;
    view->GetClientRect(&client);
    // Splits the view evenly between its first two columns, less 3 pixels: a client width of 303
    // leaves 300, so each gets 150.
    const int w = client.Width() - 3;
    if (CSolGridCell* cell = view->GetCell(0, 0)) cell->SetExtent(w / 2, 0);
    if (CSolGridCell* cell = view->GetCell(1, 0)) cell->SetExtent(w / 2, 0);
  }
  // Runs after the bars are hidden and the widths set, so one pass covers both changes.
  m_grid.RecalcLayout();

  m_tabs.ModifyTabStyle(0, 0x1040, FALSE);
  m_tabs.InsertItem(description->GetName(), nullptr, TRUE, 0, -1, 0, FALSE);
  m_tabs.InsertItem(security->GetName(), nullptr, TRUE, 0, -1, 0, FALSE);
  // Moves and sizes nothing; SWP_FRAMECHANGED makes the window recompute its frame after the style
  // change above.
  m_tabs.SetWindowPos(
      nullptr, 0, 0, 0, 0,
      SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  m_tabs.SetSelection(0, FALSE, FALSE);
  ShowStore(0);  // a strip that answers no change for its first selection still shows the first page

  AddAnchor(m_tabs.m_hWnd, 0, 0, 100, 0);
  AddAnchor(m_grid.m_hWnd, 0, 0, 100, 100);
  AddAnchor(m_btnClose.m_hWnd, 100, 100);
  CenterWindow();
  return TRUE;
}

void CDocInfoDlg::OnSize(UINT nType, int cx, int cy) {
  CSolResizableDialog::OnSize(nType, cx, cy);
  // A size message can arrive while the dialog is being created, before the grid is attached,
  // hence the handle check.
  if (m_grid.m_hWnd) m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}
