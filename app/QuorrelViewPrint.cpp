// The main view's printing: its own print loop over the class library's print protocol, with a
// modeless progress dialog, an abort procedure that keeps the window alive between pages, the
// notify window of a direct print, print to file, the print-to printer of the command line and
// the default printer turned to the first page's orientation.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <vector>

#include "shell/AppGlobals.h"
#include "shell/AppSettings.h"
#include "app/PrintRules.h"
#include "app/QuorrelView.h"
#include "app/QuorrelViewPrint.h"
#include "shell/WindowHelperRules.h"
#include "shell/WindowHelpers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/DrawLayers.h"
#include "panels/CMyPrintDialog.h"
#include "panels/PrintDialogRules.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CCommandLineInfo.h"
#include "platform/mfc/window/CDialog.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CPrintInfo.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/skin/SkinFiles.h"
#include "resources/resource.h"
#include "services/settings/CIniFile.h"

namespace {

// The print dialog's options: the program's settings, then the skin's print file (the file its
// skin names under [Skin] Print) where it has a key.
void ReadPrintDialogOptions(PrintDialogOptions* o) {
  auto dword = [](LPCWSTR name, int fallback) {
    DWORD value = 0;
    return ReadRegistryDWord(name, value) ? static_cast<int>(value) : fallback;
  };
  o->printToFileEnable = dword(L"PrintToFile_Enable", 1);
  o->autoFitEnable = dword(L"PrintAutoFit_Enable", 1);
  o->autoFitApply = GetRegistryBool(L"PrintAutoFit_Apply", 1);
  o->autoRotateEnable = dword(L"PrintAutoRotate_Enable", 1);
  o->autoRotateApply = GetRegistryBool(L"PrintAutoRotate_Apply", 1);
  o->rangeEnable = dword(L"PrintRange_Enable", 1);
  o->imageEnable = dword(L"PrintAsImage_Enable", 1);
  o->imageApply = GetRegistryBool(L"PrintAsImage_Apply", 0);
  o->imageDpi = dword(L"PrintAsImage_DPI", 600);
  o->protectedMode = IsIEProtectedMode() != 0;
  // The copies box is the user's to set unless the skin's print file says otherwise: a box
  // that takes a number and prints one copy whatever it says would mislead.
  o->copiesEnable = 1;
  o->copiesMax = -1;
  CString printFile;
  if (CIniFile* skin = OpenSkinIniFile(gSkinFile)) {
    printFile = skin->GetString(L"Skin", L"Print", L"");
    CloseSkinIniFile(skin);
  }
  CIniFile* ini = printFile.IsEmpty() ? nullptr : OpenSkinIniFile(printFile);
  if (!ini) return;
  o->printToFileEnable = ini->GetInt(L"PrintToFile", L"Enable", o->printToFileEnable);
  o->autoFitEnable = ini->GetInt(L"PrintAutoFit", L"Enable", o->autoFitEnable);
  o->autoFitApply = ini->GetInt(L"PrintAutoFit", L"Apply", o->autoFitApply);
  o->imageEnable = ini->GetInt(L"PrintAsImage", L"Enable", o->imageEnable);
  if (o->imageEnable >= 1) o->imageApply = ini->GetInt(L"PrintAsImage", L"Apply", o->imageApply);
  o->imageDpi = ini->GetInt(L"PrintAsImage", L"DPI", o->imageDpi);
  o->duplexEnable = ini->GetInt(L"Duplex", L"Enable", 0);
  if (o->duplexEnable) {
    o->duplexDirection = ini->GetInt(L"Duplex", L"Direction", 2);
    o->duplexAutoSet = ini->GetInt(L"Duplex", L"AutoSet", 1);
  }
  o->copiesEnable = ini->GetInt(L"Copies", L"Enable", 1);
  o->copiesMax = ini->GetInt(L"Copies", L"Max", -1);
  o->infoMessage = static_cast<LPCWSTR>(ini->GetString(L"InfoMessage", L"Msg", L""));
  CloseSkinIniFile(ini);
}

// The dialog reads them whenever it is made, in the program and in tests alike.
[[maybe_unused]] const bool gPrintOptionsRead = (gReadPrintDialogOptions = ReadPrintDialogOptions, true);

const UINT kPrintNotifyMessage = WM_USER + 112;
const WPARAM kPrintNotStarted = 41;

// The book being printed: a page is printed only from it, while it is open.
CPDFBook* gPrintedBook = nullptr;
// The progress dialog while a print runs (its keys go through IsDialogMessage in the pump).
HWND gProgressWindow = nullptr;
// A quit message the abort procedure's pump took, posted again once the print has ended.
bool gQuitTaken = false;
int gQuitCode = 0;

// The book prints the page itself: placement, then the vector road with raster patches or the
// image road.
int BookPrintPage(CPDFBook* book, HDC dc, int page, int fit, int center, int rotate, int flags,
                  int imageResolution) {
  if (!book || !dc) return 0;
  CDC target;
  target.Attach(dc);
  const int printed = book->PrintPage(&target, page, fit, center, rotate, flags, imageResolution);
  target.Detach();
  return printed;
}

std::vector<BYTE> ReadWholeFile(LPCWSTR path) {
  std::vector<BYTE> bytes;
  HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size = {};
  // A DEVMODE is a few kilobytes: anything over a megabyte is not one.
  if (::GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart <= (1 << 20)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!::ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
    bytes.resize(got);
  }
  ::CloseHandle(f);
  return bytes;
}

// The DEVMODE of the "/devmode:" file when it is whole; empty otherwise (the print goes on as
// without a file).
std::vector<BYTE> CommandLineDevMode() {
  if (gPrinterDevMode.IsEmpty()) return {};
  std::vector<BYTE> bytes = ReadWholeFile(gPrinterDevMode);
  if (bytes.size() < kv::app::kDevModeExtraOffset + 2) return {};
  const uint16_t size = static_cast<uint16_t>(bytes[kv::app::kDevModeSizeOffset] |
                                              (bytes[kv::app::kDevModeSizeOffset + 1] << 8));
  const uint16_t extra = static_cast<uint16_t>(bytes[kv::app::kDevModeExtraOffset] |
                                               (bytes[kv::app::kDevModeExtraOffset + 1] << 8));
  if (!kv::app::usableDevMode(bytes.size(), size, extra)) return {};
  return bytes;
}

// The printer context of the command line's print-to printer, with the "/devmode:" settings.
HDC CreatePrintToDC(CCommandLineInfo* cmd) {
  std::vector<BYTE> mode = CommandLineDevMode();
  return ::CreateDCW(cmd->m_strDriverName, cmd->m_strPrinterName, cmd->m_strPortName,
                     mode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(mode.data()));
}

CCommandLineInfo* PrintToCommandLine() {
  CWinApp* app = AfxGetApp();
  CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr;
  return cmd && cmd->m_nShellCommand == CCommandLineInfo::FilePrintTo ? cmd : nullptr;
}

void PostNotify(int page, int value) {
  if (gPrintNotifyWindow)
    ::PostMessageW(reinterpret_cast<HWND>(static_cast<INT_PTR>(gPrintNotifyWindow)), kPrintNotifyMessage,
                   static_cast<WPARAM>(page), static_cast<LPARAM>(value));
}

// Whether a page that failed in the spooler is only being restarted.
bool JobRestarting(LPCWSTR printer, int jobId) {
  HANDLE handle = nullptr;
  if (jobId <= 0 || !::OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr)) return false;
  DWORD needed = 0;
  bool restarting = false;
  if (!::GetJobW(handle, static_cast<DWORD>(jobId), 1, nullptr, 0, &needed) &&
      ::GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
    std::vector<BYTE> buffer(needed);
    if (::GetJobW(handle, static_cast<DWORD>(jobId), 1, buffer.data(), needed, &needed))
      restarting = (reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_RESTART) != 0;
  }
  ::ClosePrinter(handle);
  return restarting;
}

