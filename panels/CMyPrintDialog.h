// The viewer's print dialog. The dialog with its own options is not built yet: this stand-in is
// the class library's print dialog over the system's template, with the options the print loop
// reads at their defaults (fit, automatic rotation and centring on; as an image at 600 dpi and
// markup off) and the page sequence of the range the user chose.
#pragma once

#include <vector>

#include "platform/mfc/window/CFileDialog.h"

class CPDFBook;

class CMyPrintDialog : public CPrintDialog {
public:
  CMyPrintDialog(DWORD flags, CWnd* parent);

  void SetBook(CPDFBook* printBook, int pageCount, int currentPage);
  // The number of pages the choice prints and the page of a sequence number 1..count (0 outside).
  virtual int GetPageCount() const;
  virtual int GetPageAt(int sequence) const;
  // Hands a printer chosen in the dialog to the application.
  virtual void ApplySelectedPrinter();

  // Options read per page.
  bool fitToMargins = true;
  bool autoRotateCenter = true;
  bool printAsImage = false;
  int imageResolution = 600;
  bool printMarkup = false;
  // (from, to) pairs preselected as the page-number choice; empty for the dialog's own range.
  std::vector<int> pageRanges;

protected:
  CPDFBook* book = nullptr;
  int pages = 0;
  int current = 1;
};

// How the view makes its print dialog: tests put a double with set options in its place.
using PrintDialogMaker = CMyPrintDialog* (*)(DWORD flags, CWnd* parent);
extern PrintDialogMaker gMakePrintDialog;
