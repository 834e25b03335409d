#pragma once
#include "writer/encoders/CEncoder.h"

class XBuffer;

// Sink: appends to an output buffer, which it does not own. It always answers len: a short
// write shows up as the buffer's error.
class CXBufferWriter : public CEncoder {
public:
  explicit CXBufferWriter(XBuffer* bufferA) : buffer(bufferA) {}
  int write(const char* data, int len) override;

private:
  XBuffer* buffer;
};
