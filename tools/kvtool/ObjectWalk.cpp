/*
 * Visits a file's objects in number order, and fetches, reports, reads and releases each before
 * going on to the next. A callback must therefore not keep the object pointer after it returns.
 * Stream data passes through in blocks and is not collected here.
 */
#include "tools/kvtool/ObjectWalk.h"

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

long long readWholeStream(Stream* stream, long long limit,
                          const std::function<void(const char*, int)>& sink) {
  char buf[16384];
  long long total = 0;
  stream->reset();
  for (;;) {
    int want = (int)sizeof(buf);
    // With a limit of 20000 and full reads, the blocks are 16384 and 3616 bytes; then want is 0
    // and the loop ends.
    if (limit > 0 && limit - total < want) want = (int)(limit - total);
    if (want <= 0) break;
    int n = stream->readBlock(buf, want);
    if (n <= 0) break;
    if (sink) sink(buf, n);
    total += n;
  }
  stream->close();
  return total;
}

ObjectWalkStats walkObjects(CrossRefTable* xref, const ObjectWalkOptions& options) {
  ObjectWalkStats stats;
  if (!xref->ok) return stats;
  // Object 0 is the head of the free list, never an object.
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* entry = xref->getEntry(num);
    if (entry->type == xrefEntryFree) continue;
    // Objects kept in object streams have generation 0 by the PDF format.
    int gen = entry->type == xrefEntryCompressed ? 0 : entry->gen;
    PdfObject obj;
    xref->fetch(num, gen, &obj);
    ++stats.objects;
    if (obj.isNull()) ++stats.nullObjects;
    if (options.onObject) options.onObject(num, gen, &obj);
    if (obj.isStream()) {
      ++stats.streams;
      std::function<void(const char*, int)> sink;
      // Without a listener the sink stays empty, yet the stream is still decoded so that its bytes
      // are counted.
      if (options.onStreamData) sink = [&](const char* data, int n) { options.onStreamData(num, data, n); };
      stats.streamBytes += readWholeStream(obj.getStream(), options.maxStreamBytes, sink);
    }
    obj.release();
  }
  return stats;
}
