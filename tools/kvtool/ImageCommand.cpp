// kvtool image FILE [--page N] [--out FILE.pam]: the first image a page draws, its samples
// mapped through the image's colour table to 8-bit RGB at the image's own resolution.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "tools/kvtool/ImageSampleCapture.h"
#include "tools/kvtool/PamFile.h"
#include "tools/kvtool/DocumentOpener.h"

// Renders the page into a capturing device, prints one line about the first image and writes its
// samples only when --out is given. Exit code 2 is bad usage; 1 is a missing document, page, image
// or output.
int runImage(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool image FILE [--page N] [--out FILE.pam]\n");
    return 2;
  }
  int pageNum = 1;
  const char* out = nullptr;
  // The bound keeps a value behind every option that is read, so a trailing option without one is
  // ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--page"))
      pageNum = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--out"))
      out = argv[++i];
  }
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  // atoi answers 0 for text that is not a number, so this range check catches that too.
  if (pageNum < 1 || pageNum > doc->getNumPages()) {
    fprintf(stderr, "kvtool: no page %d\n", pageNum);
    return 1;
  }
  ImageSampleCapture device(doc->getXRef());
  renderPage(doc.get(), pageNum, &device, {.annotMode = 0}, nullptr);
  // Stencil masks count as marks, so a page with nothing but those ends here.
  if (!device.hasImage()) {
    printf("page %d images 0 marks %d\n", pageNum, device.getOtherMarks());
    return 1;
  }
  const ImageSampleCapture::Image& im = device.getImage();
  PdfPage* page = doc->getCatalog()->getPage(pageNum);
  const double* box = page ? page->getMediaBox() : nullptr;
  // The box is rounded to whole units, so a width of 612.4 is compared as 612. Without a page the
  // size is 0 x 0.
  int pw = box ? (int)std::lround(box[2] - box[0]) : 0;
  int ph = box ? (int)std::lround(box[3] - box[1]) : 0;
  printf(
      "page %d images %d marks %d size %dx%d colorspace %d comps %d bits %d masked %d "
      "rows %d ctm [%g %g %g %g %g %g] fills-page %d\n",
      pageNum, device.getImageCount(), device.getOtherMarks(), im.width, im.height, im.colorSpaceKind,
      im.componentCount, im.bits, im.masked ? 1 : 0, im.rowsRead, im.ctm[0], im.ctm[1], im.ctm[2], im.ctm[3],
      im.ctm[4], im.ctm[5], device.coversPageOneToOne(pw, ph) ? 1 : 0);
  if (out) {
    // The samples are empty when the image had no colour table or readable stream, or was over the
    // capture's size cap; no file is written then.
    if (im.rgb.empty() || !writeRgbPam(out, im.width, im.height, im.rgb)) {
      fprintf(stderr, "kvtool: cannot write %s\n", out);
      return 1;
    }
  }
  return 0;
}
