// kvtool render FILE --dpi N[,M...] [--pages A-B[,C-D...]] [--out DIR] [--threads N] [--gray]
// [--device raster|gdiplus] [--password PW] [--timeout-ms N] [--content PAGE FILE] [--image-cache]
// [-v]: draws
// pages through the raster device (or the GDI+ device, in the windows build) and prints the time
// each took; -v prints the engine's reports. Several resolutions draw the pages at each in turn
// from the one opened document (the checks that only look for faults open a file once). With --timeout-ms a
// page still drawing after N ms is aborted, as the viewer aborts a page scrolled away: it is reported as
// timed out (and written as far as it got), and the exit status is 3. --content replaces the content stream
// of page PAGE by the bytes of FILE through the writer's overlay before drawing, as an edit shows before any
// save. With --out every page goes to DIR/page-N.png; without it nothing is written (for timing). Each
// thread's device keeps its page bitmap for the next page of the same size. With
// --threads the pages are shared out to N threads, each with its own device, all on the one
// document and its font manager, as the book renders them. With --image-cache every device holds
// the document's one image cache, as in the application: images are drawn through the roads
// that keep reduced copies there, and a page whose images an earlier page drew reads them back.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/security/PasswordPrompt.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tools/kvtool/ContentOverlay.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/GdiplusRender.h"
#include "tools/kvtool/PngFile.h"
#include "platform/os/ThreadPriority.h"

namespace {

struct RenderJob {
  PdfDocument* doc;
  RasterFontManager* fontManager;
  RasterImageCache* imageCache = nullptr;  // shared by every device, or none
  RasterPixelMode mode;
  int annotMode;
  double dpi;
  std::string outDir;
  std::vector<int> pages;   // in the order drawn
  long long timeoutMs = 0;  // 0: none
  std::atomic<size_t> next{0};
  std::atomic<int> timedOut{0};
  std::atomic<int> failures{0};
  std::mutex printLock;
};

// The poll of a page drawn against a deadline. The processor time from the poll before the one
// that saw the deadline to the page's return is what an abort costs whatever the load.
struct PageDeadline {
  std::chrono::steady_clock::time_point end;
  bool passed = false;
  double lastPollCpu = 0;
  double stopCpu = 0;  // at the poll before the stop was seen
};
int deadlinePassed(void* data) {
  PageDeadline* d = (PageDeadline*)data;
  if (!d->passed) {
    double cpu = osThreadCpuMs();
    if (std::chrono::steady_clock::now() >= d->end) {
      d->passed = true;
      d->stopCpu = d->lastPollCpu ? d->lastPollCpu : cpu;
    }
    d->lastPollCpu = cpu;
  }
  return d->passed;
}

void renderPages(RenderJob* job) {
  const unsigned char paper[3] = {255, 255, 255};
  RasterOutputDev device(job->mode, paper, true, true);
  device.startDoc(job->doc->getXRef(), job->fontManager);
  if (job->imageCache) {
    // The device releases its reference when it goes.
    job->imageCache->incRef();
    device.imageCache = job->imageCache;
  }
  for (size_t i = job->next++; i < job->pages.size(); i = job->next++) {
    const int p = job->pages[i];
    auto start = std::chrono::steady_clock::now();
    PageDeadline deadline{start + std::chrono::milliseconds(job->timeoutMs)};
    const double startCpu = osThreadCpuMs();
    deadline.lastPollCpu = startCpu;
    RenderCancel cancel(deadlinePassed, &deadline);
    double dpi = job->dpi * pageUserUnit(job->doc, p);
    renderPage(job->doc, p, &device, {.hDPI = dpi, .vDPI = dpi, .annotMode = job->annotMode},
               job->timeoutMs > 0 ? &cancel : nullptr);
    // The device keeps its bitmap for the next page of the same size.
    const RasterBitmap* page = device.getBitmap();
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - start).count();
    // How long the drawing went on after its deadline: the time an abort takes to be obeyed.
    double late = std::chrono::duration<double, std::milli>(end - deadline.end).count();
    double lateCpu = deadline.passed ? osThreadCpuMs() - deadline.stopCpu : 0;
    double pageCpu = osThreadCpuMs() - startCpu;
    bool written = true;
    if (!job->outDir.empty()) written = writePng(job->outDir + "/page-" + std::to_string(p) + ".png", page);
    if (!written) ++job->failures;
    {
      std::lock_guard<std::mutex> guard(job->printLock);
      if (deadline.passed) {
        ++job->timedOut;
        printf(
            "page %d: %d x %d, %.2f ms, timed out after %lld ms, returned %.2f ms later (%.2f ms of "
            "processor time from the last poll before the deadline)\n",
            p, page->width, page->height, ms, job->timeoutMs, late, lateCpu);
      } else {
        // The processor time too: what any page of its size costs, which an aborted one also
        // pays after its deadline (its bitmap cleared and flattened).
        printf("page %d: %d x %d, %.2f ms (%.2f ms of processor time)\n", p, page->width, page->height, ms,
               pageCpu);
      }
      fflush(stdout);
    }
  }
}

