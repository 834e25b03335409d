/*
 * Serves bytes by position from an open file or a copied block. Both live in one reference-counted
 * Shared, so a view keeps the data usable after the source it was made from is destroyed, and the
 * file is closed when the last holder goes. Each object has its own pos and window, and the
 * fixed-size readers go through read, which clips to that window.
 */
#include "writer/fonts/RandomAccessFileOrArray.h"

#include <cstring>

#include "engine/core/base/EngineFiles.h"

RandomAccessFileOrArray::Shared::~Shared() {
  if (file) fclose(file);
}

RandomAccessFileOrArray::RandomAccessFileOrArray(const char* path) : shared(std::make_shared<Shared>()) {
  if (!path) return;
  shared->fileName = path;
  shared->file = openFileUtf8(path, "rb");
  if (!shared->file) return;
  if (fseek(shared->file, 0, SEEK_END) == 0) {
    long size = ftell(shared->file);
    // Font files are addressed with 32-bit offsets; anything larger is not read.
    if (size > 0 && size < 0x7fffffff) length = (int)size;
  }
}

RandomAccessFileOrArray::RandomAccessFileOrArray(const unsigned char* bytes, int size)
    : shared(std::make_shared<Shared>()) {
  if (bytes && size > 0) {
    shared->bytes.assign(bytes, bytes + size);
    length = size;
  }
}

RandomAccessFileOrArray::RandomAccessFileOrArray(const RandomAccessFileOrArray* source, int offset,
                                                 int lengthA)
    : shared(source->shared), isView(true) {
  if (offset < 0 || offset > source->length) offset = source->length;
  // Offsets add up through nested views: a view at 100 of a view at 1000 starts at byte 1100 of
  // the file.
  start = source->start + offset;
  length = source->length - offset;
  if (lengthA > 0 && lengthA < length) length = lengthA;
}

RandomAccessFileOrArray::~RandomAccessFileOrArray() = default;

int RandomAccessFileOrArray::read(void* buffer, int n) {
  if (n <= 0) return 0;
  if (pos < 0 || pos >= length) return -1;
  if (n > length - pos) n = length - pos;
  int got = 0;
  if (shared->file) {
    // Views share one FILE and its position, so every read seeks first; otherwise a read through
    // another view would shift this one.
    if (fseek(shared->file, (long)start + pos, SEEK_SET) != 0) return -1;
    got = (int)fread(buffer, 1, (size_t)n, shared->file);
    if (got <= 0) return -1;
  } else {
    memcpy(buffer, shared->bytes.data() + start + pos, (size_t)n);
    got = n;
  }
  pos += got;
  return got;
}

int RandomAccessFileOrArray::readByte() {
  unsigned char b;
  return read(&b, 1) == 1 ? b : 255;
}

unsigned RandomAccessFileOrArray::readUShort() {
  unsigned char b[2];
  if (read(b, 2) != 2) return 0;
  return ((unsigned)b[0] << 8) | b[1];
}

unsigned RandomAccessFileOrArray::readInt() {
  unsigned char b[4];
  if (read(b, 4) != 4) return 0;
  return ((unsigned)b[0] << 24) | ((unsigned)b[1] << 16) | ((unsigned)b[2] << 8) | b[3];
}

void RandomAccessFileOrArray::seek(int p) { pos = p < 0 ? length : p; }

int RandomAccessFileOrArray::skip(int n) {
  if (n <= 0 || pos >= length) return 0;
  // Comparing n with what is left avoids computing pos + n when that could overflow.
  int to = n > length - pos ? length : pos + n;
  int moved = to - pos;
  pos = to;
  return moved;
}
