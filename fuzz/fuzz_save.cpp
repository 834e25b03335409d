// Full saves of hostile documents: the document opened from the input is saved by the writer
// into memory; a save that succeeds must reopen in our parser with the source's page count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/base/XBuffer.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "writer/fullsave/XTavroWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  int pages = doc.getNumPages();
  XTavroWriter writer;
  int result = writer.open(&doc);
  XBuffer* out = new XBuffer(0, 65536);
  if (result == 0) {
    writer.setOutput(out);
    result = writer.save();
  } else {
    delete out;
    out = nullptr;
  }
  writer.detachDocument();  // the input owns its document
  if (result != 0 || !out) return 0;
  std::vector<char> saved(out->data, out->data + out->length);
  writer.setOutput(nullptr);
  PdfDocument reopened(new MemStream(saved.data(), 0, (int)saved.size(), nullptr), nullptr);
  if (!reopened.isOk() || reopened.getNumPages() != pages) abort();
  return 0;
}
