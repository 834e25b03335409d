// The private data stream of hostile documents: whatever the catalog's AddData holds reads
// back as plain bytes or nothing, and new contents written through the update layer read
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "fuzz/FuzzDocumentInput.h"
#include "writer/encoders/CEncoder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/AddDataStore.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Takes blocks of up to 4096 bytes until read gives zero or less, or until 8 MiB are held. The
// size is tested after the read, so a hostile stream that never ends still stops here.
std::string ReadAll(CachedBlockStream* stream) {
  std::string out;
  char buffer[4096];
  int n;
  while ((n = stream->read(buffer, sizeof buffer)) > 0 && out.size() < (8u << 20))
    out.append(buffer, (size_t)n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  XTavroIncrementalWriter writer(input.length());
  if (writer.open(&doc) != 0) {
    writer.detachDocument();
    return 0;
  }
  // The table now points at a writer on this stack frame, so every way out below this line must
  // clear it.
  doc.getXRef()->writer = &writer;
  XPDUpdater updater(nullptr);
  updater.attachWriter(&writer, 1);
  AddDataStore store;
  store.doc = &doc;
  store.updater = &updater;
  store.writer = &writer;
  delete store.openRead();
  // An input of 10000 bytes writes its first 4096, so the round trip stays far below ReadAll's
  // cap.
  const std::string content(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  CEncoder* chain = store.beginWrite();
  if (chain) {
    chain->write(content.data(), (int)content.size());
    // Only a commit that returns 1 promises the contents; other results end the trial without a
    // comparison.
    if (store.commitWrite(chain) == 1) {
      std::unique_ptr<CachedBlockStream> back(store.openRead());
      const std::string got = back ? ReadAll(back.get()) : std::string();
      // No stream at all is accepted only when nothing was written.
      if (got != content || (!back && !content.empty())) abort();
    }
  }
  // Undone in reverse order of the set-up, while all three objects still live.
  updater.detach();
  doc.getXRef()->writer = nullptr;
  writer.detachDocument();  // the input owns its document
  return 0;
}
