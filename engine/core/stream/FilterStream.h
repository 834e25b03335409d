#pragma once
#include "engine/core/stream/Stream.h"

// A stream that decodes the bytes of another stream. The filter owns its source: deleting the
// outermost filter of a chain deletes the whole chain down to the base stream.
class FilterStream : public Stream {
public:
  explicit FilterStream(Stream* source);
  ~FilterStream() override;

  void close() override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  BaseStream* getBaseStream() override;
  Stream* getRawSource() override;
  PdfDict* getDictionary() override;
  Stream* getSource() override;

protected:
  Stream* source;
};
