#pragma once
#include <cstdarg>

// The engine's growable byte string: PDF names and text strings, file names, configuration
// words and formatted messages. The bytes may contain NUL; data[length] is always NUL.
// Strings are made with new and owned by whoever holds the pointer.
//
// The buffer grows in power-of-two steps (8, 16, 32, ... up to 1 MiB) so that byte-by-byte
// appends reallocate only when a step is crossed; beyond 1 MiB it grows by half its size
// (whole MiBs), so that appends stay amortised for long strings too. A clear keeps the
// buffer; removals give memory back once the text fits in a quarter of it.
class ByteString {
public:
  int length;  // bytes held
  char* data;  // buffer of at least length + 1 bytes

  ByteString();
  explicit ByteString(const char* text);
  ByteString(const char* bytes, int count);
  ByteString(const ByteString* other, int index, int count);
  explicit ByteString(const ByteString* other);
  // A PDF text string in UTF-16BE with the mark FE FF; an empty text gives an empty string.
  explicit ByteString(const wchar_t* text);
  ~ByteString();

  ByteString(const ByteString&) = delete;
  ByteString& operator=(const ByteString&) = delete;

  ByteString* copy() const { return new ByteString(this); }

  // A new string holding the formatted text (numbered placeholders, see appendFormatV).
  static ByteString* format(const char* format, ...);

  ByteString* clear();
  ByteString* append(char c) {
    if (length + 1 < bufferSize) {
      data[length++] = c;
      data[length] = '\0';
      return this;
    }
    return appendGrowing(c);
  }
  ByteString* append(const ByteString* other);
  ByteString* append(const char* text);
  ByteString* append(const char* bytes, int count);
  ByteString* appendFormat(const char* format, ...);
  // Placeholders are {index:[-][0][width][.precision]type}; see ByteStringFormat.cpp.
  ByteString* appendFormatV(const char* format, va_list args);
  ByteString* insert(int index, char c);
  ByteString* insert(int index, const ByteString* other);
  ByteString* insert(int index, const char* text);
  ByteString* insert(int index, const char* bytes, int count);
  ByteString* remove(int index, int count);
  ByteString* toUpperCase();
  ByteString* toLowerCase();

  // Byte differences are taken as signed 8-bit values, as the engine always has.
  int compare(const ByteString* other) const;
  int compare(const char* text) const;
  int compareN(const char* text, int n) const;
  bool startsWithUtf16Mark() const;

  // The smallest buffer for a string of the given length: 8, 16, 32, ... up to 1 MiB, then
  // whole MiBs.
  static long long bufferSizeFor(long long length);
  int getBufferSize() const { return bufferSize; }

private:
  int bufferSize;  // bytes allocated for data

  void resize(long long newLength);
  ByteString* appendGrowing(char c);
};
