// The page composer over hostile documents: the document opened from the input is rotated,
// given a blank page, a copy and a moved page, loses one, and exports its pages into a new
// file; then its pages are inserted into a small fixture, which is saved as an incremental
// update. Every file written must reopen in our parser with the pages it should have.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "writer/compose/PageComposer.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

const char fixture[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\nendobj\n"
    "xref\n0 4\n0000000000 65535 f\r\n0000000009 00000 n\r\n0000000058 00000 n\r\n"
    "0000000115 00000 n\r\ntrailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n186\n%%EOF\n";

std::string tempPath(const char* what) {
  char name[96];
  snprintf(name, sizeof name, "/fuzz_compose_%s_%d.pdf", what, (int)getpid());
  return std::string(tempDirPath[0] ? tempDirPath : "/tmp") + name;
}

int reopenedPages(const std::string& path) {
  PdfDocument reopened(new ByteString(path.c_str()), nullptr);
  return reopened.isOk() ? reopened.getNumPages() : -1;
}

// An editing session over doc (which stays the caller's) with a composer on it.
struct Session {
  XTavroIncrementalWriter writer;
  XPDUpdater updater{nullptr};
  PdfDocument* doc;
  bool ok;
  Session(PdfDocument* d, int length) : writer(length), doc(d) {
    ok = writer.open(doc) == 0;
    if (ok) {
      doc->getXRef()->writer = &writer;
      updater.attachWriter(&writer, 0);
    }
  }
  ~Session() {
    updater.detach();
    if (ok) doc->getXRef()->writer = nullptr;
    writer.detachDocument();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return 0;
  std::string exported = tempPath("export");
  {
    Session s(&doc, input.length());
    if (!s.ok) return 0;
    PageComposer composer(&s.updater, 0);
    composer.rotatePage(1, -90);
    composer.insertBlankPage(0);
    composer.copyPage(2, 1);
    composer.movePage(1, doc.getNumPages());
    composer.deletePage(2);
    int pages = doc.getNumPages();
    std::vector<int> ranges = {1, 0};
    if (composer.extractPages(&ranges, exported.c_str()) == 1 && reopenedPages(exported) != pages) abort();
    remove(exported.c_str());
  }

  // The input's pages inserted into the fixture.
  std::string source = tempPath("source"), saved = tempPath("saved");
  FILE* f = fopen(source.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::vector<char> bytes(fixture, fixture + sizeof(fixture) - 1);
  PdfDocument target(new MemStream(bytes.data(), 0, (int)bytes.size(), nullptr), nullptr);
  if (target.isOk()) {
    Session s(&target, (int)bytes.size());
    if (s.ok) {
      PageComposer composer(&s.updater, 0);
      std::vector<int> ranges = {2, 0, 1, 1};
      composer.insertPagesFromFile(1, source.c_str(), &ranges);
      int pages = target.getNumPages();
      if (s.updater.saveUpdateInfo(saved.c_str(), 1) && reopenedPages(saved) != pages) abort();
      remove(saved.c_str());
    }
  }
  remove(source.c_str());
  return 0;
}
