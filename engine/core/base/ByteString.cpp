/*
 * Builds, edits and compares length-counted byte strings. The constructors all reach resize,
 * directly or by delegation, so data points to a buffer from then on and an empty string still has
 * its NUL. resize fits the buffer to a new length but leaves the length field alone: its callers
 * place the bytes and the final NUL and store the length themselves. The editing methods return
 * this, so calls can be chained, and a null or empty source leaves the string as it was.
 */
#include "engine/core/base/ByteString.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

namespace {
// Longest string whose buffer still fits in the int sizes of the allocator.
const long long maxByteStringLength = 0x7FFFFFFFLL - 0x100000LL;
}  // namespace

// The result is above the length, which leaves room for the NUL. Length 7 gives 8, length 8 has
// bit width 4 and gives 16, and length 0x100000 gives 2 MiB.
long long ByteString::bufferSizeFor(long long length) {
  // The step doubles from 8 while it is below the length and below 1 MiB; the size is the
  // smallest multiple of the step above the length: the next power of two up to 1 MiB, then
  // whole MiBs.
  if (length < 8) return 8;
  if (length < 0x100000) return 1LL << std::bit_width((unsigned long long)length);
  return (length + 0x100000) & ~0xFFFFFLL;
}

// Makes room for newLength bytes and a NUL. The bytes up to min(old, new) length stay.
void ByteString::resize(long long newLength) {
  // At the limit, 0x7FEFFFFF, the rounded size is 0x7FF00000, so the casts to int below lose
  // nothing. Lengths arrive as long long so that a sum of two ints is checked here before it can
  // wrap.
  if (newLength < 0 || newLength > maxByteStringLength) fatalError("Bogus memory allocation size");
  long long needed = bufferSizeFor(newLength);
  long long newSize = bufferSize;
  if (!data) {
    newSize = needed;
  } else if (needed > bufferSize) {
    newSize = needed;
    // A 4 MiB buffer that must grow goes to 6 MiB, and a 3 MiB one to 5 MiB, since 4.5 is rounded
    // up. A request larger than that gets just what it needs.
    if (bufferSize >= 0x100000) {
      // Long strings grow by half their buffer so that appending stays amortised.
      long long geometric = ((long long)bufferSize + bufferSize / 2 + 0xFFFFF) & ~0xFFFFFLL;
      if (geometric > needed) newSize = geometric < maxByteStringLength ? geometric : needed;
    }
  } else if (needed * 4 <= bufferSize && newLength < length) {
    newSize = needed;
  }
  if (!data || newSize != bufferSize) {
    data = (char*)memRealloc(data, (int)newSize);
    bufferSize = (int)newSize;
  }
  if (newLength < length || length == 0) data[newLength] = '\0';
  // The caller writes the new bytes and the NUL after them.
}

// The inline append comes here when the byte and its NUL no longer fit, for example at length 7 in
// a buffer of 8, which resize turns into 16.
ByteString* ByteString::appendGrowing(char c) {
  resize((long long)length + 1);
  data[length++] = c;
  data[length] = '\0';
  return this;
}

ByteString::ByteString() : length(0), data(nullptr), bufferSize(0) { resize(0); }

// Null text gives an empty string. Text beyond the limit is cut to it here, while append and
// insert count one byte further so that resize refuses it.
ByteString::ByteString(const char* text)
    : ByteString(text, text ? (int)strnlen(text, maxByteStringLength) : 0) {}

ByteString::ByteString(const char* bytes, int count) : length(0), data(nullptr), bufferSize(0) {
  if (!bytes || count < 0) count = 0;
  resize(count);
  if (count) memcpy(data, bytes, (size_t)count);
  length = count;
  data[length] = '\0';
}

ByteString::ByteString(const ByteString* other, int index, int count)
    : length(0), data(nullptr), bufferSize(0) {
  // Out-of-range requests give the part of the range that exists.
  if (!other || index < 0 || index > other->length || count < 0)
    count = 0;
  else if ((long long)index + count > other->length)
    count = other->length - index;
  resize(count);
  if (count) memcpy(data, other->data + index, (size_t)count);
  length = count;
  data[length] = '\0';
}

ByteString::ByteString(const ByteString* other)
    : ByteString(other ? other->data : nullptr, other ? other->length : 0) {}

ByteString::ByteString(const wchar_t* text) : length(0), data(nullptr), bufferSize(0) {
  resize(0);
  if (!text || !*text) return;
  append('\xFE');
  append('\xFF');
  for (const wchar_t* p = text; *p; ++p) {
    unsigned long c = (unsigned long)*p;
    if (c > 0xFFFF && c <= 0x10FFFF) {
      // A 32-bit wchar_t holds whole code points; UTF-16 needs them as surrogate pairs.
      c -= 0x10000;
      // U+1F600 leaves 0xF600, which gives the halves D83D and DE00. Each half is written high
      // byte first, and the cast to char keeps just the low byte.
      unsigned high = 0xD800 | (unsigned)(c >> 10), low = 0xDC00 | (unsigned)(c & 0x3FF);
      append((char)(high >> 8))->append((char)high);
      append((char)(low >> 8))->append((char)low);
      continue;
    }
    append((char)((c >> 8) & 0xFF));
    append((char)(c & 0xFF));
  }
}

ByteString::~ByteString() { free(data); }

