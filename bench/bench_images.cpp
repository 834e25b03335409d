// Putting one large RGB image (2550 x 3300, a page scanned at 300 dpi, Flate-compressed) on a
// US letter page: the plain road (decode, resample to the device size, composite), the cached
// road's first draw (decode, reduce into the document's image cache, place) and its later
// draws (read back only the part the page shows), at 72, 150 and 300 dpi, beside mutool
// drawing the same page in the same run. Also a quarter of the page at 300 dpi (a slice of
// a zoomed view), where the cached road reads back a quarter of its copy.
//
//   bench_images [--rounds N]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterImageLimits.h"
#include "engine/rasterizer/Rasterizer.h"
#include "tests/support/PdfFixture.h"

namespace {

// Builds a one-page PDF around a synthetic scan and keeps it both in memory, for our two roads,
// and in a temporary file, for mutool. Each round draws the image once by pulling decoded rows
// straight into the rasterizer, then twice through a new image cache, so that the first draw fills
// the entry and the second finds it filled. Whole-page cases also time mutool. The smallest time
// of each road over the rounds is printed, with ratios to mutool where there is one.
typedef std::chrono::steady_clock Clock;
double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

const int imageW = 2550, imageH = 3300;

// The references inside the strings rely on an object's number being its place in the list,
// counted from 1: the image is the fourth and the page content the fifth.
std::string scanPagePdf() {
  std::string raw;
  raw.reserve((size_t)imageW * imageH * 3);
  for (int v = 0; v < imageH; ++v) {
    for (int u = 0; u < imageW; ++u) {
      // The top four bits of the product mix give 0 to 15. Added to a gradient the sum may pass
      // 255 and wraps: in the last column 254 + 15 becomes 13.
      unsigned n = (unsigned)(u * 2654435761u ^ v * 40503u) >> 28;  // a little noise
      raw += (char)((u * 255 / imageW + n) & 255);
      raw += (char)((v * 255 / imageH + n) & 255);
      // Diagonal bands, 64 pixels wide along a row, alternate between 200 and 60.
      raw += (char)(((u + v) & 64) ? 200 : 60);
    }
  }
  // compressBound gives room for the worst case; compress2 then lowers size to the real length.
  // Without the resize, /Length and the stream would include unused bytes.
  uLongf size = compressBound(raw.size());
  std::string z(size, '\0');
  compress2((Bytef*)&z[0], &size, (const Bytef*)raw.data(), raw.size(), 6);
  z.resize(size);
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 4 0 "
      "R >> >> /Contents 5 0 R >>",
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(imageW) + " /Height " +
          std::to_string(imageH) +
          " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
          std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream",
  };
  // An image fills the unit square, so this matrix stretches it over the whole 612 x 792 page.
  std::string content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
  objs.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  return makePdf(objs);
}

// Hands the rasterizer one row per call, 2550 * 3 = 7,650 bytes. A shorter read returns false, and
// the last argument is left untouched because the image has no alpha.
struct RowReader {
  Stream* s;
  static bool next(void* d, unsigned char* color, unsigned char*) {
    Stream* s = ((RowReader*)d)->s;
    return s->readBlock((char*)color, imageW * 3) == imageW * 3;
  }
};

// The bitmap must be declared before the rasterizer, which takes its address during construction;
// members are built in order of declaration.
struct Page {
  RasterBitmap bitmap;
  Rasterizer r;
  Page(int w, int h)
      : bitmap(w, h, 4, rgb8, false, true), r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr) {}
};

