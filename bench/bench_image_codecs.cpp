// CCITT fax and JPEG 2000 decoding beside the peer: for every image-only page of the corpus
// whose image is CCITTFaxDecode or JPXDecode data, the time our filter takes to decode the
// image's stream, beside `mutool draw` rendering that page at the image's own resolution
// (which decodes the same data with its own fax decoder and with OpenJPEG). Best of several
// rounds each, both in one run; reported per page and as totals, with ratios ours / peer.
//
// usage: bench_image_codecs [--rounds N] [--max-pages N] [CORPUS_DIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/CorpusManifest.h"
#include "tools/kvtool/ImageSampleCapture.h"

namespace {
// Renders corpus pages into a device that records images and also keeps the first image's stream
// object, then picks the image-only pages with CCITT or JPX data. For each of them main alternates
// between decodeOnce, which reads the kept stream to its end, and a mutool command that draws the
// page. Best times are gathered in a PageCase, and the table and totals are printed once all files
// have been gone through. The kept stream is decoded while its device and document are still
// alive.
typedef std::chrono::steady_clock Clock;

// Keeps a copy of the first image's stream object beside what ImageSampleCapture records.
class StreamCapture : public ImageSampleCapture {
public:
  explicit StreamCapture(CrossRefTable* xref) : ImageSampleCapture(xref), table(xref) { stream.makeNull(); }
  ~StreamCapture() override { stream.release(); }
  void drawImage(GfxGraphicsState* state, PdfObject* str, int width, int height, GfxImageColorTable* colorMap,
                 int* maskColors, bool inlineImg) override {
    // The copy comes on top of the normal recording: the base class still gets the call, and main
    // later asks it for the image's size and whether the page is image-only.
    keep(str);
    ImageSampleCapture::drawImage(state, str, width, height, colorMap, maskColors, inlineImg);
  }
  void drawStencilMask(GfxGraphicsState* state, PdfObject* str, int width, int height, bool invert,
                       bool inlineImg) override {
    keep(str);
    ImageSampleCapture::drawStencilMask(state, str, width, height, invert, inlineImg);
  }
  PdfObject stream;

private:
  // The image's object may still be the reference to its stream.
  void keep(PdfObject* str) {
    // The first image wins and later ones leave it alone. Null is the sign that nothing is kept
    // yet, hence the makeNull in the constructor.
    if (!stream.isNull() || !str) return;
    if (str->isRef())
      str->fetch(table, &stream);
    else
      str->copyTo(&stream);
  }
  CrossRefTable* table;
};

// The path is copied and codec points to a string literal, so a case can outlive its document. The
// times start at 1e9 for the first measurement to undercut.
struct PageCase {
  std::string file;
  int page = 0;
  const char* codec = "";
  double dpi = 72;
  int width = 0, height = 0;
  long long bytes = 0;
  double ours = 1e9, peer = 1e9;
};

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Returns the number of decoded bytes. Each call reads a clone from its start and deletes it, so
// the kept stream can be decoded again in the next round.
long long decodeOnce(PdfObject* streamObj) {
  Stream* s = streamObj->getStream()->clone();
  s->reset();
  // Static, so later rounds do not pay for the allocation.
  static std::vector<char> buf(1 << 16);
  long long total = 0;
  for (;;) {
    int got = s->readBlock(buf.data(), (int)buf.size());
    total += got;
    // A short block marks the end: 150,000 bytes arrive as 65,536, 65,536 and 18,928. An exact
    // multiple of the buffer size takes one more read, which yields 0.
    if (got < (int)buf.size()) break;
  }
  s->close();
  delete s;
  return total;
}

void silence(void*, int, int, const char*) {}

std::vector<std::string> corpusFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const CorpusEntry& e : readCorpusManifest(dir)) {
    // Files with a password are left out, as main opens documents without one. The features
    // describe a whole file, so main still tests its pages one by one.
    if (e.password.empty() && (e.hasFeature("filter:CCITTFaxDecode") || e.hasFeature("filter:JPXDecode")))
      out.push_back(dir + "/" + e.file);
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = 5, maxPages = 20;
  const char* env = getenv("KAVIRO_CORPUS");
  // An empty variable counts as unset, and a directory on the command line replaces either choice.
  std::string dir = env && *env ? env : "/var/cache/kaviro/corpus-dev";
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--max-pages") && i + 1 < argc)
      maxPages = atoi(argv[++i]);
    else
      dir = argv[i];
  }
  if (system("mutool -v >/dev/null 2>&1") != 0) {
    fprintf(stderr, "mutool is missing\n");
    return 1;
  }
  errorCallback = silence;
  createRefCountLock();
  std::vector<PageCase> cases;
  for (const std::string& path : corpusFiles(dir)) {
    PdfDocument doc(new ByteString(path.c_str()), nullptr);
    if (!doc.isOk()) continue;
    for (int p = 1; p <= doc.getNumPages() && p <= maxPages; ++p) {
      StreamCapture device(doc.getXRef());
      // This pass is not timed; it fills the device with what the page draws.
      renderPage(&doc, p, &device, {.annotMode = 0}, nullptr);
      PdfPage* page = doc.getCatalog()->getPage(p);
      if (!device.isImageOnly() || !device.stream.isStream() || !page) continue;
      int kind = device.stream.getStream()->getStreamKind();
      if (kind != streamKindCCITTFax && kind != streamKindJPX) continue;
      const double* box = page->getMediaBox();
      PageCase c;
      c.file = path;
      c.page = p;
      c.codec = kind == streamKindJPX ? "JPX" : "CCITT";
      c.width = device.getImage().width;
      c.height = device.getImage().height;
      // Taking the image as wide as the page, 1,700 pixels across 612 points give 200 dpi, so
      // mutool draws about one pixel per sample.
      c.dpi = 72.0 * c.width / (box[2] - box[0]);
      for (int r = 0; r < rounds; ++r) {
        auto t0 = Clock::now();
        c.bytes = decodeOnce(&device.stream);
        c.ours = std::min(c.ours, seconds(t0, Clock::now()));
        char command[4096];
        snprintf(command, sizeof command,
                 "mutool draw -q -F pam -r %.4f -o /dev/null '%s' %d >/dev/null 2>&1", c.dpi, path.c_str(),
                 p);
        // The clock restarts after the command text is built; the peer's time includes starting
        // the shell and mutool.
        t0 = Clock::now();
        if (system(command) != 0) break;
        c.peer = std::min(c.peer, seconds(t0, Clock::now()));
      }
      cases.push_back(c);
    }
  }
  if (cases.empty()) {
    fprintf(stderr, "no image-only CCITT or JPX pages in %s\n", dir.c_str());
    return 1;
  }
  // The first index is 0 for CCITT and 1 for JPX, the second 0 for ours and 1 for mutool.
  double totals[2][2] = {{0, 0}, {0, 0}};
  printf("%-52s %4s %-5s %11s %7s %9s %9s %6s\n", "file", "page", "codec", "size", "dpi", "ours ms",
         "mutool ms", "ratio");
  for (const PageCase& c : cases) {
    int k = strcmp(c.codec, "JPX") == 0;
    totals[k][0] += c.ours;
    totals[k][1] += c.peer;
    std::string name = c.file.substr(c.file.find_last_of('/') + 1);
    printf("%-52s %4d %-5s %5dx%-5d %7.1f %9.2f %9.2f %6.2f\n", name.c_str(), c.page, c.codec, c.width,
           c.height, c.dpi, c.ours * 1e3, c.peer * 1e3, c.ours / c.peer);
  }
  for (int k = 0; k < 2; ++k) {
    // A codec without pages has zero totals, which would be divided by below.
    if (totals[k][1] <= 0) continue;
    // This is a ratio of sums, so slow pages weigh more: 10 against 20 ms and 90 against 30 ms
    // give 2.00, not 1.75, the mean of 0.5 and 3.
    printf("total %-5s ours %.1f ms, mutool %.1f ms, ratio %.2f\n", k ? "JPX" : "CCITT", totals[k][0] * 1e3,
           totals[k][1] * 1e3, totals[k][0] / totals[k][1]);
  }
  return 0;
}
