// The book's caches natively: a memory-cache Lookup with its release among 300 keys (median of
// many, target at most 2 us), and the memory of rendering many pages of a large corpus file at
// 150 % (144 dpi) through the raster road with the disk cache on: the disk cache's memory stays
// at its 409 blocks (the rest goes to its "_pg_" file) and the memory cache (50 MiB budget)
// within its budget after every Add; the peak resident memory is printed.
//
//   bench_book_cache [FILE [PAGES]]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "book/cache/CImageFileCache.h"
#include "book/cache/CPageImageCache.h"
#include "book/cache/PageImage.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/rasterizer/RasterBitmap.h"

namespace {
// A page image of the memory cache: the raster road's bitmap itself.
class BitmapImage : public PageImage {
public:
  explicit BitmapImage(RasterBitmap* b) : bitmap(b) {}
  ~BitmapImage() override { delete bitmap; }
  int GetWidth() const override { return bitmap->width; }
  int GetHeight() const override { return bitmap->height; }

private:
  RasterBitmap* bitmap;
};

class SizeOnly : public PageImage {
public:
  int GetWidth() const override { return 1275; }
  int GetHeight() const override { return 1650; }
};

long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void lookups() {
  CPageImageCache cache;
  cache.itemLimit = 300;
  std::vector<std::wstring> keys;
  for (int i = 0; i < 300; ++i) {
    wchar_t key[64];
    swprintf(key, 64, L"%06d-0-%d", i + 1, 9600);
    keys.push_back(key);
    cache.Add(key, new SizeOnly, false);
  }
  std::vector<double> perLookup;
  for (int round = 0; round < 200; ++round) {
    const int n = 1000;
    double start = now();
    for (int i = 0; i < n; ++i) {
      PageImage* image = cache.Lookup(keys[(i * 37 + round) % 300]);
      if (image) cache.Unlock();
    }
    perLookup.push_back((now() - start) / n * 1e6);
  }
  std::sort(perLookup.begin(), perLookup.end());
  printf("memory cache: Lookup and release among 300 keys: median %.3f us, p90 %.3f us (target at most 2)\n",
         perLookup[perLookup.size() / 2], perLookup[perLookup.size() * 9 / 10]);
}

int pages(const std::string& path, int count) {
  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  std::wstring wide(path.begin(), path.end());
  CMyPDF pdf;
  if (!pdf.Open(wide.c_str(), nullptr, nullptr, 0)) {
    fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  CPageImageCache memory;
  memory.itemLimit = 0;
  memory.byteBudget = 52428800;
  int over = 0, blocksOff = 0, stored = 0;
  count = std::min(count, pdf.GetPageCount());
  double start = now();
  for (int page = 1; page <= count; ++page) {
    BookPageRender params;
    params.page = page;
    params.dpi = 144;
    params.rotation = 0;
    params.annotMode = 0;
    RasterBitmap* bitmap = pdf.RenderRasterPage(params);
    if (!bitmap) continue;
    memory.Add(L"page-" + std::to_wstring(page), new BitmapImage(bitmap), false);
    if (memory.GetByteTotal() > memory.byteBudget && memory.GetCount() > 1) ++over;
    CFileBlockCache* store = pdf.GetDiskCache()->GetBlockStore();
    store->Lock();
    if (store->GetMemoryBlockCount() != 409 || store->GetMemUsed() > 409) ++blocksOff;
    store->Unlock();
    stored = pdf.GetDiskCache()->GetCount();
  }
  CFileBlockCache* store = pdf.GetDiskCache()->GetBlockStore();
  printf(
      "%d pages at 144 dpi in %.1f s: disk cache %d bitmaps, %lld bytes in use, memory blocks %d (times off "
      "409: %d), "
      "block file %s; memory cache %d images, %.1f MiB (times over budget: %d); peak resident %.1f MiB\n",
      count, now() - start, stored, store->GetUsedBytes(), store->GetMemoryBlockCount(), blocksOff,
      store->HasTempFile() ? "in use" : "not made", memory.GetCount(), memory.GetByteTotal() / 1048576.0,
      over, peakResidentKiB() / 1024.0);
  return over || blocksOff ? 1 : 0;
}
}  // namespace

// Page 1 of the file at 96 dpi through the raster road: a miss (stored), a hit, natively.
void missAndHit(const std::string& path) {
  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  std::wstring wide(path.begin(), path.end());
  CMyPDF pdf;
  if (!pdf.Open(wide.c_str(), nullptr, nullptr, 0)) return;
  BookPageRender params;
  params.dpi = 96;
  params.rotation = 0;
  params.annotMode = -1;
  auto timeOf = [](auto run) {
    run();
    int n = 0;
    double start = now();
    do {
      run();
      ++n;
    } while (now() - start < 0.2);
    return (now() - start) / n * 1000;
  };
  int revision = 0;
  double miss = timeOf([&] {
    params.view.layerRevision = ++revision;
    delete pdf.RenderRasterPage(params);
  });
  params.view.layerRevision = 0;
  double hit = timeOf([&] { delete pdf.RenderRasterPage(params); });
  params.printMode = -1;
  double bypass = timeOf([&] { delete pdf.RenderRasterPage(params); });
  printf("page 1 at 96 dpi: miss %.2f ms, hit %.2f ms, no disk cache %.2f ms\n", miss, hit, bypass);
}

int main(int argc, char** argv) {
  lookups();
  if (argc > 1) missAndHit(argv[1]);
  if (argc < 2) return 0;
  return pages(argv[1], argc > 2 ? atoi(argv[2]) : 100);
}