ByteString* ByteString::format(const char* format, ...) {
  ByteString* s = new ByteString();
  va_list args;
  va_start(args, format);
  s->appendFormatV(format, args);
  va_end(args);
  return s;
}

ByteString* ByteString::appendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  appendFormatV(format, args);
  va_end(args);
  return this;
}

// Only the text goes; the buffer size stays, and data[0] can be written because a buffer exists
// even for an empty string.
ByteString* ByteString::clear() {
  length = 0;
  data[0] = '\0';
  return this;
}

ByteString* ByteString::append(const ByteString* other) {
  if (!other) return this;
  return append(other->data, other->length);
}

ByteString* ByteString::append(const char* text) {
  if (!text) return this;
  // Counting one byte past the limit lets resize see an overlong text and refuse it instead of
  // cutting it silently.
  return append(text, (int)strnlen(text, maxByteStringLength + 1));
}

ByteString* ByteString::append(const char* bytes, int count) {
  if (!bytes || count <= 0) return this;
  // The source may lie inside this string's own buffer, which the resize can move.
  long long offset = bytes - data;
  bool inside = bytes >= data && offset < length;
  resize((long long)length + count);
  if (inside) bytes = data + offset;
  memcpy(data + length, bytes, (size_t)count);
  length += count;
  data[length] = '\0';
  return this;
}

ByteString* ByteString::insert(int index, char c) { return insert(index, &c, 1); }

ByteString* ByteString::insert(int index, const ByteString* other) {
  if (!other) return this;
  // Opening the gap would move part of the source, so the string inserts from a temporary copy of
  // itself.
  if (other == this) {
    ByteString self(this);
    return insert(index, self.data, self.length);
  }
  return insert(index, other->data, other->length);
}

ByteString* ByteString::insert(int index, const char* text) {
  if (!text) return this;
  return insert(index, text, (int)strnlen(text, maxByteStringLength + 1));
}

ByteString* ByteString::insert(int index, const char* bytes, int count) {
  if (!bytes || count <= 0) return this;
  // An index outside the text is moved to the nearer end, so a large index appends.
  if (index < 0) index = 0;
  if (index > length) index = length;
  // The bytes may straddle the gap, so correcting the pointer as append does would not be enough.
  // The copy lies in another buffer, and the second call goes straight on.
  if (bytes >= data && bytes < data + length) {
    ByteString part(bytes, count);
    return insert(index, part.data, part.length);
  }
  resize((long long)length + count);
  // The extra byte carries the NUL along with the tail, so no new one has to be written.
  memmove(data + index + count, data + index, (size_t)(length - index) + 1);
  memcpy(data + index, bytes, (size_t)count);
  length += count;
  return this;
}

ByteString* ByteString::remove(int index, int count) {
  if (count <= 0 || index < 0 || index >= length) return this;
  if ((long long)index + count > length) count = length - index;
  // The tail, with its NUL, must move before resize, which may shrink the buffer and drop the
  // bytes at its end. The old length must also still stand during resize, because the shrink test
  // compares against it.
  memmove(data + index, data + index + count, (size_t)(length - index - count) + 1);
  long long newLength = length - count;
  resize(newLength);
  length = (int)newLength;
  return this;
}

// Only ASCII letters change; bytes from 0x80 up stay as they are, whatever the locale.
ByteString* ByteString::toUpperCase() {
  for (int i = 0; i < length; ++i)
    if (data[i] >= 'a' && data[i] <= 'z') data[i] = (char)(data[i] - 'a' + 'A');
  return this;
}

ByteString* ByteString::toLowerCase() {
  for (int i = 0; i < length; ++i)
    if (data[i] >= 'A' && data[i] <= 'Z') data[i] = (char)(data[i] - 'A' + 'a');
  return this;
}

// The first differing byte decides, and with equal beginnings the shorter string comes first. As
// signed values, byte 0x80 is -128 and sorts before 'A'.
int ByteString::compare(const ByteString* other) const {
  int n = length < other->length ? length : other->length;
  for (int i = 0; i < n; ++i) {
    if (data[i] != other->data[i]) return (signed char)data[i] - (signed char)other->data[i];
  }
  return length - other->length;
}

int ByteString::compare(const char* text) const {
  for (int i = 0; i < length; ++i) {
    // Stopping at the text's NUL keeps the loop from reading past it, also when this string is
    // longer or holds a NUL itself.
    if (text[i] == '\0') return 1;
    if (data[i] != text[i]) return (signed char)data[i] - (signed char)text[i];
  }
  return text[length] == '\0' ? 0 : -1;
}

// Looks at no more than n bytes, so "abc" and "abd" are equal for n = 2. If both end together
// before n, they are equal too.
int ByteString::compareN(const char* text, int n) const {
  for (int i = 0; i < n; ++i) {
    bool stringEnded = i >= length;
    char t = text[i];
    if (stringEnded) return t == '\0' ? 0 : -1;
    if (t == '\0') return 1;
    if (data[i] != t) return (signed char)data[i] - (signed char)t;
  }
  return 0;
}

bool ByteString::startsWithUtf16Mark() const {
  // The casts matter where char is signed: 0xFE would read as -2 there and never match.
  return length >= 2 && (unsigned char)data[0] == 0xFE && (unsigned char)data[1] == 0xFF;
}