void EnableIfWindow(HWND window) {
  if (window && ::IsWindow(window)) ::EnableWindow(window, TRUE);
}

}  // namespace

BookPagePrinter gPrintBookPage = BookPrintPage;
bool gDirectPrintFailed = false;

BOOL CMyPrintingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CString title;
  title.LoadString(IDS_APP_TITLE);
  SetWindowText(title);
  CenterWindow();
  return TRUE;
}

void CMyPrintingDialog::OnCancel() {
  gPrintCancelled = 1;
  CDialog::OnCancel();
}

BOOL CALLBACK PrintAbortProc(HDC, int) {
  if (gPrintCancelled) return FALSE;
  MSG msg;
  // Stops pumping once cancelled: a command that cancels the print posts itself again for after
  // the print, and must not be taken again here.
  while (!gPrintCancelled && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      gQuitTaken = true;
      gQuitCode = static_cast<int>(msg.wParam);
      gPrintCancelled = 1;
      return FALSE;
    }
    if (gProgressWindow && ::IsDialogMessageW(gProgressWindow, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return !gPrintCancelled;
}

bool CQuorrelView::CanPrintBook() { return IsBookOpen() && book->CanPrint() != 0; }

void CQuorrelView::OnFilePrint(UINT id) {
  if (gPrinting) return;
  gPrinting = 1;
  const HWND disable = gPrintDisableWindow;
  const bool direct = id == ID_FILE_PRINT_DIRECT;
  const bool printed = RunPrint(direct, disable);
  if (direct) gDirectPrintFailed = !printed;
  EnableIfWindow(disable);
  EnableIfWindow(gPrintDisableWindow);
  gPrinting = 0;
  gPrintedBook = nullptr;
  if (gQuitTaken) {
    gQuitTaken = false;
    ::PostQuitMessage(gQuitCode);
  }
}

bool CQuorrelView::RunPrint(bool direct, HWND disable) {
  if (!CanPrintBook()) return false;
  gPrintedBook = book;
  gPrintCancelled = 0;
  book->ClearLastError();
  CPrintInfo info;
  if (direct) {
    if (CCommandLineInfo* cmd = PrintToCommandLine()) {
      info.m_pPD->m_pd.hDC = CreatePrintToDC(cmd);
      if (!info.m_pPD->m_pd.hDC) {
        AfxMessageBox(IDS_PRINT_NOT_STARTED);
        return false;
      }
    }
    info.m_bDirect = TRUE;
  }
  if (!OnPreparePrinting(&info)) {
    if (book && book->GetLastErrorCode() && !book->GetLastErrorText().IsEmpty())
      AfxMessageBox(book->GetLastErrorText());
    else if (info.m_bDirect)
      // Without a dialog nobody chose not to print: no printer context could be made (no
      // printer at all, say), and the one who asked for the print is told.
      AfxMessageBox(IDS_PRINT_NOT_STARTED);
    SendMessage(kBookNotifyMessage, kPrintNotStarted, 0);
    return false;
  }
  CMyPrintDialog* dialog = info.m_bDirect ? nullptr : dynamic_cast<CMyPrintDialog*>(info.m_pPD);
  CString output;
  if (info.m_pPD->m_pd.Flags & PD_PRINTTOFILE) {
    if (!book->CanCopy()) return false;
    CString ext, name, filter, title;
    ext.LoadString(IDS_PRINT_FILE_EXT);
    name.LoadString(IDS_PRINT_FILE_NAME);
    filter.LoadString(IDS_PRINT_FILE_FILTER);
    title.LoadString(IDS_PRINT_FILE_TITLE);
    CFileDialog save(FALSE, ext, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    save.m_ofn.lpstrTitle = title;
    if (save.DoModal() != IDOK) return false;
    output = save.GetPathName();
    if (output.IsEmpty()) return false;
  }
  const CString filePath = book->GetFilePath();
  const std::wstring docName = kv::app::truncateDocName(kv::app::makeDefaultSaveName(
      static_cast<LPCWSTR>(filePath), static_cast<LPCWSTR>(book->GetDisplayName()),
      static_cast<LPCWSTR>(book->GetOpenSource()), L".pdf"));
  CString device = info.m_pPD->GetDeviceName();
  CString port = info.m_pPD->GetPortName();
  if (CCommandLineInfo* cmd = info.m_bDirect ? PrintToCommandLine() : nullptr) {
    device = cmd->m_strPrinterName;
    port = cmd->m_strPortName;
  }
  if (device.IsEmpty()) {
    PRINTDLGW defaults = {};
    if (AfxGetApp()->GetPrinterDeviceDefaults(&defaults)) {
      CPrintDialog names(TRUE);
      names.m_pd.hDevNames = defaults.hDevNames;  // the application's: not freed by the copy
      device = names.GetDeviceName();
      port = names.GetPortName();
    }
  }
  CString portText;
  if (!output.IsEmpty()) {
    const int slash = output.ReverseFind(L'\\');
    portText.FormatMessage(static_cast<LPCWSTR>(LoadText(IDS_PRINT_TO_FILE_PORT)),
                           static_cast<LPCWSTR>(output.Mid(slash + 1)));
  } else {
    portText.FormatMessage(static_cast<LPCWSTR>(LoadText(IDS_PRINT_ON_PORT)), static_cast<LPCWSTR>(port));
  }

  CDC dc;
  dc.Attach(info.m_pPD->m_pd.hDC);
  dc.m_bPrinting = TRUE;
  OnBeginPrinting(&dc, &info);
  ::SetAbortProc(dc.m_hDC, PrintAbortProc);
  if (disable && ::IsWindow(disable)) ::EnableWindow(disable, FALSE);
  CMyPrintingDialog progress;
  progress.Create(IDD_PRINTING, gPrintDialogParent ? CWnd::FromHandle(gPrintDialogParent) : nullptr);
  gPrintCancelled = 0;
  gProgressWindow = progress.m_hWnd;
  if (progress.m_hWnd) {
    progress.SetDlgItemText(201, docName.c_str());
    progress.SetDlgItemText(202, device);
    progress.SetDlgItemText(203, portText);
    progress.ShowWindow(SW_SHOW);
    progress.UpdateWindow();
  }
  auto finish = [&]() {
    EnableIfWindow(disable);
    OnEndPrinting(&dc, &info);
    gProgressWindow = nullptr;
    if (progress.m_hWnd) progress.DestroyWindow();
    dc.Detach();
  };

  DOCINFOW docInfo = {};
  docInfo.cbSize = sizeof(docInfo);
  docInfo.lpszDocName = docName.c_str();
  docInfo.lpszOutput = output.IsEmpty() ? nullptr : static_cast<LPCWSTR>(output);
  printJobId = -1;
  printedPageCount = 0;
  printJobId = ::StartDocW(dc.m_hDC, &docInfo);
  if (printJobId <= 0) {
    finish();
    AfxMessageBox(IDS_PRINT_NOT_STARTED);
    return false;
  }
  const kv::app::PrintRange range =
      kv::app::printRange(static_cast<int>(info.GetFromPage()), static_cast<int>(info.GetToPage()),
                          static_cast<int>(info.GetMinPage()), static_cast<int>(info.GetMaxPage()));
  bool error = false, complete = false;
  for (int page = range.from; page != range.end; page += range.step) {
    info.m_nCurPage = static_cast<UINT>(page);
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    const std::wstring text =
        kv::app::printPageText(info.m_bDirect != FALSE, range, page, dialog ? dialog->GetPageCount() : 0,
                               dialog ? dialog->GetPageAt(page) : 0);
    if (progress.m_hWnd) progress.SetDlgItemText(204, text.c_str());
    info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(dc.m_hDC, HORZRES), ::GetDeviceCaps(dc.m_hDC, VERTRES));
    ::DPtoLP(dc.m_hDC, reinterpret_cast<POINT*>(&info.m_rectDraw), 2);
    if (::StartPage(dc.m_hDC) < 0) {
      error = true;
    } else {
      OnPrepareDC(&dc, &info);
      OnPrint(&dc, &info);
      const bool pageFailed = !info.m_bContinuePrinting;
      ::SetLastError(0);
      if ((::EndPage(dc.m_hDC) <= 0 && ::GetLastError() != 0) || pageFailed)
        error = !JobRestarting(device, printJobId);
      if (!error && !pageFailed) ++printedPageCount;
      if (!error && !PrintAbortProc(dc.m_hDC, 0)) error = true;
    }
    if (error) {
      info.m_bContinuePrinting = FALSE;
      break;
    }
    // Past the last page the current page is the range's end, as the end's notification says.
    if (page + range.step == range.end) {
      info.m_nCurPage = static_cast<UINT>(range.end);
      complete = true;
    }
  }
  if (error)
    ::AbortDoc(dc.m_hDC);
  else
    complete = ::EndDoc(dc.m_hDC) > 0 && complete;
  finish();
  return !error && complete;
}

CString CQuorrelView::LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

BOOL CQuorrelView::OnPreparePrinting(CPrintInfo* info) {
  if (!CanPrintBook()) return FALSE;
  if (info->m_bDirect && !gPrinterDevMode.IsEmpty()) {
    if (CCommandLineInfo* cmd = PrintToCommandLine()) {
      if (::GetFileAttributesW(gPrinterDevMode) != INVALID_FILE_ATTRIBUTES) {
        if (info->m_pPD->m_pd.hDC) ::DeleteDC(info->m_pPD->m_pd.hDC);
        info->m_pPD->m_pd.hDC = CreatePrintToDC(cmd);
        if (!info->m_pPD->m_pd.hDC) return FALSE;
      }
    }
  }
  CMyPrintDialog* dialog = nullptr;
  if (!info->m_bDirect) {
    dialog = gMakePrintDialog(info->m_pPD->m_pd.Flags,
                              gPrintDialogParent ? CWnd::FromHandle(gPrintDialogParent) : nullptr);
    dialog->SetBook(book, book->GetPageCount(), book->GetCurrentPage());
    delete info->m_pPD;
    info->m_pPD = dialog;
  }
  info->SetMinPage(1);
  info->SetMaxPage(static_cast<UINT>(book->GetPageCount()));
  info->m_nCurPage = static_cast<UINT>(book->GetCurrentPage());
  DWORD& flags = info->m_pPD->m_pd.Flags;
  flags &= ~(PD_NOCURRENTPAGE | PD_NOPAGENUMS);
  if (book->CanCopy())
    flags &= ~(PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE);
  else
    flags |= PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE;
  flags |= PD_USEDEVMODECOPIESANDCOLLATE;
  if (dialog) {
    flags &= ~PD_NOSELECTION;
    if (gPrintPageRanges.size() >= 2) {
      flags |= PD_PAGENUMS;
      dialog->pageRanges.swap(gPrintPageRanges);
      gPrintPageRanges.clear();
    }
    // The dialog's own template: the language library's, else the program's own.
    HINSTANCE instance = AfxGetResourceHandle();
    if (!::FindResourceW(instance, MAKEINTRESOURCEW(IDD_PRINT_TEMPLATE),
                         reinterpret_cast<LPCWSTR>(RT_DIALOG)))
      instance = AfxGetInstanceHandle();
    if (::FindResourceW(instance, MAKEINTRESOURCEW(IDD_PRINT_TEMPLATE),
                        reinterpret_cast<LPCWSTR>(RT_DIALOG))) {
      flags |= PD_ENABLEPRINTTEMPLATE;
      dialog->m_pd.hInstance = instance;
      dialog->m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(IDD_PRINT_TEMPLATE);
    }
  }
  MatchPrinterOrientation();
  if (!DoPreparePrinting(info)) {
    if (dialog) dialog->ReleaseDevModeCopy();
    return FALSE;
  }
  if (dialog) {
    info->m_pPD->m_pd.nFromPage = 1;
    info->m_pPD->m_pd.nToPage = static_cast<WORD>(dialog->GetPageCount());
    dialog->ApplySelectedPrinter();
  }
  if (!book->CanCopy()) flags &= ~PD_PRINTTOFILE;
  return TRUE;
}

void CQuorrelView::OnBeginPrinting(CDC*, CPrintInfo* info) {
  if (!IsBookOpen()) {
    info->m_bContinuePrinting = FALSE;
    return;
  }
  if (info->m_bDirect) PostNotify(static_cast<int>(info->m_nCurPage), 0);
}

void CQuorrelView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!IsBookOpen() || book != gPrintedBook) {
    info->m_bContinuePrinting = FALSE;
    return;
  }
  int page = static_cast<int>(info->m_nCurPage);
  bool fit = true, rotate = true, image = false, markup = false;
  int resolution = 0;
  if (info->m_bDirect) {
    PostNotify(page, 0);
  } else if (auto* dialog = dynamic_cast<CMyPrintDialog*>(info->m_pPD)) {
    page = dialog->GetPageAt(page);
    fit = dialog->fitToMargins;
    rotate = dialog->autoRotateCenter;
    image = dialog->printAsImage;
    resolution = dialog->imageResolution;
    markup = dialog->printMarkup;
  }
  const int flags = (image ? CPDFBook::kPrintAsImage : 0) | (markup ? CPDFBook::kPrintWithAnnots : 0);
  info->m_bContinuePrinting =
      gPrintBookPage(book, dc->m_hDC, page, fit, fit || rotate, rotate, flags, image ? resolution : 0) != 0;
  // The pupil's drawings go over a page that printed.
  if (markup && info->m_bContinuePrinting) PrintDrawLayers(dc, page, fit ? 1 : 0);
}

