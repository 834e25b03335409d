/*
 * Runs the print dialog in one of two forms, its own template through CDialog or the system's
 * dialog with PrintHook, and answers afterwards which pages to print. Both forms meet in
 * InitControls, HandleCommand and AcceptChoice, so a change there affects both. SetBook must come
 * before DoModal, because the ranges, labels and preview depend on it. A printer change flows from
 * OnPrinterChanged to a fresh devModeCopy, then to UpdatePrinterCaps and SetPreviewPage. The
 * shared state to watch is the ownership of the global handles in m_pd, devModeCopy and the two
 * printer lists, and pageRanges, which the slider and the page queries both use.
 */
#include "panels/CMyPrintDialog.h"

#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "book/CPDFBook.h"
#include "panels/CPrintPreviewCtrl.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/os/OsVersion.h"

namespace {

// Items of template 30724.
enum : int {
  kHelp = 1038,
  kPrintToFile = 1040,
  kCollate = 1041,
  // These three ids must stay consecutive, because CheckRadioButton is given kAll to kPages as one
  // group.
  kAll = 1056,
  kCurrentPage = 1057,
  kPages = 1058,
  kFromPage = 1152,
  kToPage = 1153,
  kCopies = 1154,
  kPrinter = 1139,
  kProperties = 1025,
  kStatus = 1099,
  kType = 1098,
  kWhere = 1101,
  kComment = 1100,
  kLabelHint = 1122,
  kFitToMargins = 1126,
  kAutoRotate = 1127,
  kPagesText = 1128,
  kPaperText = 1131,
  kPageText = 1132,
  kDuplex = 1133,
  kSlider = 1134,
  kPositionText = 1135,
  kAsImage = 1157,
  kPreview = 1129,
  kPrintMarkup = 1158,
  kDirectPostScript = 6003,
  kInfoMessage = 65535,
};
constexpr int kTemplate = 30724;
// DEVMODEW's fixed part: the copies the dialog keeps are at least this large.
constexpr size_t kDevModeFixed = 220;
// Enough to use a printer and read its data. Administrative access is not asked for, since opening
// would then fail for ordinary users.
constexpr DWORD kPrinterAccess = PRINTER_ACCESS_USE | READ_CONTROL;

CMyPrintDialog* MakeDialog(DWORD flags, CWnd* parent) { return new CMyPrintDialog(flags, parent); }

// The (from, to) pairs handed in, each kept inside the document and in order.
kv::panels::PagePairs ClampedPairs(const std::vector<int>& pairs, int pages) {
  kv::panels::PagePairs out;
  // With no pages the upper bound becomes 1, because std::clamp needs a low bound that does not
  // exceed the high one.
  const int last = std::max(1, pages);
  // An odd value at the end is ignored. With 10 pages, {7, 3, 0, 99} becomes {3, 7, 1, 10}.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int a = std::clamp(pairs[i], 1, last), b = std::clamp(pairs[i + 1], 1, last);
    out.push_back(std::min(a, b));
    out.push_back(std::max(a, b));
  }
  return out;
}

// A printer's level-2 information (null when it cannot be opened or read); free with delete[].
PRINTER_INFO_2W* ReadPrinterInfo(const std::wstring& name, std::vector<BYTE>* buffer) {
  // The result and the strings it names lie inside *buffer, so they are valid only while the
  // caller keeps that vector unchanged.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, kPrinterAccess};
  HANDLE printer = nullptr;
  if (!::OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &defaults)) return nullptr;
  // The first GetPrinterW call has no buffer and only reports the size it needs. If it fails to do
  // so, needed stays 0 and the test below gives up; sizes of 64 MB and more are refused as well.
  DWORD needed = 0;
  ::GetPrinterW(printer, 2, nullptr, 0, &needed);
  PRINTER_INFO_2W* info = nullptr;
  if (needed >= sizeof(PRINTER_INFO_2W) && needed < (64u << 20)) {
    buffer->assign(needed, 0);
    if (::GetPrinterW(printer, 2, buffer->data(), needed, &needed))
      info = reinterpret_cast<PRINTER_INFO_2W*>(buffer->data());
  }
  ::ClosePrinter(printer);
  return info;
}

// Spooler strings may be null, and building a std::wstring from null is undefined.
std::wstring Text(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }

// The three names of a DEVNAMES block (empty texts without one).
struct DevNames {
  std::wstring driver, device, port;
};
DevNames ReadDevNames(HGLOBAL handle) {
  DevNames names;
  if (!handle) return names;
  const SIZE_T bytes = ::GlobalSize(handle);
  auto* block = static_cast<const DEVNAMES*>(::GlobalLock(handle));
  if (!block) return names;
  // The offsets in DEVNAMES count characters, not bytes, so the block is indexed as wchar_t. The
  // header is four WORDs, which makes offset 4 the first character after it.
  const auto* chars = reinterpret_cast<const wchar_t*>(block);
  const size_t count = bytes / sizeof(wchar_t);
  // Each name ends inside the block or is not read.
  auto at = [&](WORD offset) {
    std::wstring s;
    for (size_t i = offset; i < count && chars[i]; ++i) s += chars[i];
    return s;
  };
  if (bytes >= sizeof(DEVNAMES)) {
    names.driver = at(block->wDriverOffset);
    names.device = at(block->wDeviceOffset);
    names.port = at(block->wOutputOffset);
  }
  ::GlobalUnlock(handle);
  return names;
}

}  // namespace

PrintDialogMaker gMakePrintDialog = MakeDialog;
// While this is null, the constructor works with the default values of options.
PrintDialogOptionsReader gReadPrintDialogOptions = nullptr;

// Settings are brought into range first, then copied to the working members. SetOwnDialog comes
// last because it reads duplexEnable and copiesEnable when the system's dialog is chosen.
CMyPrintDialog::CMyPrintDialog(DWORD flags, CWnd* parent) : CPrintDialog(FALSE, flags, parent) {
  if (gReadPrintDialogOptions) gReadPrintDialogOptions(&options);
  options.duplexDirection = kv::panels::duplexDirection(options.duplexDirection);
  // A feature that is switched off must not stay applied from a stored setting, because the user
  // would have no control to turn it off.
  if (options.autoFitEnable == 0) options.autoFitApply = 0;
  if (options.imageEnable < 1) options.imageApply = 0;
  if (options.imageDpi <= 0) options.imageDpi = 600;
  fitToMargins = options.autoFitApply != 0;
  autoRotateCenter = options.autoRotateApply != 0;
  printAsImage = options.imageApply != 0;
  imageResolution = options.imageDpi;
  printMarkup = true;
  const OsVersion os = osVersion();
  const int major = (int)os.major, minor = (int)os.minor;
  SetOwnDialog((major >= 6 && minor >= 1) || options.protectedMode);
}

