// What the main view's printing shares with its tests: the progress dialog, the abort procedure
// the printer context calls between pages, and the page printer the print loop calls.
#pragma once

#include <windows.h>

#include "platform/mfc/window/CDialog.h"

class CPDFBook;

// The modeless "Printing" dialog: document name (201), printer (202), port (203), page (204)
// and Cancel, which sets gPrintCancelled.
class CMyPrintingDialog : public CDialog {
public:
  BOOL OnInitDialog() override;
  void OnCancel() override;
};

// The spooler's abort procedure: FALSE once the print is cancelled; otherwise pumps the
// thread's messages (a quit message cancels the print and is posted again after it).
BOOL CALLBACK PrintAbortProc(HDC dc, int code);

// Prints one page of the book on the printer context: page, fit, centre, rotate, flags (1 as an
// image, 256 with markup: CPDFBook::PrintFlags), the image resolution. Non-zero when the page
// printed.
using BookPagePrinter = int (*)(CPDFBook* book, HDC dc, int page, int fit, int center, int rotate, int flags,
                                int imageResolution);
extern BookPagePrinter gPrintBookPage;

// Set when a print without a dialog ("/print", the shell's print commands) did not put every
// page on paper: no printer, a job that did not start, a page or the spooler failing, a cancel.
// The program's exit code tells the one who started it.
extern bool gDirectPrintFailed;
