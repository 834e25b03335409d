// The viewer's print dialog on template 30724: the printer with its status, type, place and
// comment, the range as All, Current Page or a page-range text, copies and collate, the fit,
// rotation and markup options, and the page texts of a position in the chosen pages.
//
// It runs in one of two ways, fixed when it is made: the system's print dialog over the
// template with a hook that runs the dialog's own controls (the system keeps the printer list,
// Properties, the range buttons and copies), or the template as a plain modal dialog that does
// all of that itself (newer systems and the browser's protected mode).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panels/PrintDialogRules.h"
#include "platform/mfc/window/CFileDialog.h"

class CPDFBook;
class CPrintPreviewCtrl;

// What the dialog starts from: the program's print settings and its skin's print file.
struct PrintDialogOptions {
  int printToFileEnable = 1;
  int autoFitEnable = 1, autoFitApply = 1;
  int autoRotateEnable = 1, autoRotateApply = 1;
  int rangeEnable = 1;
  int imageEnable = 1, imageApply = 0, imageDpi = 600;
  int duplexEnable = 0, duplexDirection = 2, duplexAutoSet = -1;
  int copiesEnable = 0, copiesMax = -1;
  std::wstring infoMessage;
  // The process runs in the browser's protected mode (the dialog then runs on its own).
  bool protectedMode = false;
};
// The program fills them (registry and skin); without a reader the defaults above hold.
using PrintDialogOptionsReader = void (*)(PrintDialogOptions* options);
extern PrintDialogOptionsReader gReadPrintDialogOptions;

class CMyPrintDialog : public CPrintDialog {
public:
  CMyPrintDialog(DWORD flags, CWnd* parent);
  ~CMyPrintDialog() override;

  void SetBook(CPDFBook* printBook, int pageCount, int currentPage);
  // Whether the template runs as a plain modal dialog (true) or inside the system's dialog.
  bool IsOwnDialog() const { return ownDialog; }
  // Chooses the way the dialog runs (the constructor chose by the system's version).
  void SetOwnDialog(bool own);

  INT_PTR DoModal() override;
  // The number of pages the choice prints and the page of a sequence number 1..count (0 outside).
  virtual int GetPageCount() const;
  int GetTotalPages() const { return GetPageCount(); }
  virtual int GetPageAt(int sequence) const;
  // Hands a printer chosen in the dialog (its own DEVMODE copy) to the application.
  virtual void ApplySelectedPrinter();
  // Frees the dialog's own DEVMODE copy (the creator's part after a cancelled dialog).
  void ReleaseDevModeCopy();

  // Options read per page.
  bool fitToMargins = true;
  bool autoRotateCenter = true;
  bool printAsImage = false;
  int imageResolution = 600;
  bool printMarkup = true;
  // (from, to) pairs: preselected as the page-number choice, then the pages the dialog chose;
  // empty for every page.
  std::vector<int> pageRanges;
  // The preview over item 1129 (null until the dialog's controls exist).
  CPrintPreviewCtrl* GetPreview() const { return preview.get(); }
  // The page the page texts describe, and the Pages text as the last parse wrote it.
  int previewPage = 1;
  std::wstring normalisedRange;

  // Printer geometry of the last capability read (device pixels, points).
  RECT printable = {0, 0, 0, 0};
  int physicalWidth = 0, physicalHeight = 0, dpiX = 0, dpiY = 0;
  double paperWidthPt = 0, paperHeightPt = 0;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CPDFBook* book = nullptr;
  int pages = 0;
  int current = 1;

private:
  static UINT_PTR CALLBACK PrintHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // The dialog window in either way of running.
  HWND Dlg() const { return hookWindow ? hookWindow : m_hWnd; }
  HWND Item(int id) const { return ::GetDlgItem(Dlg(), id); }
  bool Checked(int id) const;
  void Check(int id, bool on);
  void ShowItem(int id, bool show, bool enable);
  void SetItemText(int id, const std::wstring& text);
  std::wstring ItemText(int id) const;
  std::wstring String(int id) const;
  int RangeChoice() const;

  void InitControls();
  // Answers whether the command was handled (the hook then keeps the system from it).
  bool HandleCommand(int id, int code);
  // The OK step: false keeps the dialog open.
  bool AcceptChoice();
  void OnPrinterChanged();
  void OnProperties();
  void OnCollate();
  void OnDuplex();
  // Turns the driver's duplex to the skin's choice once the printer is known.
  void ApplyDuplexDefault();
  // Writes a duplex value into the DEVMODE copy through the driver (its dialog with prompt) and
  // answers the driver's dmDuplex; ok tells whether the driver answered IDOK.
  short WriteDuplex(short wanted, bool prompt, bool* ok);
  // Grows the DEVMODE copy to the driver's size; false without a copy, a printer or the room.
  bool FitCopyToDriver(HANDLE printer, const std::wstring& device);
  void OnRangeChosen(int id);
  void OnPagesChanged();
  void OnPagesKillFocus();
  void OnOptionClicked(int id);
  void OnSlider();
  bool ParsePages();
  void ShowPageRanges();
  void UpdatePrinterCaps();
  void SetPreviewPage(int page);
  void UpdatePageInfo();
  void MatchOrientationToFirstPage(HGLOBAL devMode);
  HGLOBAL CopyDevMode(HGLOBAL devMode) const;
  bool BuildPrinterHandles(const std::wstring& printer, HGLOBAL* devMode, HGLOBAL* devNames) const;
  void FreePrinterHandles();

  bool ownDialog = false;
  bool keepOwnDevMode = false;
  PrintDialogOptions options;
  HWND hookWindow = nullptr;
  HGLOBAL devModeCopy = nullptr;
  bool ownsCopy = false;
  // Own-dialog run: the handles of each listed printer, in list order, and the creator's.
  std::vector<HGLOBAL> printerModes, printerNames;
  HGLOBAL creatorMode = nullptr, creatorNames = nullptr;
  // The preview control over item 1129 while the dialog is open.
  std::unique_ptr<CPrintPreviewCtrl> preview;
  bool rotatedPreview = false;
  double printScale = 1.0;
  int sliderPosition = 0;
};

// How the view makes its print dialog: tests put a double with set options in its place.
// Turns the printer's orientation in devMode to the book's first page (its crop box as the
// book turns it), when the paper and the page lie across each other.
void MatchDevModeToFirstPage(HGLOBAL devMode, CPDFBook* book);

using PrintDialogMaker = CMyPrintDialog* (*)(DWORD flags, CWnd* parent);
extern PrintDialogMaker gMakePrintDialog;