CMyPrintDialog::~CMyPrintDialog() {
  // Runs while devModeCopy is still set, because it compares the listed handles with it and skips
  // a match. The copy is then freed once, and only if this object owns it and m_pd does not name
  // it.
  FreePrinterHandles();
  if (ownsCopy && devModeCopy && devModeCopy != m_pd.hDevMode) ::GlobalFree(devModeCopy);
  devModeCopy = nullptr;
}

void CMyPrintDialog::SetOwnDialog(bool own) {
  ownDialog = own;
  if (own) {
    m_lpszTemplateName = MAKEINTRESOURCEW(kTemplate);
    m_nIDHelp = kTemplate;
    // The own dialog edits a private copy of the DEVMODE, so cancelling can give the creator's
    // settings back untouched.
    keepOwnDevMode = true;
    creatorMode = creatorNames = nullptr;
  } else {
    m_lpszTemplateName = nullptr;
    // The system's dialog needs a private copy only if duplex or copies are handled here.
    // Otherwise devModeCopy is just another name for m_pd.hDevMode and must not be freed.
    keepOwnDevMode = options.duplexEnable != 0 || options.copiesEnable != 0;
  }
}

// Page numbers count from 1. The book is kept as a plain pointer and never deleted here, so it
// must outlive the dialog.
void CMyPrintDialog::SetBook(CPDFBook* printBook, int pageCount, int currentPage) {
  book = printBook;
  pages = pageCount;
  current = currentPage;
  previewPage = currentPage;
}

INT_PTR CMyPrintDialog::DoModal() {
  // Registers the trackbar class used by the slider. A template that contains an unregistered
  // control class cannot be created.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (ownDialog) {
    // Calls CDialog directly, past CPrintDialog, so the system's print dialog is not opened. A
    // result of -1 means the window could not be created.
    const INT_PTR result = CDialog::DoModal();
    if (result != -1) return result;
    // Without the template the system's dialog runs alone.
    SetOwnDialog(false);
  }
  // The hook is installed only together with a custom template. lCustData carries this object to
  // WM_INITDIALOG, the one message that delivers the PRINTDLGW.
  if (m_pd.Flags & PD_ENABLEPRINTTEMPLATE) {
    m_pd.Flags |= PD_ENABLEPRINTHOOK;
    m_pd.lpfnPrintHook = PrintHook;
    m_pd.lCustData = reinterpret_cast<LPARAM>(this);
  }
  const INT_PTR result = CPrintDialog::DoModal();
  // The window is gone by now, and a later use of m_pd must not call the hook with old data.
  hookWindow = nullptr;
  m_pd.Flags &= ~PD_ENABLEPRINTHOOK;
  m_pd.lpfnPrintHook = nullptr;
  return result;
}

UINT_PTR CALLBACK CMyPrintDialog::PrintHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* pd = reinterpret_cast<PRINTDLGW*>(lParam);
    auto* self = pd ? reinterpret_cast<CMyPrintDialog*>(pd->lCustData) : nullptr;
    if (!self) return TRUE;
    ::SetPropW(dialog, L"KaviroPrintDialog", self);
    self->hookWindow = dialog;
    self->InitControls();
    return TRUE;
  }
  // Messages after WM_INITDIALOG find the object through the window property. Those that arrive
  // before it is set are left to the system.
  auto* self = static_cast<CMyPrintDialog*>(::GetPropW(dialog, L"KaviroPrintDialog"));
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // A nonzero answer keeps OK from the system, so an invalid page range leaves the dialog
      // open.
      if (id == IDOK) return self->AcceptChoice() ? FALSE : TRUE;
      // The system handles its own controls first; the dialog's work follows.
      if (id == kPrinter || id == kAll || id == kCurrentPage || id == kPages || id == kProperties) {
        ::PostMessageW(dialog, WM_APP + 30, wParam, lParam);
        return FALSE;
      }
      return self->HandleCommand(id, code) ? TRUE : FALSE;
    }
    // The posted command comes back here with its original wParam, after the system has updated
    // its radio buttons or printer selection.
    case WM_APP + 30:
      self->HandleCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      // Other scroll bars send WM_HSCROLL too; lParam tells which control it came from.
      if (reinterpret_cast<HWND>(lParam) == self->Item(kSlider)) self->OnSlider();
      return FALSE;
    case WM_DESTROY:
      ::RemovePropW(dialog, L"KaviroPrintDialog");
      return FALSE;
    default:
      return FALSE;
  }
}

// InitControls calls CDialog::OnInitDialog itself for the own dialog, so the base class is not
// called here as well.
BOOL CMyPrintDialog::OnInitDialog() {
  InitControls();
  return TRUE;
}

