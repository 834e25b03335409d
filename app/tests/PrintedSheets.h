// The PostScript that the viewer printed through the test printer, kept for the host's
// comparison with mutool (book/tests/check-printed-with-peers.py): each sheet a row of
// printed.tsv, placed by the book's own rules for the printer's resolution and printable area.
#pragma once

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/engine/CMyPDF.h"
#include "book/output/PrintPlacement.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"

namespace printedsheets {

// The test printer as the viewer finds it: the default printer with its default settings.
inline PrinterGeometry TestPrinter() {
  PrinterGeometry g;
  HDC dc = ::CreateDCW(L"WINSPOOL", L"Kaviro Test PostScript", nullptr, nullptr);
  if (!dc) return g;
  g.dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  g.width = ::GetDeviceCaps(dc, HORZRES);
  g.height = ::GetDeviceCaps(dc, VERTRES);
  g.paperWidth = ::GetDeviceCaps(dc, PHYSICALWIDTH);
  g.paperHeight = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  g.offsetX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  g.offsetY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  ::DeleteDC(dc);
  return g;
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Copies the printer's file into folder (a "Z:/..." path) as name and lists its sheets: sheet
// i is page pages[i] of pdf (a "Z:/..." path; no pages: every page in order), printed with the
// view's fit, centre and rotation. The first call of a test program starts the list anew.
// Answers the number of sheets listed, -1 when the file or the document is missing.
inline int Record(const std::string& folder, const wchar_t* printed, const std::string& name,
                  const std::string& pdf, std::vector<int> pages = {}, bool fit = true, bool centre = true,
                  bool rotate = true) {
  static bool started = false;
  const std::string list = folder + "/printed.tsv";
  if (!started) std::ofstream(list, std::ios::trunc);
  started = true;
  if (!::CopyFileW(printed, Wide(folder + "/" + name).c_str(), FALSE)) return -1;
  // Reading the page boxes needs the engine's lock even where no viewer set the engine up.
  createRefCountLock();
  std::unique_ptr<PdfDocument> doc(new PdfDocument(new ByteString(pdf.c_str()), PdfOpenOptions()));
  if (!doc->isOk()) return -1;
  if (pages.empty())
    for (int page = 1; page <= doc->getNumPages(); ++page) pages.push_back(page);
  const PrinterGeometry printer = TestPrinter();
  std::ofstream out(list, std::ios::app);
  for (size_t sheet = 0; sheet < pages.size(); ++sheet) {
    const int page = pages[sheet];
    double w = GetPageBoxWidth(doc.get(), page), h = GetPageBoxHeight(doc.get(), page);
    if (doc->getCatalog()->getPageRotate(page) % 180) std::swap(w, h);
    const PrintPlacement at = PlacePrintedPage(printer, w, h, fit, centre, rotate);
    out << name << "\t" << pdf << "\t" << page << "\t" << printer.dpi << "\t" << at.resolution << "\t"
        << at.rotation << "\t" << at.x + printer.offsetX << "\t" << at.y + printer.offsetY << "\t" << at.width
        << "\t" << at.height << "\t" << printer.offsetX << "\t" << printer.offsetY << "\t" << printer.width
        << "\t" << printer.height << "\t" << sheet + 1 << "\n";
  }
  return static_cast<int>(pages.size());
}

}  // namespace printedsheets
