#include "engine/core/base/XBuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

XBuffer::XBuffer(unsigned initialSize, int growStep)
    : data(nullptr), length(0), capacity(0), step(growStep > 0 ? growStep : 1) {
  // A hostile or careless initial size is not reserved up front; the buffer grows to what is
  // really appended.
  if (initialSize > 0 && initialSize <= (unsigned)(64 << 20)) {
    data = (unsigned char*)memAlloc((int)initialSize);
    capacity = (int)initialSize;
  }
}

XBuffer::~XBuffer() { free(data); }

bool XBuffer::putData(const void* bytes, int count) {
  if (count < 0) return false;
  if (count == 0) return true;
  long long needed = (long long)length + count;
  if (needed > INT_MAX) return false;
  if (needed > capacity) {
    long long grown = (needed + step - 1) / step * step;
    if (grown > INT_MAX) grown = INT_MAX;
    data = (unsigned char*)memRealloc(data, (int)grown);
    capacity = (int)grown;
  }
  memcpy(data + length, bytes, (size_t)count);
  length = (int)needed;
  return true;
}