void CMyPrintDialog::InitControls() {
  // The caller's PRINTDLG flags can only take options away, never switch them on.
  if (m_pd.Flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE)) options.printToFileEnable = 0;
  if (m_pd.Flags & PD_NOSELECTION) options.rangeEnable = 0;
  // Without this flag the caller does not expect copies in the DEVMODE, and OnCollate then leaves
  // it alone.
  if (!(m_pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE)) options.copiesEnable = 0;
  if (ownDialog) {
    CDialog::OnInitDialog();
    ShowItem(kHelp, false, false);
    // Kept for OnCancel, because m_pd is about to be pointed at the handles of a listed printer.
    creatorMode = m_pd.hDevMode;
    creatorNames = m_pd.hDevNames;
    DWORD needed = 0, count = 0;
    const DWORD kinds = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    ::EnumPrintersW(kinds, nullptr, 2, nullptr, 0, &needed, &count);
    // The first EnumPrintersW call only measures. With no printers needed stays 0, and the second
    // call is skipped.
    std::vector<BYTE> buffer(needed);
    if (needed && ::EnumPrintersW(kinds, nullptr, 2, buffer.data(), needed, &needed, &count)) {
      const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
      for (DWORD i = 0; i < count; ++i)
        if (list[i].pPrinterName)
          ::SendMessageW(Item(kPrinter), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].pPrinterName));
    }
    // The names are read back from the box, in the box's own order. Index i in printerModes and
    // printerNames then means entry i of the box, which OnPrinterChanged relies on.
    const int entries = static_cast<int>(::SendMessageW(Item(kPrinter), CB_GETCOUNT, 0, 0));
    const std::wstring wanted = ReadDevNames(creatorNames).device;
    // If the creator's printer is not in the list, the first entry is taken.
    int chosen = 0;
    for (int i = 0; i < std::max(0, entries); ++i) {
      const std::wstring name = [&] {
        const LRESULT length = ::SendMessageW(Item(kPrinter), CB_GETLBTEXTLEN, i, 0);
        std::wstring s(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
        if (length > 0) ::SendMessageW(Item(kPrinter), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data()));
        return s;
      }();
      HGLOBAL mode = nullptr, names = nullptr;
      BuildPrinterHandles(name, &mode, &names);
      // Null handles of an unreadable printer are stored too, or every later index would be off by
      // one.
      printerModes.push_back(mode);
      printerNames.push_back(names);
      if (name == wanted) chosen = i;
    }
    if (entries > 0) {
      ::SendMessageW(Item(kPrinter), CB_SETCURSEL, chosen, 0);
      m_pd.hDevNames = printerNames[chosen];
      m_pd.hDevMode = printerModes[chosen];
    }
    // The preview control does not exist yet at this point, so SetPreviewPage skips it.
    // UpdatePrinterCaps is called again further down to fill it.
    OnPrinterChanged();
  }
  if (!options.infoMessage.empty()) {
    const std::wstring message = kv::panels::infoMessageText(options.infoMessage);
    RECT client, ok, status;
    ::GetClientRect(Dlg(), &client);
    ::GetWindowRect(Item(IDOK), &ok);
    ::GetWindowRect(Item(kStatus), &status);
    ::MapWindowPoints(nullptr, Dlg(), reinterpret_cast<POINT*>(&ok), 2);
    // The button was mapped to client coordinates above, so this is the space below OK; it also
    // serves as the side margin of the message.
    const int margin = client.bottom - ok.bottom;
    const int lineHeight = status.bottom - status.top;
    const int lines = kv::panels::infoMessageLines(message);
    HWND text =
        ::CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER,
                          client.left + margin, client.bottom, client.right - 2 * margin, lines * lineHeight,
                          Dlg(), reinterpret_cast<HMENU>(kInfoMessage), nullptr, nullptr);
    // A new static control starts with the system font, so it is given the dialog's.
    if (text) ::SendMessageW(text, WM_SETFONT, ::SendMessageW(Dlg(), WM_GETFONT, 0, 0), FALSE);
    // The window grows downwards to make room for the text. Two lines of 16 with a margin of 12
    // add 32 + 6 = 38 pixels.
    RECT window;
    ::GetWindowRect(Dlg(), &window);
    ::SetWindowPos(Dlg(), nullptr, 0, 0, window.right - window.left,
                   window.bottom - window.top + lines * lineHeight + margin / 2, SWP_NOMOVE | SWP_NOZORDER);
  }
  Check(kFitToMargins, options.autoFitApply != 0);
  ShowItem(kFitToMargins, options.autoFitEnable >= 1, options.autoFitEnable >= 1);
  Check(kAutoRotate, options.autoRotateApply != 0);
  ::EnableWindow(Item(kAutoRotate), options.autoRotateEnable > 0);
  Check(kAsImage, options.imageApply != 0);
  // The box stays hidden, but its check still carries imageApply to AcceptChoice, which reads it
  // into printAsImage.
  ShowItem(kAsImage, false, options.imageEnable >= 1);
  ShowItem(kDirectPostScript, false, false);
  if (!options.duplexEnable) ShowItem(kDuplex, false, false);
  for (int id : {kAll, kCurrentPage, kPages, kPagesText}) ::EnableWindow(Item(id), options.rangeEnable > 0);
  // Starting on a page range needs both the option and the caller's PD_PAGENUMS flag.
  const int range = options.rangeEnable > 0 && (m_pd.Flags & PD_PAGENUMS) ? kPages : kAll;
  ::CheckRadioButton(Dlg(), kAll, kPages, range);

  // Without an open book both labels stay empty and the hint reads "( - )".
  wchar_t first[10] = {}, last[10] = {};
  if (book && book->IsOpen()) {
    book->GetPageLabel(1, first, 10);
    book->GetPageLabel(pages, last, 10);
  }
  wchar_t hint[40];
  std::swprintf(hint, 40, L"(%ls - %ls)", first, last);
  SetItemText(kLabelHint, hint);

  previewPage = current;
  if (range == kAll) {
    pageRanges = {1, std::max(1, pages)};
  } else {
    // Ranges handed in by the caller may lie outside this book, so they are limited before they
    // are shown.
    pageRanges = ClampedPairs(pageRanges, pages);
    ShowPageRanges();
  }
  if (!keepOwnDevMode) {
    devModeCopy = m_pd.hDevMode;
    // In the own dialog OnPrinterChanged has normally made the copy already. This branch serves
    // the system's dialog and leaves an existing copy alone.
    ownsCopy = false;
  } else if (!devModeCopy && m_pd.hDevMode) {
    devModeCopy = CopyDevMode(m_pd.hDevMode);
    ownsCopy = devModeCopy != nullptr;
  }
  preview = std::make_unique<CPrintPreviewCtrl>();
  if (HWND item = Item(kPreview)) preview->SubclassWindow(item);
  UpdatePrinterCaps();
  // Must follow UpdatePrinterCaps, which decides whether the duplex box is enabled.
  ApplyDuplexDefault();
  Check(kPrintMarkup, true);
  printMarkup = true;
}

BOOL CMyPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // OK and Cancel are left to the base class, so that they reach OnOK and OnCancel.
  if (id != IDOK && id != IDCANCEL && HandleCommand(id, code)) return TRUE;
  return CPrintDialog::OnCommand(wParam, lParam);
}

LRESULT CMyPrintDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL && m_hWnd && reinterpret_cast<HWND>(lParam) == Item(kSlider)) OnSlider();
  return CPrintDialog::WindowProc(message, wParam, lParam);
}

// True means the command is used up. Both OnCommand and PrintHook pass that on, so false lets the
// base class or the system go on with it.
bool CMyPrintDialog::HandleCommand(int id, int code) {
  switch (id) {
    case kFitToMargins:
    case kAutoRotate:
    case kPrintMarkup:
      if (code != BN_CLICKED) return false;
      OnOptionClicked(id);
      return true;
    case kPrinter:
      if (code != CBN_SELCHANGE) return false;
      OnPrinterChanged();
      return true;
    case kProperties:
      if (code != BN_CLICKED) return false;
      OnProperties();
      return true;
    case kAll:
    case kCurrentPage:
    case kPages:
      if (code != BN_CLICKED) return false;
      OnRangeChosen(id);
      return true;
    case kPagesText:
      if (code == EN_CHANGE) {
        OnPagesChanged();
        return true;
      }
      if (code == EN_KILLFOCUS) {
        OnPagesKillFocus();
        return true;
      }
      return false;
    case kCollate:
      if (code != BN_CLICKED) return false;
      OnCollate();
      // The system's dialog has its own work to do for its collate box, so there the click is
      // reported as not handled.
      return !ownDialog ? false : true;
    case kDuplex:
      if (code != BN_CLICKED) return false;
      OnDuplex();
      return true;
    default:
      return false;
  }
}

