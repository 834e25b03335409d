/*
 * Forwards bytes to the cached stream, counting in total only those it reports written.
 */
#include "writer/encoders/CBlockCacheWriter.h"

#include "engine/core/cache/CachedBlockStream.h"

int CBlockCacheWriter::write(const char* data, int len) {
  if (!isOpen || !stream || len < 0) return 0;
  if (len == 0) return 0;
  int n = stream->write(data, len);
  if (n > 0) total += n;
  return n;
}
