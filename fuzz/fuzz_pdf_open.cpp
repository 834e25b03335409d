// Whole-file fuzzing: open the bytes as a document (reading the table, then rebuilding it by a
// scan, as a damaged file would be), fetch every object and decode every stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

namespace {

// Decoding budget per input, so that a small input that inflates hugely stays quick.
const long long maxDecodedBytes = 8 << 20;

void walk(CrossRefTable* xref) {
  if (!xref->ok) return;
  PdfObject catalog;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  catalog.release();
  long long decoded = 0;
  char buf[8192];
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->type == xrefEntryFree) continue;
    PdfObject obj;
    xref->fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
    if (obj.isStream() && decoded < maxDecodedBytes) {
      Stream* s = obj.getStream();
      s->reset();
      int n;
      while (decoded < maxDecodedBytes && (n = s->readBlock(buf, (int)sizeof buf)) > 0) decoded += n;
      s->close();
    }
    obj.release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  errorCallback = nullptr;
  std::vector<char> bytes(data, data + size);
  MemStream* stream = new MemStream(bytes.data(), 0, (int)size, nullptr);
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    CrossRefTable* xref = new CrossRefTable(stream, rebuild == 1, nullptr);
    walk(xref);
    delete xref;
  }
  delete stream;
  return 0;
}
