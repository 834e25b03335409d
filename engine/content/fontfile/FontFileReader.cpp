/*
 * Answers reads at absolute positions out of a small window. The typed reads all go through fill,
 * whose pointer leads into the window and holds only until the next fill. FileReader seeks and
 * reloads the window, while StreamReader can only slide it forward.
 */
#include "engine/content/fontfile/FontFileReader.h"

#include <cstring>

namespace {
bool badRequest(int64_t position, int length) {
  // The position limit plus a full window is 0x7FFFFFFF, so a request's end still fits a 32-bit
  // signed value.
  return position < 0 || length < 0 || length > Reader::windowSize || position > Reader::maxPosition;
}
}  // namespace

int Reader::readByte(int64_t position) {
  const unsigned char* p = fill(position, 1);
  return p ? p[0] : -1;
}

bool Reader::readU16BE(int64_t position, uint32_t* value) { return readUVarBE(position, 2, value); }

bool Reader::readU32BE(int64_t position, uint32_t* value) { return readUVarBE(position, 4, value); }

bool Reader::readU32LE(int64_t position, uint32_t* value) {
  const unsigned char* p = fill(position, 4);
  if (!p) return false;
  *value = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
  return true;
}

bool Reader::readUVarBE(int64_t position, int size, uint32_t* value) {
  if (size < 1 || size > 4) return false;
  const unsigned char* p = fill(position, size);
  if (!p) return false;
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  *value = v;
  return true;
}

bool Reader::matches(int64_t position, const char* text) {
  int length = (int)strlen(text);
  const unsigned char* p = fill(position, length);
  return p && memcmp(p, text, (size_t)length) == 0;
}

FileReader::FileReader(FILE* file) : file(file), windowStart(0), windowLength(0) {}

FileReader::~FileReader() {
  if (file) fclose(file);
}

const unsigned char* FileReader::fill(int64_t position, int length) {
  if (badRequest(position, length)) return nullptr;
  if (position >= windowStart && position + length <= windowStart + windowLength) {
    return window + (position - windowStart);
  }
  windowStart = position;
  // Emptied before the seek, so that a failure leaves no old bytes filed under the new position.
  windowLength = 0;
  if (fseek(file, (long)position, SEEK_SET) != 0) return nullptr;
  windowLength = (int)fread(window, 1, windowSize, file);
  if (windowLength < length) return nullptr;
  return window;
}

StreamReader::StreamReader(GetCharFunc getChar, void* source)
    : getChar(getChar), source(source), windowStart(0), windowLength(0) {}

const unsigned char* StreamReader::fill(int64_t position, int length) {
  if (badRequest(position, length)) return nullptr;
  // Bytes before the window have been consumed and cannot be fetched again.
  if (position < windowStart) return nullptr;
  int64_t end = position + length;
  // With bytes 0 to 1023 held, a request for 8 bytes at 1020 moves the last 4 to the front and
  // reads 4 more.
  if (end > windowStart + windowSize) {
    int64_t held = windowStart + windowLength;
    if (position < held) {
      int offset = (int)(position - windowStart);
      memmove(window, window + offset, (size_t)(windowLength - offset));
      windowLength -= offset;
    } else {
      // Skip forward to the request; the bytes between are never needed again.
      for (int64_t skip = held; skip < position; ++skip) {
        if (getChar(source) < 0) {
          // Records how far the source really got, so positions stay in step with it after a
          // failure.
          windowStart = skip;
          windowLength = 0;
          return nullptr;
        }
      }
      windowLength = 0;
    }
    windowStart = position;
  }
  // Stops at the request's end, leaving the rest of the source unread.
  while (windowStart + windowLength < end) {
    int c = getChar(source);
    if (c < 0) return nullptr;
    window[windowLength++] = (unsigned char)c;
  }
  return window + (position - windowStart);
}
