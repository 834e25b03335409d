// Extracting a large embedded media clip: a document whose rendition embeds a Flate-compressed
// clip of --mib MiB (200 by default) is prepared for playing, which writes the decoded clip into
// a temporary folder in 4096-byte blocks, in a child process that reports how far its resident
// memory grew over the extraction; beside it, in the same run, qpdf writes the same stream
// decoded (--show-object=N --filtered-stream-data). Each side counts with its best of --rounds
// runs (3 by default); the extracted file is compared with qpdf's output.
//
// usage: bench_media_extract [--mib N] [--rounds N] [--keep]
#include <sys/resource.h>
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
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaClipKinds.h"

namespace {

long residentKb() {
  FILE* f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The document: a rendition action (object 4) whose clip is the Flate stream object 5.
bool makeDocument(const std::string& path, long long bytes) {
  GeneratedPdf pdf(path);
  if (!pdf.ok()) return false;
  pdf.object("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  pdf.object("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
  pdf.object("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n");
  pdf.object(
      "4 0 obj\n<< /S /Rendition /OP 0 /AN 3 0 R /R << /S /MR /C << /S /MCD /CT (video/mp4) /D << /Type "
      "/Filespec "
      "/EF << /F 5 0 R >> >> /P << /TF (TEMPACCESS) >> >> >> >>\nendobj\n");
  pdf.object("5 0 obj\n<< /Type /EmbeddedFile /Filter /FlateDecode /Length 6 0 R >>\nstream\n");
  z_stream z;
  memset(&z, 0, sizeof z);
  deflateInit(&z, 1);
  std::vector<unsigned char> in(1 << 20), out(1 << 20);
  unsigned state = 12345;
  long long packed = 0;
  for (long long done = 0; done < bytes;) {
    const size_t n = (size_t)std::min<long long>((long long)in.size(), bytes - done);
    for (size_t i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      in[i] = (unsigned char)((state >> 16) & 0x3f);  // like compressed media: hardly compressible
    }
    done += (long long)n;
    z.next_in = in.data();
    z.avail_in = (uInt)n;
    const int flush = done >= bytes ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = (uInt)out.size();
      deflate(&z, flush);
      const size_t have = out.size() - z.avail_out;
      pdf.write(out.data(), have);
      packed += (long long)have;
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  pdf.put("\nendstream\nendobj\n");
  pdf.object("6 0 obj\n" + std::to_string(packed) + "\nendobj\n");
  return pdf.finish();
}

// The child: prepares the rendition into folder; prints the growth of its resident memory.
int extract(const std::string& pdfPath, const std::string& folder) {
  createRefCountLock();
  PdfDocument doc(new ByteString(pdfPath.c_str()), nullptr);
  PdfObject action, ref;
  doc.getXRef()->fetch(4, 0, &action);
  ref.makeRef(4, 0);
  LinkAction* media = LinkAction::parse(&doc, &action, &ref, nullptr, 1);
  action.release();
  if (!media || media->getKind() != actionRendition) return 2;
  const long before = residentKb();
  kv::media::PrepareLinkMedia(static_cast<LinkMedia*>(media), folder);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("growth %ld\npath %s\n", usage.ru_maxrss - before,
         static_cast<LinkMedia*>(media)->getPlayParams()->filePath.c_str());
  delete media;
  return 0;
}

std::string field(const std::string& output, const std::string& name) {
  const size_t at = output.find(name + " ");
  if (at == std::string::npos) return "";
  const size_t end = output.find('\n', at);
  return output.substr(at + name.size() + 1, end - at - name.size() - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return extract(argv[2], argv[3]);
  long long mib = 200;
  int rounds = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--mib" && i + 1 < argc)
      mib = atoll(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else if (a == "--keep")
      keep = true;
  }
  const std::string dir = "/tmp/bench_media_extract." + std::to_string(getpid());
  const std::string pdf = dir + "/clip.pdf", clips = dir + "/clips", qpdfOut = dir + "/qpdf.bin";
  if (system(("mkdir -p '" + clips + "'").c_str()) != 0 || !makeDocument(pdf, mib << 20)) {
    fprintf(stderr, "cannot make %s\n", pdf.c_str());
    return 1;
  }
  double ours = 1e30, theirs = 1e30;
  long growth = 0;
  std::string extracted;
  for (int r = 0; r < rounds; ++r) {
    double t0 = now();
    Child c = runChild({"/proc/self/exe", "--child", pdf, clips});
    ours = std::min(ours, now() - t0);
    if (c.status != 0) {
      fprintf(stderr, "extraction failed: %s\n", c.output.c_str());
      return 1;
    }
    growth = std::max(growth, atol(field(c.output, "growth").c_str()));
    if (!extracted.empty() && extracted != field(c.output, "path")) unlink(extracted.c_str());
    extracted = field(c.output, "path");
    t0 = now();
    Child q = runChild(
        {"/bin/sh", "-c", "qpdf --show-object=5 --filtered-stream-data '" + pdf + "' > '" + qpdfOut + "'"});
    theirs = std::min(theirs, now() - t0);
    if (q.status != 0) {
      fprintf(stderr, "qpdf failed: %s\n", q.output.c_str());
      return 1;
    }
  }
  const bool same = system(("cmp -s '" + extracted + "' '" + qpdfOut + "'").c_str()) == 0;
  printf("embedded clip of %lld MiB, best of %d\n", mib, rounds);
  printf("  extraction   %.3f s   resident growth %ld KiB (limit 10240)\n", ours, growth);
  printf("  qpdf         %.3f s\n", theirs);
  printf("  ratio        %.2f (limit 1.5)   same bytes: %s\n", ours / theirs, same ? "yes" : "NO");
  if (!keep) system(("rm -rf '" + dir + "'").c_str());
  return same && growth < 10240 && ours / theirs <= 1.5 ? 0 : 1;
}