void CMyPrintDialog::OnOK() {
  if (AcceptChoice()) EndDialog(IDOK);
}

void CMyPrintDialog::OnCancel() {
  if (ownDialog) {
    // The listed handles are no longer named by m_pd after this, so the destructor can free them.
    m_pd.hDevMode = creatorMode;
    m_pd.hDevNames = creatorNames;
  }
  EndDialog(IDCANCEL);
}

// Takes over the choices in the order settings, range, handles. The one refusal, an unreadable
// page range, happens before any flag or handle in m_pd has changed, so the user can correct the
// text and try again.
bool CMyPrintDialog::AcceptChoice() {
  printAsImage = Checked(kAsImage);
  if (options.copiesEnable) OnCollate();
  const int range = RangeChoice();
  if (range == kPages) {
    if (!ParsePages()) {
      const std::wstring text = String(2651);
      AfxMessageBox(text.empty() ? L"Invalid page range." : text.c_str(), MB_OK | MB_ICONEXCLAMATION);
      ::SetFocus(Item(kPagesText));
      return false;
    }
    m_pd.Flags = (m_pd.Flags & ~PD_SELECTION) | PD_PAGENUMS;
  } else if (range == kCurrentPage) {
    // The current page is reported as a selection, with pageRanges holding the one page.
    m_pd.Flags = (m_pd.Flags & ~PD_PAGENUMS) | PD_SELECTION;
    pageRanges = {current, current};
  } else {
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    pageRanges = {1, std::max(1, pages)};
  }
  // The range in m_pd counts selected pages, not page numbers: for pages 3 to 5 it is 1 to 3.
  // GetPageAt turns such a number back into a page of the book.
  const int total = kv::panels::totalSelectedPages(pageRanges);
  m_pd.nFromPage = 1;
  m_pd.nToPage = static_cast<WORD>(total);
  // The hook runs before the system handles OK, so its from and to boxes are given the same values
  // as m_pd.
  if (range == kPages) {
    ::SetDlgItemInt(Dlg(), kFromPage, 1, FALSE);
    ::SetDlgItemInt(Dlg(), kToPage, static_cast<UINT>(static_cast<WORD>(total)), FALSE);
  }
  if (!ownDialog) return true;
  // The chosen printer's DEVNAMES goes to the application; its DEVMODE is the dialog's copy.
  for (HGLOBAL& names : printerNames)
    if (names == m_pd.hDevNames) names = nullptr;
  // Ownership passes to m_pd. Clearing the pointer and the flag keeps the destructor from freeing
  // a handle the application now uses, while the listed DEVMODE that m_pd named before becomes
  // free to release.
  if (ownsCopy && devModeCopy) {
    m_pd.hDevMode = devModeCopy;
    devModeCopy = nullptr;
    ownsCopy = false;
  }
  // The device context is built from the handles in m_pd, so both must be final by now.
  CreatePrinterDC();
  if (CWinApp* app = AfxGetApp()) app->SelectPrinter(m_pd.hDevNames, m_pd.hDevMode, TRUE);
  return true;
}

void CMyPrintDialog::ApplySelectedPrinter() {
  // Does nothing if the copy is borrowed or already handed over, as it is after the own dialog was
  // accepted.
  if (!keepOwnDevMode || !ownsCopy || !devModeCopy) return;
  m_pd.hDevMode = devModeCopy;
  devModeCopy = nullptr;
  ownsCopy = false;
  CreatePrinterDC();
  if (CWinApp* app = AfxGetApp()) app->SelectPrinter(m_pd.hDevNames, m_pd.hDevMode, TRUE);
}

// The handle is freed only if it is owned and m_pd does not name it; in either case the dialog
// forgets it.
void CMyPrintDialog::ReleaseDevModeCopy() {
  if (ownsCopy && devModeCopy && devModeCopy != m_pd.hDevMode) ::GlobalFree(devModeCopy);
  devModeCopy = nullptr;
  ownsCopy = false;
}

void CMyPrintDialog::FreePrinterHandles() {
  // A handle the PRINTDLG still names is the class library's to free.
  for (std::vector<HGLOBAL>* list : {&printerModes, &printerNames})
    for (HGLOBAL h : *list)
      if (h && h != m_pd.hDevMode && h != m_pd.hDevNames && h != devModeCopy) ::GlobalFree(h);
  printerModes.clear();
  printerNames.clear();
}

int CMyPrintDialog::GetPageCount() const {
  // The tests go from the most specific flag to the least: the current page, no range at all,
  // explicit ranges, a selection without ranges, and last the from and to numbers. GetPageAt must
  // use the same order, or count and pages would disagree.
  const DWORD flags = m_pd.Flags;
  if (flags & PD_CURRENTPAGE) return pages > 0 ? 1 : 0;
  if (!(flags & (PD_PAGENUMS | PD_SELECTION))) return pages;
  if (!pageRanges.empty()) return kv::panels::totalSelectedPages(ClampedPairs(pageRanges, pages));
  if (flags & PD_SELECTION) return pages > 0 ? 1 : 0;
  return kv::panels::totalSelectedPages(ClampedPairs({m_pd.nFromPage, m_pd.nToPage}, pages));
}

int CMyPrintDialog::GetPageAt(int sequence) const {
  // The sequence counts from 1, and 0 stands for no such page.
  if (sequence < 1 || sequence > GetPageCount()) return 0;
  const DWORD flags = m_pd.Flags;
  if (flags & PD_CURRENTPAGE) return current;
  if (!(flags & (PD_PAGENUMS | PD_SELECTION))) return sequence;
  if (!pageRanges.empty()) return kv::panels::pageAtSequence(ClampedPairs(pageRanges, pages), sequence);
  if (flags & PD_SELECTION) return current;
  return kv::panels::pageAtSequence(ClampedPairs({m_pd.nFromPage, m_pd.nToPage}, pages), sequence);
}

// ---- controls ----------------------------------------------------------------------------

