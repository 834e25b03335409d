/*
 * Builds small one-page PDFs as strings and draws a page of an in-memory PDF through a GDI+ output
 * device. A test makes its bytes with onePagePdf and passes them to renderFixturePage.
 */
#include "engine/devices/gdiplus/device/tests/GdiplusDeviceTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"

bool renderFixturePage(const std::string& pdf, GdiplsOutputDev* device, double dpi, int pageNum) {
  createRefCountLock();
  testEngineSettings();
  char* bytes = (char*)malloc(pdf.size());
  memcpy(bytes, pdf.data(), pdf.size());
  PdfDocument doc(new MemStream(bytes, 0, (int)pdf.size(), nullptr, true), nullptr);
  if (!doc.isOk()) return false;
  // The device gets the document's cross-reference table before renderPage starts calling it. A
  // document that does not open returns earlier, leaving the device untouched.
  device->startDoc(doc.getXRef(), nullptr);
  renderPage(&doc, pageNum, device, {.hDPI = dpi, .vDPI = dpi}, nullptr);
  return true;
}

std::string onePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& extraObjects, double width, double height) {
  PdfFixture pdf("%PDF-1.7\n");
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  char box[96];
  snprintf(box, sizeof box, "[0 0 %g %g]", width, height);
  pdf.object(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box +
                    " /Contents 4 0 R /Resources << " + resources + " >> >>");
  pdf.stream(4, "", content);
  // Objects 1 to 4 are the catalog, page tree, page and content, so extraObjects[0] becomes object
  // 5 and resources can name it as 5 0 R.
  for (size_t i = 0; i < extraObjects.size(); ++i) pdf.object(5 + (int)i, extraObjects[i]);
  return pdf.finishClassic("/Root 1 0 R");
}
