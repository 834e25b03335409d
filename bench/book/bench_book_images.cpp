// Image XObjects from large files (windows build, under Wine; run_images.py makes the files and
// runs it). A JPEG file is copied into the document: its time beside a plain copy of the file in
// the same pieces, whose ratio must stay within 2. A large PNG is converted row by row: the
// process's peak of committed memory during the conversion beside the decoded bitmap's size
// plus one row.
//
//   wine bench_book_images.exe FILE.jpg FILE.png
#include "bench/book/BookBenchHost.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "tests/support/PdfFixture.h"

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::wstring wide(const char* s) {
  std::wstring out;
  for (; *s; ++s) out += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return out;
}

// A plain copy of the file in the pieces the book reads it in.
bool copyFile(const std::wstring& from, const std::wstring& to) {
  FILE* in = _wfopen(from.c_str(), L"rb");
  FILE* out = _wfopen(to.c_str(), L"wb");
  std::vector<char> piece(0x100000);
  bool ok = in && out;
  for (size_t got; ok && (got = fread(piece.data(), 1, piece.size(), in)) > 0;)
    ok = fwrite(piece.data(), 1, got, out) == got;
  if (in) fclose(in);
  if (out) fclose(out);
  return ok;
}

SIZE_T workingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

CPDFBook* openBook(const std::string& folder) {
  const std::string path = folder + "bench_book_images.pdf";
  const std::string pdf =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"});
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(pdf.data(), 1, pdf.size(), f) != pdf.size()) return nullptr;
  fclose(f);
  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  if (book->Open(wide(path.c_str()).c_str()) != 1) return nullptr;
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_book_images FILE.jpg FILE.png\n");
    return 2;
  }
  ULONG_PTR token = startBookBench();
  char tempDir[MAX_PATH];
  GetTempPathA(MAX_PATH, tempDir);
  const std::wstring jpeg = wide(argv[1]), png = wide(argv[2]);
  const std::wstring copy = wide(tempDir) + L"bench_book_images.copy";
  int failures = 0;

  // The JPEG: best of five each, after one warm-up that brings the file into the cache.
  std::vector<double> copies, stores;
  for (int round = 0; round < 6; ++round) {
    double start = nowMs();
    if (!copyFile(jpeg, copy)) return 1;
    if (round) copies.push_back(nowMs() - start);
    CPDFBook* book = openBook(tempDir);
    if (!book) return 1;
    start = nowMs();
    const int num = book->CreateImageXObjectFromFile(jpeg.c_str());
    if (round) stores.push_back(nowMs() - start);
    if (num <= 0) {
      fprintf(stderr, "the JPEG was not stored\n");
      return 1;
    }
    delete book;
  }
  DeleteFileW(copy.c_str());
  const double copyMs = *std::min_element(copies.begin(), copies.end());
  const double storeMs = *std::min_element(stores.begin(), stores.end());
  const double ratio = storeMs / std::max(copyMs, 0.001);
  printf("jpeg: copy %.1f ms, store %.1f ms, ratio %.2f (limit 2)\n", copyMs, storeMs, ratio);
  if (ratio > 2) ++failures;

  // The PNG, loaded by GDI+ first; then, while the book converts the bitmap, a sampling thread
  // keeps the largest working set seen: its rise over the loaded bitmap is what the conversion
  // took (the block cache of the update layer's stream included).
  {
    CPDFBook* book = openBook(tempDir);
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromFile(png.c_str());
    if (!book || !bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return 1;
    const int width = static_cast<int>(bitmap->GetWidth());
    const int height = static_cast<int>(bitmap->GetHeight());
    const int bits = static_cast<int>(Gdiplus::GetPixelFormatSize(bitmap->GetPixelFormat()));
    const SIZE_T loaded = workingSet();
    std::atomic<bool> done{false};
    std::atomic<SIZE_T> highest{loaded};
    std::thread sampler([&] {
      while (!done) {
        highest = std::max<SIZE_T>(highest, workingSet());
        Sleep(1);
      }
    });
    const double start = nowMs();
    const int num = book->CreateImageXObjectFromBitmap(bitmap);
    const double ms = nowMs() - start;
    done = true;
    sampler.join();
    const double decoded = static_cast<double>(width) * height * bits / 8;
    const double row = static_cast<double>(width) * 3;
    const double extra = highest > loaded ? static_cast<double>(highest - loaded) : 0.0;
    printf(
        "png: %d x %d, %d bits, converted in %.0f ms; the decoded bitmap %.1f MB, the conversion's rise %.2f "
        "MB "
        "(one row %.3f MB, limit 8 MB with the stream's 4 MB block cache)\n",
        width, height, bits, ms, decoded / 1048576, extra / 1048576, row / 1048576);
    if (num <= 0 || extra > 8.0 * 1048576) ++failures;
    delete bitmap;
    delete book;
  }
  Gdiplus::GdiplusShutdown(token);
  printf("%d passed, %d failed\n", 2 - failures, failures);
  return failures ? 1 : 0;
}
