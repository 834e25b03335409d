/*
 * Hands each accepted piece to the buffer and counts it in total.
 */
#include "writer/encoders/CXBufferWriter.h"

#include "engine/core/base/XBuffer.h"

int CXBufferWriter::write(const char* data, int len) {
  if (!isOpen || !buffer || len < 0) return 0;
  buffer->putData(data, len);
  total += len;
  return len;
}