bool CMyPrintDialog::Checked(int id) const {
  return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CMyPrintDialog::Check(int id, bool on) {
  ::SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CMyPrintDialog::ShowItem(int id, bool show, bool enable) {
  // The item need not be in the template in use; a missing one is skipped.
  if (HWND item = Item(id)) {
    ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
    ::EnableWindow(item, enable);
  }
}

void CMyPrintDialog::SetItemText(int id, const std::wstring& text) {
  ::SetDlgItemTextW(Dlg(), id, text.c_str());
}

std::wstring CMyPrintDialog::ItemText(int id) const {
  HWND item = Item(id);
  const int length = item ? ::GetWindowTextLengthW(item) : 0;
  // Room for the terminating null is added first. The final length comes from what was actually
  // copied, so a missing item gives an empty text.
  std::wstring s(static_cast<size_t>(std::max(0, length)) + 1, L'\0');
  const int got = item ? ::GetWindowTextW(item, s.data(), static_cast<int>(s.size())) : 0;
  s.resize(static_cast<size_t>(std::max(0, got)));
  return s;
}

std::wstring CMyPrintDialog::String(int id) const {
  CString s;
  if (!s.LoadString(static_cast<UINT>(id))) return std::wstring();
  return std::wstring(static_cast<LPCWSTR>(s));
}

int CMyPrintDialog::RangeChoice() const {
  if (::IsDlgButtonChecked(Dlg(), kPages) == BST_CHECKED) return kPages;
  if (::IsDlgButtonChecked(Dlg(), kCurrentPage) == BST_CHECKED) return kCurrentPage;
  // Also the answer if none of the three buttons is checked.
  return kAll;
}

bool CMyPrintDialog::ParsePages() {
  CPDFBook* b = book;
  // With an open book an entry is looked up as a page label, so text such as "iv" can be resolved.
  // Without one it is read as a plain number.
  const kv::panels::PageLookup lookup = [b](const std::wstring& key) {
    if (b && b->IsOpen()) return b->FindPageByLabel(key.c_str());
    return kv::panels::leadingPageNumber(key);
  };
  kv::panels::PagePairs pairs;
  const bool ok = kv::panels::parsePageRanges(ItemText(kPagesText), pages, lookup, &pairs, &normalisedRange);
  // pageRanges is replaced even if parsing fails, so callers test the result before using
  // pageRanges[0].
  pageRanges = pairs;
  return ok;
}

void CMyPrintDialog::ShowPageRanges() { SetItemText(kPagesText, kv::panels::formatPageRanges(pageRanges)); }

void CMyPrintDialog::OnRangeChosen(int id) {
  // The system's dialog switches its own radio buttons; in the own dialog it is done here.
  if (ownDialog) ::CheckRadioButton(Dlg(), kAll, kPages, id);
  pageRanges.clear();
  // Choosing all pages keeps the page now in the preview, while the other two choices move it.
  int target = previewPage;
  if (id == kAll) {
    pageRanges = {1, std::max(1, pages)};
  } else if (id == kCurrentPage) {
    pageRanges = {current, current};
    target = current;
  } else {
    if (!ParsePages()) return;
    target = pageRanges[0];
  }
  if (target >= 1 && target <= pages) SetPreviewPage(target);
}

// Typing in the box selects the page range button, so the text counts without an extra click.
void CMyPrintDialog::OnPagesChanged() {
  ::CheckRadioButton(Dlg(), kAll, kPages, kPages);
  // The order of the tests matters, since pageRanges[0] may only be read after a successful parse.
  if (ParsePages() && pageRanges[0] >= 1 && pageRanges[0] <= pages) SetPreviewPage(pageRanges[0]);
}

void CMyPrintDialog::OnPagesKillFocus() {
  if (RangeChoice() != kPages) return;
  // Unreadable text is replaced by the parser's normalised form once the user leaves the box, not
  // while typing.
  if (!ParsePages()) SetItemText(kPagesText, normalisedRange);
}

void CMyPrintDialog::OnOptionClicked(int id) {
  const bool on = Checked(id);
  if (id == kFitToMargins) fitToMargins = on;
  if (id == kAutoRotate) autoRotateCenter = on;
  if (id == kPrintMarkup) printMarkup = on;
  // These options affect how the page is laid out or drawn, so the same page is shown again.
  SetPreviewPage(previewPage);
}

void CMyPrintDialog::OnSlider() {
  const int position = static_cast<int>(::SendMessageW(Item(kSlider), TBM_GETPOS, 0, 0));
  // The slider counts selected pages rather than page numbers, so its position is translated
  // through pageRanges.
  const int page = kv::panels::pageAtSequence(pageRanges, position);
  if (page >= 1) SetPreviewPage(page);
}

// ---- printers ----------------------------------------------------------------------------

bool CMyPrintDialog::BuildPrinterHandles(const std::wstring& printer, HGLOBAL* devMode,
                                         HGLOBAL* devNames) const {
  *devMode = *devNames = nullptr;
  // Holds the printer data that info and its strings point into, so it must live until both blocks
  // are built.
  std::vector<BYTE> buffer;
  PRINTER_INFO_2W* info = ReadPrinterInfo(printer, &buffer);
  if (!info) return false;
  if (const DEVMODEW* mode = info->pDevMode) {
    const BYTE* end = buffer.data() + buffer.size();
    const auto* start = reinterpret_cast<const BYTE*>(mode);
    // The driver's DEVMODE lies inside the buffer the spooler filled, or is not copied.
    if (start >= buffer.data() && start + offsetof(DEVMODEW, dmFields) <= end) {
      // Copies the public part and the driver's private part, but not past the end of the buffer.
      // The block itself is never smaller than the full fixed part: with dmSize 156 and
      // dmDriverExtra 1000, 1156 bytes are copied into 1220, and the rest stays zero.
      const size_t have =
          std::min<size_t>(static_cast<size_t>(mode->dmSize) + mode->dmDriverExtra, end - start);
      const size_t size = kDevModeFixed + mode->dmDriverExtra;
      if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max(size, have))) {
        if (void* p = ::GlobalLock(block)) {
          std::memcpy(p, mode, have);
          ::GlobalUnlock(block);
          *devMode = block;
        } else {
          ::GlobalFree(block);
        }
      }
    }
  }
  const std::vector<uint8_t> names =
      kv::panels::buildDevNames(Text(info->pDriverName), printer, Text(info->pPortName));
  if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, names.size())) {
    if (void* p = ::GlobalLock(block)) {
      std::memcpy(p, names.data(), names.size());
      ::GlobalUnlock(block);
      *devNames = block;
    } else {
      ::GlobalFree(block);
    }
  }
  // Only the names decide success. A printer without a usable DEVMODE still returns true, with
  // *devMode null.
  return *devNames != nullptr;
}

HGLOBAL CMyPrintDialog::CopyDevMode(HGLOBAL devMode) const {
  if (!devMode) return nullptr;
  const SIZE_T bytes = ::GlobalSize(devMode);
  auto* mode = static_cast<const DEVMODEW*>(::GlobalLock(devMode));
  if (!mode) return nullptr;
  HGLOBAL copy = nullptr;
  // dmSize and dmDriverExtra lie just before dmFields, so a block of at least 72 bytes is enough
  // to read both.
  if (bytes >= offsetof(DEVMODEW, dmFields)) {
    const size_t have = std::min<size_t>(static_cast<size_t>(mode->dmSize) + mode->dmDriverExtra, bytes);
    const size_t size = std::max(kDevModeFixed + mode->dmDriverExtra, have);
    copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (void* p = copy ? ::GlobalLock(copy) : nullptr) {
      std::memcpy(p, mode, have);
      ::GlobalUnlock(copy);
    }
  }
  ::GlobalUnlock(devMode);
  return copy;
}

