// Full saves beside the peers, each run as a process of its own per file:
//   ours    kvtool save FILE OUT
//   qpdf    qpdf --object-streams=disable --stream-data=preserve FILE OUT
//   mutool  mutool clean FILE OUT
// (the peers copy streams without re-encoding them, as ours does). Reported: the median and
// 90th percentile of the per-file time ratios ours / peer, and each tool's peak resident
// memory. Then, in this process: fetching through the writer's overlay with 10 and with 10,000
// held objects (time per fetch), and the Flate encoder chain beside zlib's own deflate over
// the same bytes. With --large, a generated 1 GiB file of large streams, plain and
// encrypted (AES-256 by qpdf), saved by kvtool with its peak resident memory. With --in-place,
// a generated 500 MB book saved in place incrementally with 100 appended contents and a 20 MB
// image (kvtool save --incremental), timed beside cp of the same file, with the save's peak
// resident memory beside that of opening the book; and a 500 MB image written through the
// update layer's addImage, with the memory it adds.
//
// usage: bench_save [--kvtool PATH] [--large] [--in-place] [--corpus DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/PdfFixture.h"
#include "writer/encoders/CEncoder.h"
#include "writer/encoders/CFlateEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

void corpusRuns(const std::string& kvtool, const std::string& dir) {
  std::string out = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/bench_save_out.pdf";
  std::vector<double> vsQpdf, vsMutool;
  std::vector<double> rssOurs, rssQpdf, rssMutool;
  double total = 0;
  for (const CorpusEntry& e : readCorpusManifest(dir)) {
    std::string file = dir + "/" + e.file;
    std::vector<std::string> ours = {kvtool, "save", file, out};
    std::vector<std::string> qpdf = {"qpdf", "--object-streams=disable", "--stream-data=preserve"};
    std::vector<std::string> mutool = {"mutool", "clean"};
    if (!e.password.empty()) {
      ours.push_back("--password");
      ours.push_back(e.password);
      qpdf.push_back("--password=" + e.password);
      mutool.push_back("-p");
      mutool.push_back(e.password);
    }
    qpdf.push_back(file);
    qpdf.push_back(out);
    mutool.push_back(file);
    mutool.push_back(out);
    Run a = timed(ours), b = timed(qpdf), c = timed(mutool);
    if (!a.ok) continue;  // files the engine does not open
    total += a.seconds;
    rssOurs.push_back((double)a.rssKb);
    if (b.ok) {
      vsQpdf.push_back(a.seconds / b.seconds);
      rssQpdf.push_back((double)b.rssKb);
    }
    if (c.ok) {
      vsMutool.push_back(a.seconds / c.seconds);
      rssMutool.push_back((double)c.rssKb);
    }
  }
  remove(out.c_str());
  printf("corpus files saved %zu, kvtool save total %.2f s\n", rssOurs.size(), total);
  printf("time ours / qpdf    median %5.2f  p90 %5.2f  (%zu files)\n", percentile(vsQpdf, 0.5),
         percentile(vsQpdf, 0.9), vsQpdf.size());
  printf("time ours / mutool  median %5.2f  p90 %5.2f  (%zu files)\n", percentile(vsMutool, 0.5),
         percentile(vsMutool, 0.9), vsMutool.size());
  printf(
      "peak resident KiB   ours median %.0f max %.0f | qpdf median %.0f max %.0f | mutool median %.0f max "
      "%.0f\n",
      percentile(rssOurs, 0.5), percentile(rssOurs, 1), percentile(rssQpdf, 0.5), percentile(rssQpdf, 1),
      percentile(rssMutool, 0.5), percentile(rssMutool, 1));
}

// Nanoseconds per fetch of held objects through the table's overlay.
double heldFetch(const std::string& path, int held) {
  PdfDocument* doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
  XTavroWriter w;
  if (w.open(doc) != 0) return 0;
  doc->getXRef()->writer = &w;
  for (int n = 1; n <= held; ++n) w.getObject(n, 0);
  const long long fetches = 2000000;
  double t0 = now();
  long long sum = 0;
  for (long long i = 0; i < fetches; ++i) {
    PdfObject o;
    doc->getXRef()->fetch(1 + (int)(i % held), 0, &o);
    sum += o.isInt() ? o.getInt() : 0;
    o.release();
  }
  double ns = (now() - t0) * 1e9 / fetches;
  doc->getXRef()->writer = nullptr;
  return sum > 0 ? ns : 0;
}

void overlayRuns() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  for (int n = 4; n <= 10010; ++n) f.object(n, std::to_string(n));
  std::string path = writeTemp("bench_save_held.pdf", f.finishClassic("/Root 1 0 R"));
  // Objects 1 to 3 are dictionaries; the sum counts the numbers fetched.
  double few = heldFetch(path, 10), many = heldFetch(path, 10000);
  printf("overlay fetch        10 held %.1f ns, 10000 held %.1f ns per fetch (ratio %.2f)\n", few, many,
         few > 0 ? many / few : 0);
  remove(path.c_str());
}