// -v: the engine's reports go to the standard error stream.
std::mutex reportLock;
void printReport(void*, int category, int position, const char* text) {
  std::lock_guard<std::mutex> guard(reportLock);
  fprintf(stderr, "%s (%d): %s\n", errorCategoryName(category), position, text);
}

// Answers the password given on the command line, once (a wrong one is not asked again).
class GivenPassword : public PasswordPrompt {
public:
  explicit GivenPassword(const char* password) : password(password) {}
  bool promptDocumentPassword(char* buffer, SecurityHandler*) override {
    if (asked) return false;
    asked = true;
    snprintf(buffer, bufferSize, "%s", password);
    return true;
  }

private:
  const char* password;
  bool asked = false;
};

// Resolutions: numbers above 0 and at most 2400, at most eight, joined by commas.
bool parseResolutions(const char* text, std::vector<double>* out) {
  std::vector<double> list;
  const char* at = text;
  for (;;) {
    char* end = nullptr;
    double dpi = strtod(at, &end);
    if (end == at || !(dpi > 0 && dpi <= 2400) || list.size() == 8) return false;
    list.push_back(dpi);
    if (*end == 0) break;
    if (*end != ',') return false;
    at = end + 1;
  }
  *out = list;
  return true;
}

// A list of pages: "N", "A-B" or such items joined by commas, each from 1. Pages past the end
// are left out when the document is open; the list's length is bounded by what it names.
bool parsePages(const char* text, std::vector<std::pair<long, long>>* ranges) {
  const char* at = text;
  for (;;) {
    char* end = nullptr;
    long a = strtol(at, &end, 10);
    if (end == at) return false;
    long b = a;
    if (*end == '-') {
      const char* from = end + 1;
      b = strtol(from, &end, 10);
      if (end == from) return false;
    }
    if (a < 1 || b < a || b > 0x7FFFFFFF) return false;
    ranges->push_back({a, b});
    if (*end == 0) return true;
    if (*end != ',') return false;
    at = end + 1;
  }
}

}  // namespace