void silence(void*, int, int, const char*) {}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = atoi(argv[++i]);
  }
  if (system("mutool -v >/dev/null 2>&1") != 0) {
    fprintf(stderr, "mutool is missing\n");
    return 1;
  }
  errorCallback = silence;
  createRefCountLock();
  setApplicationImageLimits();
  std::string pdf = scanPagePdf();
  // mutool reads the same page from a file.
  std::string path = writeTemp("kaviro_bench_images.pdf", pdf);
  if (path.empty()) {
    fprintf(stderr, "bench_images: the page cannot be written to a temporary file\n");
    return 1;
  }
  MemStream* base = new MemStream((char*)pdf.data(), 0, (int)pdf.size(), nullptr);
  CrossRefTable* xref = new CrossRefTable(base, false, nullptr);
  PdfObject ref;
  // Object 4 is the image, and both roads reach it through this reference.
  ref.makeRef(4, 0);
  const RasterPixelColor white = {255, 255, 255};

  printf("%-22s %9s %12s %12s %12s %9s %9s %9s\n", "case", "mutool ms", "plain ms", "first ms", "later ms",
         "plain/mu", "first/mu", "later/mu");
  struct Case {
    const char* name;
    int dpi;
    bool slice;
  } cases[] = {{"page 72 dpi", 72, false},
               {"page 150 dpi", 150, false},
               {"page 300 dpi", 300, false},
               {"quarter page 300 dpi", 300, true}};
  for (const Case& c : cases) {
    double s = c.dpi / 72.0;
    int pw = (int)(612 * s), ph = (int)(792 * s);
    // Half the width and half the height make a quarter of the area. The matrix below still
    // describes the full page, so the smaller bitmap shows just one corner of it.
    int w = c.slice ? pw / 2 : pw, h = c.slice ? ph / 2 : ph;
    const double mat[6] = {612 * s, 0, 0, 792 * s, 0, 0};
    double plain = 1e9, first = 1e9, later = 1e9, peer = 1e9;
    for (int round = 0; round < rounds; ++round) {
      {
        // The bitmap is made and cleared before the clock starts, so the figure covers fetching,
        // decoding and drawing.
        Page page(w, h);
        page.r.clear(white);
        auto t0 = Clock::now();
        PdfObject obj;
        ref.fetch(xref, &obj);
        obj.getStream()->reset();
        RowReader rr{obj.getStream()};
        page.r.drawImage(RowReader::next, &rr, rgb8, false, imageW, imageH, mat);
        obj.getStream()->close();
        obj.release();
        plain = std::min(plain, seconds(t0, Clock::now()));
      }
      // A new cache in each round makes draw 0 a true first draw; reusing one would let it find
      // the copy of an earlier round.
      RasterImageCache* cache = new RasterImageCache("/tmp", 0);
      RasterImageCacheEntry* entry = cache->getEntry(4 * 256 + 2, imageW, imageH, 24);
      // Both draws share the entry but get a fresh bitmap, so the second differs from the first
      // just in what the cache already holds.
      for (int draw = 0; draw < 2; ++draw) {
        Page page(w, h);
        page.r.clear(white);
        auto t0 = Clock::now();
        drawColorImageDirect(&page.r, xref, &ref, imageW, imageH, mat, 3, nullptr, entry);
        double t = seconds(t0, Clock::now());
        if (draw == 0)
          first = std::min(first, t);
        else
          later = std::min(later, t);
      }
      // The entry goes back before the cache it came from loses its reference.
      entry->release();
      cache->decRef();
      // The mutool command draws whole pages, so the slice has no peer to compare with.
      if (!c.slice) {
        char command[512];
        snprintf(command, sizeof command, "mutool draw -q -F pam -r %d -o /dev/null %s 1 >/dev/null 2>&1",
                 c.dpi, path.c_str());
        auto t0 = Clock::now();
        if (system(command) == 0) peer = std::min(peer, seconds(t0, Clock::now()));
      }
    }
    if (c.slice) {
      printf("%-22s %9s %12.1f %12.1f %12.1f %9s %9s %9s\n", c.name, "-", plain * 1e3, first * 1e3,
             later * 1e3, "-", "-", "-");
    } else {
      // A ratio above 1 means we are slower than mutool: 30 ms against 20 ms prints 1.50.
      printf("%-22s %9.1f %12.1f %12.1f %12.1f %9.2f %9.2f %9.2f\n", c.name, peer * 1e3, plain * 1e3,
             first * 1e3, later * 1e3, plain / peer, first / peer, later / peer);
    }
  }
  // The table was built on the stream, so it is deleted first.
  delete xref;
  delete base;
  remove(path.c_str());
  return 0;
}
