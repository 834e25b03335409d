/*
 * Produces the two sides of an image comparison and measures how far they differ. Our side renders
 * a page into a capturing device that keeps the image's samples, and renders it again at the
 * image's own resolution if 72 dpi is too coarse. The resolution it settles on is handed back, and
 * the peer has to be run at that same value for the pixels to line up. The peer side runs mutool
 * into a temporary file named after the process, reads it back and removes it.
 */
#include "tests/corpus/ImageSamplePeer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "platform/os/Process.h"
#include "tools/kvtool/ImageSampleCapture.h"
#include "tools/kvtool/PamFile.h"

OurPageImage captureOurPageImage(const std::string& pdfPath, int pageNum) {
  OurPageImage out;
  createRefCountLock();
  PdfDocument doc(new ByteString(pdfPath.c_str()), nullptr);
  if (!doc.isOk()) {
    out.why = "cannot open";
    return out;
  }
  // Page numbers start at 1. The range is checked before the catalog is asked for the page.
  PdfPage* page = pageNum >= 1 && pageNum <= doc.getNumPages() ? doc.getCatalog()->getPage(pageNum) : nullptr;
  if (!page) {
    out.why = "no such page";
    return out;
  }
  const double* box = page->getMediaBox();
  const double boxWidth = box[2] - box[0], boxHeight = box[3] - box[1];
  ImageSampleCapture device(doc.getXRef());
  renderPage(&doc, pageNum, &device, {.annotMode = 0}, nullptr);
  int pw = (int)std::lround(boxWidth);
  int ph = (int)std::lround(boxHeight);
  const ImageSampleCapture::Image& first = device.getImage();
  // A scan fills its page at its own resolution, finer than 72 dpi: the page is then
  // compared at that resolution, where again one sample is one pixel.
  double dpi = 72;
  // A second resolution is tried only for an unrotated page with nothing but the image on it. An
  // image 2550 by 3300 on a box of 612 by 792 gives 72 * 2550 / 612 = 300 dpi across and 300 down,
  // so the page is taken as 2550 by 3300 pixels.
  if (device.isImageOnly() && page->getRotate() == 0 && !device.coversPageOneToOne(pw, ph) && boxWidth > 0 &&
      boxHeight > 0) {
    double native = 72.0 * first.width / boxWidth;
    // Both directions must agree to within a thousandth, or no single resolution would map one
    // sample to one pixel.
    if (native > 72 && native <= 1200 &&
        std::fabs(72.0 * first.height / boxHeight - native) < 0.001 * native) {
      dpi = native;
      pw = first.width;
      ph = first.height;
    }
  }
  ImageSampleCapture fine(doc.getXRef());
  if (dpi != 72) renderPage(&doc, pageNum, &fine, {.hDPI = dpi, .vDPI = dpi, .annotMode = 0}, nullptr);
  const ImageSampleCapture& used = dpi != 72 ? fine : device;
  const ImageSampleCapture::Image& im = used.getImage();
  // The reasons are tested in order, and the first that applies is the one reported. The samples
  // are copied only when none does.
  if (!used.isImageOnly()) {
    out.why = "images " + std::to_string(used.getImageCount()) + ", other marks " +
              std::to_string(used.getOtherMarks());
  } else if (page->getRotate() != 0 || !used.coversPageOneToOne(pw, ph)) {
    out.why = "the image does not cover the page one sample per pixel";
  } else if (im.rgb.empty() || im.rowsRead != im.height) {
    out.why =
        "samples missing: " + std::to_string(im.rowsRead) + " of " + std::to_string(im.height) + " rows";
  } else {
    out.ok = true;
    out.width = im.width;
    out.height = im.height;
    out.masked = im.masked;
    out.rgb = im.rgb;
    out.dpi = dpi;
  }
  return out;
}

// An unset or empty TMPDIR falls back to /tmp. The stem "peer" in process 123 gives
// /tmp/kv_peer_123.
std::string processTempPath(const std::string& stem) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/kv_" + stem + "_" + std::to_string(osProcessId());
}

bool peerAvailable() { return system("mutool -v >/dev/null 2>&1") == 0; }

bool renderPeerPage(const std::string& pdfPath, int page, int* width, int* height,
                    std::vector<unsigned char>* rgb, double dpi) {
  std::string out = processTempPath("peer") + ".pam";
  char resolution[32];
  snprintf(resolution, sizeof resolution, "%.6f", dpi);
  std::string command = "mutool draw -q -F pam -r " + std::string(resolution) + " -c rgb -o '" + out + "' '" +
                        pdfPath + "' " + std::to_string(page) + " >/dev/null 2>&1";
  // The output is read only if the command succeeded, and the file is removed either way.
  bool ok = system(command.c_str()) == 0 && readRgbPam(out, width, height, rgb);
  remove(out.c_str());
  return ok;
}

SampleDifference compareSamples(int w1, int h1, const std::vector<unsigned char>& a, int w2, int h2,
                                const std::vector<unsigned char>& b) {
  SampleDifference d;
  d.sameSize = w1 == w2 && h1 == h2 && a.size() == b.size() && a.size() == (size_t)w1 * h1 * 3;
  // The other fields stay 0 here, which looks like a perfect match, so callers must check sameSize
  // first.
  if (!d.sameSize) return d;
  long long sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int diff = std::abs((int)a[i] - (int)b[i]);
    sum += diff;
    if (diff > d.maxDiff) d.maxDiff = diff;
    if (diff > 1) ++d.overOne;
  }
  d.meanDiff = a.empty() ? 0 : (double)sum / (double)a.size();
  return d;
}