void CMyPrintDialog::OnPrinterChanged() {
  if (ownDialog) {
    const LRESULT selected = ::SendMessageW(Item(kPrinter), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 without a selection. The texts are then emptied and m_pd keeps its
    // handles.
    if (selected < 0 || static_cast<size_t>(selected) >= printerNames.size()) {
      for (int id : {kStatus, kType, kWhere, kComment}) SetItemText(id, L"");
    } else {
      m_pd.hDevMode = printerModes[selected];
      m_pd.hDevNames = printerNames[selected];
      std::vector<BYTE> buffer;
      const std::wstring name = ReadDevNames(m_pd.hDevNames).device;
      if (PRINTER_INFO_2W* info = ReadPrinterInfo(name, &buffer)) {
        SetItemText(kWhere, Text(info->pPortName));
        SetItemText(kType, Text(info->pDriverName));
        SetItemText(kComment, Text(info->pComment));
        const auto strings = [this](int id) { return String(id); };
        SetItemText(kStatus, kv::panels::printerStatusLine(info->Status, info->cJobs, strings));
      }
    }
  }
  if (keepOwnDevMode) {
    // Changes made to the previous printer's copy are dropped here, because a DEVMODE belongs to
    // one driver.
    ReleaseDevModeCopy();
    devModeCopy = CopyDevMode(m_pd.hDevMode);
    ownsCopy = devModeCopy != nullptr;
  } else {
    devModeCopy = m_pd.hDevMode;
    ownsCopy = false;
  }
  // The orientation must be settled before UpdatePrinterCaps, which creates a device context from
  // this DEVMODE and takes the paper size from it.
  MatchOrientationToFirstPage(devModeCopy);
  UpdatePrinterCaps();
  ApplyDuplexDefault();
}

void CMyPrintDialog::MatchOrientationToFirstPage(HGLOBAL devMode) { MatchDevModeToFirstPage(devMode, book); }

void MatchDevModeToFirstPage(HGLOBAL devMode, CPDFBook* book) {
  if (!devMode || !book || !book->IsOpen()) return;
  // Each field used below lies before dmPrintQuality, so a block that reaches this far can be read
  // and changed.
  if (::GlobalSize(devMode) < offsetof(DEVMODEW, dmPrintQuality)) return;
  auto* mode = static_cast<DEVMODEW*>(::GlobalLock(devMode));
  if (!mode) return;
  kv::panels::PrinterPaper paper;
  paper.orientation = mode->dmOrientation;
  paper.userDefinedSize = mode->dmPaperSize == DMPAPER_USER;
  paper.paperWidth = mode->dmPaperWidth;
  paper.paperLength = mode->dmPaperLength;
  double box[4] = {0, 0, 0, 0};
  int rotation = 0;
  if (book->GetPageBox(1, box, &rotation)) {
    if (kv::panels::mustFlipOrientation(paper, box[2] - box[0], box[3] - box[1], rotation)) {
      // Drivers look at dmOrientation only if its bit is set in dmFields.
      mode->dmFields |= DM_ORIENTATION;
      mode->dmOrientation =
          mode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    }
  }
  ::GlobalUnlock(devMode);
}

void CMyPrintDialog::UpdatePrinterCaps() {
  const DevNames names = ReadDevNames(m_pd.hDevNames);
  // Uses the settings as edited so far, so resolution and paper size match what will be printed.
  HGLOBAL modeHandle = keepOwnDevMode ? devModeCopy : m_pd.hDevMode;
  auto* mode = modeHandle ? static_cast<DEVMODEW*>(::GlobalLock(modeHandle)) : nullptr;
  if (!names.device.empty()) {
    if (HDC dc = ::CreateDCW(names.driver.c_str(), names.device.c_str(), names.port.c_str(), mode)) {
      dpiX = ::GetDeviceCaps(dc, LOGPIXELSX);
      dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
      const int horz = ::GetDeviceCaps(dc, HORZRES), vert = ::GetDeviceCaps(dc, VERTRES);
      // Device coordinates start at the printable corner. Adding the physical offset gives a
      // rectangle measured from the edge of the sheet.
      printable.left = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
      printable.top = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
      printable.right = printable.left + horz;
      printable.bottom = printable.top + vert;
      physicalWidth = ::GetDeviceCaps(dc, PHYSICALWIDTH);
      physicalHeight = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
      // A device that reports no physical size is treated as if the whole sheet were printable.
      if (physicalWidth <= 0) physicalWidth = horz;
      if (physicalHeight <= 0) physicalHeight = vert;
      // Pixels become points at 72 to the inch: 4960 pixels at 600 dpi are 595.2 points, about the
      // width of A4.
      paperWidthPt = dpiX > 0 ? physicalWidth * 72.0 / dpiX : 0;
      paperHeightPt = dpiY > 0 ? physicalHeight * 72.0 / dpiY : 0;
      ::DeleteDC(dc);
    }
  }
  if (options.duplexEnable && mode && !names.device.empty()) {
    const DWORD duplex =
        ::DeviceCapabilitiesW(names.device.c_str(), names.port.c_str(), DC_DUPLEX, nullptr, mode);
    Check(kDuplex, mode->dmDuplex != DMDUP_SIMPLEX);
    // DC_DUPLEX answers 1 if the printer can print on both sides. Any other answer, a failed query
    // included, hides the box.
    ShowItem(kDuplex, duplex == 1, duplex == 1);
  } else {
    ShowItem(kDuplex, false, false);
  }
  if (mode && !names.device.empty()) {
    // A limit from the options takes precedence over what the driver reports.
    const int limit = options.copiesMax > 0 ? options.copiesMax
                                            : ::DeviceCapabilitiesW(names.device.c_str(), names.port.c_str(),
                                                                    DC_COPIES, nullptr, mode);
    // A driver that leaves the copies unset (0) prints one: the box says so, and the settings
    // carry it, so that OK with the box untouched prints one copy.
    if (mode->dmCopies < 1) {
      mode->dmCopies = 1;
      mode->dmFields |= DM_COPIES;
    }
    // A failed query answers -1, which counts as no limit.
    if (static_cast<unsigned>(mode->dmCopies) > static_cast<unsigned>(limit))
      mode->dmCopies = static_cast<short>(limit);
    ::SetDlgItemInt(Dlg(), kCopies, static_cast<UINT>(static_cast<unsigned short>(mode->dmCopies)), FALSE);
    // Collating means nothing for a single copy, so the box is then shown unchecked.
    Check(kCollate, mode->dmCopies > 1 && mode->dmCollate != 0);
    ::EnableWindow(Item(kCopies), static_cast<unsigned>(limit) > 1);
    ::EnableWindow(Item(kCollate), static_cast<unsigned>(limit) > 1 && mode->dmCopies > 1);
  }
  if (mode) ::GlobalUnlock(modeHandle);
  ShowItem(kPrintToFile, false, options.printToFileEnable > 0);
  // Paper size and resolution may have changed, so the preview and the page texts are worked out
  // again.
  SetPreviewPage(previewPage);
}

// Writes the copies and collate controls into devModeCopy and lets the driver check them. If the
// driver alters the values, its own dialog is offered once. The controls are then corrected to
// what the DEVMODE finally holds.
void CMyPrintDialog::OnCollate() {
  if (!options.copiesEnable) return;
  HGLOBAL modeHandle = devModeCopy;
  const DevNames names = ReadDevNames(m_pd.hDevNames);
  auto* mode = modeHandle ? static_cast<DEVMODEW*>(::GlobalLock(modeHandle)) : nullptr;
  if (!mode) return;
  BOOL read = FALSE;
  const int copies = static_cast<int>(::GetDlgItemInt(Dlg(), kCopies, &read, TRUE));
  // Text that cannot be read as a number gives 0 and so becomes 1. The upper limit is the largest
  // value the short dmCopies can hold.
  const short wantCopies = static_cast<short>(std::clamp(copies, 1, 32767));
  const short wantCollate = Checked(kCollate) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  mode->dmFields |= DM_COPIES | DM_COLLATE;
  mode->dmCopies = wantCopies;
  mode->dmCollate = wantCollate;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, kPrinterAccess};
  if (!names.device.empty() &&
      ::OpenPrinterW(const_cast<LPWSTR>(names.device.c_str()), &printer, &defaults)) {
    ::DocumentPropertiesW(Dlg(), printer, const_cast<LPWSTR>(names.device.c_str()), mode, mode,
                          DM_IN_BUFFER | DM_OUT_BUFFER);
    if (mode->dmCopies != wantCopies || mode->dmCollate != wantCollate) {
      // The driver's quiet answer is saved before the wanted values are put back for its dialog;
      // it is restored if the user cancels.
      const short quietCopies = mode->dmCopies, quietCollate = mode->dmCollate;
      mode->dmCopies = wantCopies;
      mode->dmCollate = wantCollate;
      if (::DocumentPropertiesW(Dlg(), printer, const_cast<LPWSTR>(names.device.c_str()), mode, mode,
                                DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) != IDOK) {
        mode->dmCopies = quietCopies;
        mode->dmCollate = quietCollate;
      }
    }
    ::ClosePrinter(printer);
  }
  if (mode->dmCopies != wantCopies)
    ::SetDlgItemInt(Dlg(), kCopies, static_cast<UINT>(static_cast<unsigned short>(mode->dmCopies)), FALSE);
  if (mode->dmCollate != wantCollate) Check(kCollate, mode->dmCollate != 0);
  ::GlobalUnlock(modeHandle);
}