class NullSink : public CEncoder {
public:
  long long bytes = 0;
  int write(const char*, int len) override {
    bytes += len;
    return len;
  }
};

void encoderRuns() {
  std::string data;
  data.reserve(64 << 20);
  unsigned x = 1;
  while (data.size() < (64u << 20)) {
    x = x * 1103515245u + 12345u;
    char line[96];
    int n = snprintf(line, sizeof line, "%u %u %.2f %.2f re f q %u 0 0 1 0 0 cm /F%u 12 Tf (text %u) Tj Q\n",
                     x % 600, (x >> 8) % 800, (x % 997) / 7.0, (x % 313) / 3.0, x % 9, x % 5, x);
    data.append(line, (size_t)n);
  }
  double best[2] = {1e9, 1e9};
  for (int rep = 0; rep < 3; ++rep) {
    double t0 = now();
    z_stream zs = {};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    std::vector<unsigned char> out(10240);
    zs.next_in = (Bytef*)data.data();
    zs.avail_in = (uInt)data.size();
    int r;
    do {
      zs.next_out = out.data();
      zs.avail_out = (uInt)out.size();
      r = deflate(&zs, Z_FINISH);
    } while (r == Z_OK || r == Z_BUF_ERROR);
    deflateEnd(&zs);
    best[0] = std::min(best[0], now() - t0);
    t0 = now();
    CFlateEncoder enc(new NullSink(), -1);
    enc.open();
    for (size_t at = 0; at < data.size(); at += 40960)
      enc.write(data.data() + at, (int)std::min((size_t)40960, data.size() - at));
    enc.close();
    best[1] = std::min(best[1], now() - t0);
  }
  printf("flate 64 MiB         zlib %.3f s, encoder chain %.3f s (ratio %.3f)\n", best[0], best[1],
         best[1] / best[0]);
}

// A book of pages holding streams of 16 MiB each, bytes in all, written to path.
bool writeBigBook(const std::string& path, long long bytes, int* pagesOut) {
  GeneratedPdf pdf(path);
  if (!pdf.ok()) return false;
  const int size = 16 << 20;
  int pages = (int)(bytes / size);
  pdf.object("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  pdf.object("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
             " >>\nendobj\n");
  std::vector<char> block(size, ' ');
  memcpy(block.data(), "0 0 10 10 re f\n", 15);
  for (int i = 0; i < pages; ++i) {
    pdf.object(std::to_string(3 + 2 * i) +
               " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
               std::to_string(4 + 2 * i) + " 0 R >>\nendobj\n");
    pdf.object(std::to_string(4 + 2 * i) + " 0 obj\n<< /Length " + std::to_string(size) + " >>\nstream\n");
    pdf.write(block.data(), block.size());
    pdf.put("\nendstream\nendobj\n");
  }
  *pagesOut = pages;
  return pdf.finish();
}

void largeRuns(const std::string& kvtool) {
  std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string path = dir + "/bench_save_large.pdf", enc = dir + "/bench_save_large_enc.pdf",
              out = dir + "/bench_save_large_out.pdf";
  // 64 streams of 16 MiB: 1 GiB of data on one page each.
  int pages = 0;
  if (!writeBigBook(path, 1LL << 30, &pages)) return;
  Run plain = timed({kvtool, "save", path, out});
  printf("1 GiB of streams     kvtool save %.2f s, peak resident %.1f MiB%s\n", plain.seconds,
         plain.rssKb / 1024.0, plain.ok ? "" : " (failed)");
  // Streams stay as they are (qpdf would otherwise compress them), so the saved data is 1 GiB.
  Run made = timed({"qpdf", "--compress-streams=n", "--encrypt", "u", "o", "256", "--", path, enc});
  if (made.ok) {
    Run encrypted = timed({kvtool, "save", enc, out, "--password", "u"});
    printf("1 GiB, AES-256       kvtool save %.2f s, peak resident %.1f MiB%s\n", encrypted.seconds,
           encrypted.rssKb / 1024.0, encrypted.ok ? "" : " (failed)");
  }
  remove(path.c_str());
  remove(enc.c_str());
  remove(out.c_str());
}

// Peak resident memory (KiB) of this process, from the system.
long peakKb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 500 MB RGB image through addImage, in a child process so that nothing else this program
// did counts: the resident memory it adds.
void hugeImageRun() {
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    std::string path = writeTemp("bench_save_image_book.pdf", f.finishClassic("/Root 1 0 R"));
    PdfDocument* doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
    XTavroIncrementalWriter writer(1000);
    writer.open(doc);
    ByteString prefix(dir.c_str());
    XPDUpdater updater(&prefix);
    updater.attachWriter(&writer, 0);
    const int width = 10000, height = 16667;  // 3 bytes a pixel: 500 MB
    std::vector<char> row((size_t)width * 3);
    for (size_t i = 0; i < row.size(); ++i) row[i] = (char)(i / 3);
    long before = peakKb();
    double t0 = now();
    CEncoder* chain = updater.addImage(width, height, 24, 0, nullptr, 0, 0);
    bool ok = chain != nullptr;
    unsigned x = 12345;
    for (int y = 0; ok && y < height; ++y) {
      for (size_t i = 0; i < row.size(); i += 64) {
        x = x * 1103515245u + 12345u;
        row[i] = (char)(x >> 24);  // a little noise keeps the data from shrinking to nothing
      }
      ok = chain->write(row.data(), (int)row.size()) == (int)row.size();
    }
    Stream* s = ok ? updater.finishStream(chain) : nullptr;
    long after = peakKb();
    printf("500 MB image         addImage %.2f s, stream %d bytes, resident memory added %.1f MiB%s\n",
           now() - t0, s ? s->getBaseStream()->getLength() : 0, (after - before) / 1024.0,
           s ? "" : " (failed)");
    delete s;
    updater.detach();
    remove(path.c_str());
    fflush(stdout);
    _exit(0);
  }
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
}

