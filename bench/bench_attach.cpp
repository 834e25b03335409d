// Attaching a large file: a file of --mib MiB (1024 by default) written into a one-page
// document as an embedded file through the update layer in 40960-byte pieces, saved
// incrementally, in a child process whose peak resident memory is reported beside a child
// that opens and saves the same document without the attachment. The result is checked with
// qpdf: the attachment is listed and extracts to the same bytes.
//
// usage: bench_attach [--mib N] [--keep]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "writer/encoders/CEncoder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/EmbeddedFiles.h"
#include "writer/update/XPDUpdater.h"

namespace {

const int kPiece = 40960;

// A one-page document with a classic cross-reference table.
std::string onePage() {
  const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (int i = 0; i < 3; ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Opens the document for editing, attaches dataPath when given, saves; 0 when all went well.
int attach(const std::string& pdfPath, const std::string& dataPath, const std::string& tempDir) {
  createRefCountLock();
  FILE* in = dataPath.empty() ? nullptr : fopen(dataPath.c_str(), "rb");
  if (!dataPath.empty() && !in) return 2;
  PdfOpenOptions options;
  PdfDocument* doc = new PdfDocument(new ByteString(pdfPath.c_str()), options);
  FILE* f = fopen(pdfPath.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  const long length = ftell(f);
  fclose(f);
  XTavroIncrementalWriter writer(static_cast<int>(length));
  if (writer.open(doc) != 0) return 3;
  doc->getXRef()->writer = &writer;
  ByteString prefix(tempDir.c_str());
  XPDUpdater updater(&prefix);
  updater.attachWriter(&writer, 0);
  int result = 0;
  if (in) {
    fseeko(in, 0, SEEK_END);
    const long long size = ftello(in);
    fseeko(in, 0, SEEK_SET);
    EmbeddedFileWriter files;
    files.doc = doc;
    files.updater = &updater;
    CEncoder* chain =
        files.writeEmbeddedFile(static_cast<int>(size > 0x7FFFFFFF ? 0 : size), "D:20260101000000", "");
    std::vector<char> piece(kPiece);
    size_t got;
    while (chain && (got = fread(piece.data(), 1, piece.size(), in)) > 0) {
      if (chain->write(piece.data(), static_cast<int>(got)) != static_cast<int>(got)) result = 4;
    }
    fclose(in);
    Stream* stream = updater.finishStream(chain);
    if (!stream) return 5;
    XPDObj* file = writer.newObject();
    PdfObject value;
    value.makeStream(stream);
    file->setValue(&value);
    XPDObj* spec = addFileSpec(&writer, "data.bin", L"data.bin", L"A large file", file);
    CrossRefTable* xref = doc->getXRef();
    XPDObj* root = writer.getObject(xref->rootNum, xref->rootGen);
    PdfObject names, tree, pairs, item;
    pairs.makeArray(xref);
    pairs.getArray()->add(item.makeString(new ByteString("data.bin")));
    pairs.getArray()->add(item.makeXPDObj(spec));
    tree.makeDict(xref);
    tree.getDict()->set("Names", &pairs);
    names.makeDict(xref);
    names.getDict()->set("EmbeddedFiles", &tree);
    root->value->getDict()->set("Names", &names);
  }
  if (updater.saveUpdateInfo(nullptr, 1) != 1) result = 6;
  updater.detach();
  doc->getXRef()->writer = nullptr;
  return result;
}

// The child's status and peak resident memory in KiB.
long childPeakKb(const std::string& pdfPath, const std::string& dataPath, const std::string& tempDir,
                 int* status) {
  pid_t pid = fork();
  if (pid == 0) _exit(attach(pdfPath, dataPath, tempDir));
  int raw = 0;
  struct rusage usage;
  if (wait4(pid, &raw, 0, &usage) != pid) return -1;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 100;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  long long mib = 1024;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--mib") && i + 1 < argc) mib = atoll(argv[++i]);
    if (!strcmp(argv[i], "--keep")) keep = true;
  }
  const std::string base = writeTemp("bench_attach_base.pdf", onePage());
  const std::string data = writeTemp("bench_attach_data.bin", "");
  if (base.empty() || data.empty()) return 1;
  const std::string tempDir = base.substr(0, base.rfind('/'));
  // Text-like bytes: a counter in every line, so that Flate has work but does not shrink
  // everything to nothing.
  {
    FILE* out = fopen(data.c_str(), "wb");
    std::string block;
    unsigned long long line = 0;
    for (long long written = 0; written < mib << 20;) {
      block.clear();
      while (block.size() < (1u << 20)) {
        char text[96];
        snprintf(text, sizeof text, "%llu %llx textbook page line %llu\n", line, line * 2654435761ULL,
                 line % 977);
        block += text;
        ++line;
      }
      const size_t n = static_cast<size_t>(
          std::min<long long>(static_cast<long long>(block.size()), (mib << 20) - written));
      fwrite(block.data(), 1, n, out);
      written += static_cast<long long>(n);
    }
    fclose(out);
  }
  const std::string plain = writeTemp("bench_attach_plain.pdf", onePage());
  const std::string target = writeTemp("bench_attach_out.pdf", onePage());
  int plainStatus = 0, status = 0;
  double t = now();
  const long plainKb = childPeakKb(plain, "", tempDir, &plainStatus);
  const double plainSeconds = now() - t;
  t = now();
  const long peakKb = childPeakKb(target, data, tempDir, &status);
  const double seconds = now() - t;
  printf("%-34s %10s %10s %8s\n", "case", "peak MiB", "seconds", "status");
  printf("%-34s %10.1f %10.2f %8d\n", "open and save, nothing attached", plainKb / 1024.0, plainSeconds,
         plainStatus);
  printf("%-34s %10.1f %10.2f %8d\n", (std::to_string(mib) + " MiB attached").c_str(), peakKb / 1024.0,
         seconds, status);
  const std::string check = "qpdf --list-attachments '" + target +
                            "' | grep -q data.bin && qpdf --show-attachment=data.bin '" + target +
                            "' | cmp -s - '" + data + "'";
  const bool same = std::system(check.c_str()) == 0;
  printf("qpdf lists and extracts the same bytes: %s\n", same ? "yes" : "NO");
  if (!keep) {
    remove(base.c_str());
    remove(data.c_str());
    remove(plain.c_str());
    remove(target.c_str());
  }
  return status == 0 && same && peakKb < 64 * 1024 ? 0 : 1;
}