void CMyPrintDialog::OnProperties() {
  if (keepOwnDevMode && devModeCopy && m_pd.hDevNames) {
    // Typed copies go into the DEVMODE first, so the driver's dialog opens with them and
    // UpdatePrinterCaps does not put an older number back in the box.
    if (options.copiesEnable) OnCollate();
    const DevNames names = ReadDevNames(m_pd.hDevNames);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, kPrinterAccess};
    if (!names.device.empty() &&
        ::OpenPrinterW(const_cast<LPWSTR>(names.device.c_str()), &printer, &defaults)) {
      // The size must be settled before the lock, because growing the block can move it.
      if (FitCopyToDriver(printer, names.device)) {
        if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(devModeCopy))) {
          ::DocumentPropertiesW(Dlg(), printer, const_cast<LPWSTR>(names.device.c_str()), mode, mode,
                                DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
          ::GlobalUnlock(devModeCopy);
        }
      }
      ::ClosePrinter(printer);
    }
  }
  // Runs in either case, since the settings may have changed the paper, resolution, duplex or
  // copies.
  UpdatePrinterCaps();
}

// Call this with devModeCopy unlocked, and use the member again afterwards, because growing can
// replace the handle.
bool CMyPrintDialog::FitCopyToDriver(HANDLE printer, const std::wstring& device) {
  if (!devModeCopy) return false;
  // The driver may write its whole DEVMODE: the copy is made as large as it asks.
  const LONG needed =
      ::DocumentPropertiesW(Dlg(), printer, const_cast<LPWSTR>(device.c_str()), nullptr, nullptr, 0);
  if (needed <= 0) return false;
  if (static_cast<SIZE_T>(needed) > ::GlobalSize(devModeCopy)) {
    // A copy the dialog does not own is the creator's handle: it is not moved.
    if (!ownsCopy) return false;
    HGLOBAL larger = ::GlobalReAlloc(devModeCopy, static_cast<SIZE_T>(needed), GMEM_MOVEABLE | GMEM_ZEROINIT);
    // A failed GlobalReAlloc leaves the old block valid, so devModeCopy is still usable and still
    // owned.
    if (!larger) return false;
    devModeCopy = larger;
  }
  return true;
}

// Returns the duplex value the driver settled on; *ok tells whether it answered IDOK. If the
// printer cannot be opened the wanted value comes back with *ok false, so a caller that compares
// values sees no disagreement and does not prompt.
short CMyPrintDialog::WriteDuplex(short wanted, bool prompt, bool* ok) {
  *ok = false;
  const DevNames names = ReadDevNames(m_pd.hDevNames);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, kPrinterAccess};
  if (names.device.empty() || !::OpenPrinterW(const_cast<LPWSTR>(names.device.c_str()), &printer, &defaults))
    return wanted;
  short result = wanted;
  if (FitCopyToDriver(printer, names.device)) {
    if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(devModeCopy))) {
      mode->dmFields |= DM_DUPLEX;
      mode->dmDuplex = wanted;
      const DWORD how = DM_IN_BUFFER | DM_OUT_BUFFER | (prompt ? DM_IN_PROMPT : 0);
      *ok = ::DocumentPropertiesW(Dlg(), printer, const_cast<LPWSTR>(names.device.c_str()), mode, mode,
                                  how) == IDOK;
      result = mode->dmDuplex;
      ::GlobalUnlock(devModeCopy);
    }
  }
  ::ClosePrinter(printer);
  return result;
}