void inPlaceRuns(const std::string& kvtool) {
  std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string book = dir + "/bench_save_inplace.pdf", copy = dir + "/bench_save_inplace_copy.pdf",
              content = dir + "/bench_save_inplace_content.txt",
              image = dir + "/bench_save_inplace_image.ppm";
  int pages = 0;
  if (!writeBigBook(book, 500LL << 20, &pages)) return;
  FILE* c = fopen(content.c_str(), "wb");
  fputs("0 0 1 rg 20 20 100 100 re f\n", c);
  fclose(c);
  // 20 MB of RGB samples.
  const int side = 2582;
  FILE* im = fopen(image.c_str(), "wb");
  fprintf(im, "P6\n%d %d\n255\n", side, side);
  std::vector<unsigned char> row((size_t)side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      row[3 * x] = (unsigned char)x, row[3 * x + 1] = (unsigned char)y, row[3 * x + 2] = 128;
    fwrite(row.data(), 1, row.size(), im);
  }
  fclose(im);
  std::string work = dir + "/bench_save_inplace_work.pdf";
  std::vector<std::string> save = {kvtool, "save", work, work, "--incremental"};
  for (int i = 0; i < 100; ++i) {
    save.push_back("--append-content");
    save.push_back(std::to_string(1 + i % pages));
    save.push_back(content);
  }
  for (const char* a : {"--image", "1", "100", "100", "300", "300"}) save.push_back(a);
  save.push_back(image);
  // Best of three: the page cache and the disk's write-back make single runs noisy.
  double bestCp = 1e9, bestRun = 1e9, bestSave = 1e9;
  long saveKb = 0;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    timed({"cp", book, work});
    timed({"sync"});
    bestCp = std::min(bestCp, timed({"cp", book, copy}).seconds);
    remove(copy.c_str());
    timed({"sync"});
    double t0 = now();
    Child c = runChild(save);
    bestRun = std::min(bestRun, now() - t0);
    ok = ok && c.status == 0;
    saveKb = std::max(saveKb, c.maxRssKb);
    size_t at = c.output.find("save ");
    if (at != std::string::npos) bestSave = std::min(bestSave, atof(c.output.c_str() + at + 5) / 1000);
  }
  Run opened = timed({kvtool, "pages", book});
  printf(
      "500 MB book in place cp %.2f s; kvtool save --incremental %.2f s in all (ratio %.2f), the save itself "
      "%.2f s (ratio %.2f)%s\n",
      bestCp, bestRun, bestRun / bestCp, bestSave, bestSave / bestCp, ok ? "" : " (failed)");
  printf(
      "                     peak resident: opening %.1f MiB, the edits and the save %.1f MiB (%.1f MiB "
      "more)\n",
      opened.rssKb / 1024.0, saveKb / 1024.0, (saveKb - opened.rssKb) / 1024.0);
  Run check = timed({"qpdf", "--check", work});
  remove(work.c_str());

  printf("                     qpdf --check of the saved book: %s\n", check.ok ? "passes" : "fails");
  remove(book.c_str());
  remove(copy.c_str());
  remove(content.c_str());
  remove(image.c_str());
  hugeImageRun();
}

}  // namespace

int main(int argc, char** argv) {
  std::string kvtool = selfDir() + "/../tools/kvtool/kvtool";
  std::string corpus = getenv("KAVIRO_CORPUS") ? getenv("KAVIRO_CORPUS") : "/var/cache/kaviro/corpus-dev";
  bool large = false, inPlace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kvtool" && i + 1 < argc) {
      kvtool = argv[++i];
    } else if (a == "--corpus" && i + 1 < argc) {
      corpus = argv[++i];
    } else if (a == "--large") {
      large = true;
    } else if (a == "--in-place") {
      inPlace = true;
    } else {
      fprintf(stderr, "usage: bench_save [--kvtool PATH] [--large] [--in-place] [--corpus DIR]\n");
      return 2;
    }
  }
  createRefCountLock();
  corpusRuns(kvtool, corpus);
  overlayRuns();
  encoderRuns();
  if (large) largeRuns(kvtool);
  if (inPlace) inPlaceRuns(kvtool);
  return 0;
}