void CQuorrelView::OnEndPrinting(CDC*, CPrintInfo* info) {
  if (!IsBookOpen()) {
    info->m_bContinuePrinting = FALSE;
    return;
  }
  if (info->m_bDirect) {
    const kv::app::PrintRange range =
        kv::app::printRange(static_cast<int>(info->GetFromPage()), static_cast<int>(info->GetToPage()),
                            static_cast<int>(info->GetMinPage()), static_cast<int>(info->GetMaxPage()));
    PostNotify(static_cast<int>(info->m_nCurPage),
               kv::app::printEndNotifyValue(range, static_cast<int>(info->m_nCurPage)));
  } else if (auto* dialog = dynamic_cast<CMyPrintDialog*>(info->m_pPD)) {
    // The dialog's pages are cut to those that printed, so that they tell what reached paper.
    const kv::panels::PagePairs chosen = dialog->pageRanges;
    kv::panels::clipPageRanges(&dialog->pageRanges, chosen, printedPageCount);
  }
}

void CQuorrelView::MatchPrinterOrientation() {
  if (!IsBookOpen()) return;
  PRINTDLGW pd = {};
  if (!AfxGetApp()->GetPrinterDeviceDefaults(&pd) || !pd.hDevMode) return;
  // Settings that leave the copies unset (0) print one copy, which the print dialog shows.
  if (auto* mode = static_cast<DEVMODEW*>(::GlobalLock(pd.hDevMode))) {
    if (mode->dmCopies < 1) {
      mode->dmCopies = 1;
      mode->dmFields |= DM_COPIES;
    }
    ::GlobalUnlock(pd.hDevMode);
  }
  MatchDevModeToFirstPage(pd.hDevMode, book);
}