int runRender(int argc, char** argv) {
  const char* usage =
      "usage: kvtool render FILE --dpi N[,M...] [--pages A-B[,C-D...]] [--out DIR] [--threads N] [--gray] "
      "[--timeout-ms N]\n"
      "                         [--device raster|gdiplus] [--annots all|links|none]\n"
      "                         [--password PW] [--content PAGE FILE] [--image-cache] [-v]\n";
  if (argc < 1) {
    fputs(usage, stderr);
    return 2;
  }
  std::vector<double> resolutions{72};
  std::vector<std::pair<long, long>> ranges;
  int threads = 1;
  long long timeoutMs = 0;
  std::string outDir;
  const char* password = nullptr;
  int contentPage = 0;
  const char* contentFile = nullptr;
  RasterPixelMode mode = rgb8;
  bool gdiplus = false;
  bool wantImageCache = false;
  // The page as a reader sees it: every annotation with an appearance, on screen.
  int annotMode = 1;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--gray")) {
      mode = mono8;
    } else if (!strcmp(argv[i], "--image-cache")) {
      wantImageCache = true;
    } else if (!strcmp(argv[i], "-v")) {
      errorCallback = printReport;
    } else if (i + 1 >= argc) {
      fputs(usage, stderr);
      return 2;
    } else if (!strcmp(argv[i], "--dpi")) {
      if (!parseResolutions(argv[++i], &resolutions)) {
        fprintf(stderr,
                "kvtool: the resolutions are numbers above 0 and at most 2400, at most 8 of them "
                "joined by commas\n");
        return 2;
      }
    } else if (!strcmp(argv[i], "--pages")) {
      ranges.clear();
      if (!parsePages(argv[++i], &ranges)) {
        fprintf(stderr, "kvtool: pages are N or A-B from 1, or a list of them joined by commas\n");
        return 2;
      }
    } else if (!strcmp(argv[i], "--out")) {
      outDir = argv[++i];
    } else if (!strcmp(argv[i], "--threads")) {
      threads = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--timeout-ms")) {
      char* end = nullptr;
      timeoutMs = strtoll(argv[++i], &end, 10);
      if (*end || timeoutMs < 1 || timeoutMs > 86400000) {
        fprintf(stderr, "kvtool: the timeout is from 1 to 86400000 ms\n");
        return 2;
      }
    } else if (!strcmp(argv[i], "--content") && i + 2 < argc) {
      contentPage = atoi(argv[++i]);
      contentFile = argv[++i];
    } else if (!strcmp(argv[i], "--password")) {
      password = argv[++i];
    } else if (!strcmp(argv[i], "--annots")) {
      const char* which = argv[++i];
      if (!strcmp(which, "all")) {
        annotMode = 1;
      } else if (!strcmp(which, "links")) {
        annotMode = 0;
      } else if (!strcmp(which, "none")) {
        annotMode = -1;
      } else {
        fprintf(stderr, "kvtool: --annots takes all, links or none\n");
        return 2;
      }
    } else if (!strcmp(argv[i], "--device")) {
      const char* name = argv[++i];
      if (!strcmp(name, "gdiplus")) {
        gdiplus = true;
      } else if (strcmp(name, "raster")) {
        fprintf(stderr, "kvtool: the devices are raster and gdiplus\n");
        return 2;
      }
    } else {
      fputs(usage, stderr);
      return 2;
    }
  }
  if (resolutions.size() > 1 && (!outDir.empty() || gdiplus)) {
    fprintf(stderr, "kvtool: several resolutions are for drawing with the raster device without --out\n");
    return 2;
  }
  if (threads < 1 || threads > 64) {
    fprintf(stderr, "kvtool: from 1 to 64 threads\n");
    return 2;
  }
  createRefCountLock();
  GivenPassword prompt(password ? password : "");
  if (password) PasswordPrompt::install(&prompt);
  PdfDocument doc(new ByteString(argv[0]), nullptr);
  if (password) PasswordPrompt::install(nullptr);
  if (!doc.isOk()) {
    fprintf(stderr, "kvtool: cannot open %s (error %d)\n", argv[0], doc.getErrorCode());
    return 1;
  }
  // The pages are drawn with a page's content replaced through the writer's overlay, as an
  // edit shows before the document is saved.
  ContentOverlay overlay;
  if (contentFile && !overlay.replace(&doc, contentPage, contentFile)) return 1;
  const int count = doc.getNumPages();
  if (ranges.empty()) ranges.push_back({1, count});
  std::vector<int> pages;
  for (const auto& range : ranges)
    for (long p = range.first; p <= range.second && p <= count; ++p) pages.push_back((int)p);
  // The pages are loaded before the threads start, so they only ever read the page tree.
  for (int p : pages) doc.getCatalog()->getPage(p);

  if (gdiplus) {
    if (wantImageCache) {
      fprintf(stderr, "kvtool: --image-cache is for the raster device\n");
      return 2;
    }
    if (timeoutMs) {
      fprintf(stderr, "kvtool: --timeout-ms is for the raster device\n");
      return 2;
    }
    if (threads != 1 || mode != rgb8) {
      fprintf(stderr, "kvtool: the GDI+ device renders 32-bit pages on one thread\n");
      return 2;
    }
    return renderPagesGdiplus(&doc, resolutions[0], annotMode, pages, outDir);
  }

  // The long-lived device owns the font manager that the page devices share.
  const unsigned char paper[3] = {255, 255, 255};
  RasterOutputDev owner(mode, paper, true, true);
  owner.startDoc(doc.getXRef(), nullptr);

  // One cache for the document, in the engine's temporary folder (or the system's), its file
  // enciphered when the document is, as the application opens it.
  RasterImageCache* imageCache = nullptr;
  if (wantImageCache) {
    imageCache = new RasterImageCache(tempDirPath, doc.getSecurityHandler() ? 1 : 0);
    owner.imageCache = imageCache;
  }
  int failures = 0, timedOut = 0;
  for (double dpi : resolutions) {
    RenderJob job;
    job.doc = &doc;
    job.fontManager = owner.getFontManager();
    job.mode = mode;
    job.annotMode = annotMode;
    job.dpi = dpi;
    job.outDir = outDir;
    job.pages = pages;
    job.timeoutMs = timeoutMs;
    job.imageCache = imageCache;
    auto start = std::chrono::steady_clock::now();
    if (threads == 1) {
      renderPages(&job);
    } else {
      std::vector<std::thread> workers;
      for (int i = 0; i < threads; ++i) workers.emplace_back(renderPages, &job);
      for (std::thread& t : workers) t.join();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (resolutions.size() > 1)
      printf("total at %g dpi: %d pages, %.2f ms\n", dpi, (int)pages.size(), ms);
    else
      printf("total: %d pages, %.2f ms\n", (int)pages.size(), ms);
    failures += job.failures;
    timedOut += job.timedOut;
  }
  if (failures) return 1;
  return timedOut ? 3 : 0;
}
