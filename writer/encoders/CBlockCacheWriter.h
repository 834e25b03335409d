#pragma once
#include "writer/encoders/CEncoder.h"

class CachedBlockStream;

// Sink: appends to a block-cached temporary stream, which it does not own.
class CBlockCacheWriter : public CEncoder {
public:
  explicit CBlockCacheWriter(CachedBlockStream* streamA) : stream(streamA) {}
  int write(const char* data, int len) override;
  CachedBlockStream* getStream() const { return stream; }

private:
  CachedBlockStream* stream;
};