void CMyPrintDialog::ApplyDuplexDefault() {
  // A negative duplexAutoSet leaves the driver's setting alone; 1 asks for duplex and other values
  // for single-sided printing.
  if (!options.duplexEnable || options.duplexAutoSet < 0 || !::IsWindowEnabled(Item(kDuplex))) return;
  // Nothing is written if the box already shows the wanted state.
  if ((Checked(kDuplex) ? 1 : 0) == options.duplexAutoSet || !devModeCopy || !m_pd.hDevNames) return;
  const short wanted =
      static_cast<short>(options.duplexAutoSet == 1 ? options.duplexDirection : DMDUP_SIMPLEX);
  bool ok = false;
  // The box shows the driver's answer rather than the request, and no prompt appears, since the
  // user did not ask for this change.
  Check(kDuplex, WriteDuplex(wanted, false, &ok) != DMDUP_SIMPLEX);
}

void CMyPrintDialog::OnDuplex() {
  if (!options.duplexEnable) return;
  if (!devModeCopy || !m_pd.hDevNames) {
    // Without settings to write to, the box could have no effect, so it is hidden.
    ShowItem(kDuplex, false, false);
    return;
  }
  const short wanted = static_cast<short>(Checked(kDuplex) ? options.duplexDirection : DMDUP_SIMPLEX);
  bool ok = false;
  short result = WriteDuplex(wanted, false, &ok);
  if (result != wanted) {
    // The driver would not take it quietly: its own dialog, once; a cancel keeps its quiet answer.
    const short quiet = result;
    result = WriteDuplex(wanted, true, &ok);
    if (!ok) {
      if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(devModeCopy))) {
        // The prompting call wrote the wanted value into the DEVMODE before the user cancelled, so
        // the quiet answer has to be put back.
        mode->dmDuplex = quiet;
        ::GlobalUnlock(devModeCopy);
      }
      result = quiet;
    }
  }
  // The click has already set the box, so it changes only if the result differs. If two-sided was
  // wanted and simplex came back, the check is removed.
  if (result != wanted) Check(kDuplex, result != DMDUP_SIMPLEX);
}

// ---- page texts --------------------------------------------------------------------------

void CMyPrintDialog::SetPreviewPage(int page) {
  previewPage = page;
  // Reset first, so that a page without a valid layout does not inherit the rotation and scale of
  // the one before.
  rotatedPreview = false;
  printScale = 1.0;
  double box[4] = {0, 0, 0, 0};
  kv::panels::PreviewLayout layout;
  int rotation = 0;
  if (book && book->IsOpen() && page >= 1 && page <= pages && book->GetPageBox(page, box, &rotation)) {
    double w = box[2] - box[0], h = box[3] - box[1];
    // Quarter turns swap width and height. A rotation of -90 gives 90 here and swaps, 270 does
    // too, and 180 gives 0 and does not.
    if (((rotation % 180) + 180) % 180 != 0) std::swap(w, h);
    kv::panels::PreviewInput in;
    RECT client = {0, 0, 0, 0};
    if (HWND control = Item(kPreview)) ::GetClientRect(control, &client);
    in.clientWidth = client.right;
    in.clientHeight = client.bottom;
    in.printableLeft = printable.left;
    in.printableTop = printable.top;
    in.printableRight = printable.right;
    in.printableBottom = printable.bottom;
    in.physicalWidth = physicalWidth;
    in.physicalHeight = physicalHeight;
    in.dpiX = dpiX;
    in.dpiY = dpiY;
    in.pageWidth = std::fabs(w);
    in.pageHeight = std::fabs(h);
    in.autoFit = fitToMargins;
    in.autoRotate = autoRotateCenter;
    layout = kv::panels::layoutPreview(in);
    if (layout.valid) {
      rotatedPreview = layout.rotated;
      printScale = layout.printScale;
    }
  }
  // Called even without a valid layout, so the preview does not keep showing the previous page.
  if (preview && preview->m_hWnd) preview->Show(book, page, layout, autoRotateCenter, printMarkup);
  const int total = kv::panels::totalSelectedPages(pageRanges);
  // TBM_SETRANGE packs both limits into 16-bit halves, so the upper one is held at 32767; it is at
  // least 1 even with nothing selected.
  if (HWND slider = Item(kSlider)) {
    ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, std::max(1, std::min(total, 0x7FFF))));
    sliderPosition = kv::panels::sequenceOfPage(pageRanges, page);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, sliderPosition);
    ::InvalidateRect(slider, nullptr, TRUE);
  }
  // Comes last, because the texts use printScale, rotatedPreview and sliderPosition as set above.
  UpdatePageInfo();
}

void CMyPrintDialog::UpdatePageInfo() {
  if (!book || !book->IsOpen() || previewPage < 1 || previewPage > pages) return;
  double box[4] = {0, 0, 0, 0};
  int rotation = 0;
  if (!book->GetPageBox(previewPage, box, &rotation)) return;
  double w = std::fabs(box[2] - box[0]), h = std::fabs(box[3] - box[1]);
  if (((rotation % 180) + 180) % 180 != 0) std::swap(w, h);
  // Points to millimetres through inches: 595.2 points are 8.27 inches, printed as 210.0.
  const auto mm = [](double points) { return points / 72.0 * 25.4; };
  // The resource texts carry their own conversions; built-in ones stand in when a text is missing.
  const auto format = [this](int id, const wchar_t* fallback) {
    std::wstring f = String(id);
    return f.empty() ? std::wstring(fallback) : f;
  };
  // A resource text must take the same arguments as its fallback: two doubles for 2652 and 2654,
  // one int for 2656 and 2657, three ints for 2658.
  wchar_t buffer[256];
  std::swprintf(buffer, 256, format(2652, L"Paper: %.1f x %.1f mm").c_str(), mm(paperWidthPt),
                mm(paperHeightPt));
  SetItemText(kPaperText, buffer);
  wchar_t size[128], scale[64], turn[64] = L"";
  std::swprintf(size, 128, format(2654, L"Page: %.1f x %.1f mm").c_str(), mm(w), mm(h));
  // The scale is shown as a percentage, so 0.5 gives "(50%)" with the fallback. It is limited
  // before the cast because converting a double outside the range of int is undefined.
  std::swprintf(scale, 64, format(2656, L"(%d%%)").c_str(),
                static_cast<int>(std::clamp(printScale * 100, -1e9, 1e9)));
  // Without a rotation turn stays empty, and the line simply ends after the scale.
  if (rotatedPreview) std::swprintf(turn, 64, format(2657, L"(Rotate:%d)").c_str(), 90);
  std::swprintf(buffer, 256, L"%ls %ls %ls", size, scale, turn);
  SetItemText(kPageText, buffer);
  std::swprintf(buffer, 256, format(2658, L"%d/%d (%d) ").c_str(), sliderPosition,
                kv::panels::totalSelectedPages(pageRanges), previewPage);
  SetItemText(kPositionText, buffer);
}
