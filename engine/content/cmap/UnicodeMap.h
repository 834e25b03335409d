#pragma once
#include <atomic>

class ByteString;

// One run of a range table: Unicode values first..last map to the codes firstCode.., written
// big-endian in byteCount bytes.
struct UnicodeMapRange {
  unsigned first;
  unsigned last;
  unsigned firstCode;
  unsigned byteCount;
};

// Unicode to the bytes of an output encoding: either a sorted range table or a function.
// The resident maps live in the engine settings and are shared by every thread.
class UnicodeMap {
public:
  // Writes the bytes of u into out (size bytes) and answers their count, 0 for no code.
  typedef int (*MapFunc)(unsigned u, char* out, int size);

  enum Kind { rangeKind = 1, functionKind = 2 };

  // Room that mapUnicode's callers give for one character.
  static constexpr int maxBytes = 5;

  UnicodeMap(const char* name, const UnicodeMapRange* ranges, int rangeCount);
  UnicodeMap(const char* name, MapFunc func);
  ~UnicodeMap();
  UnicodeMap(const UnicodeMap&) = delete;
  UnicodeMap& operator=(const UnicodeMap&) = delete;

  // out holds maxBytes bytes; answers the count written, 0 when u has no code here.
  int mapUnicode(unsigned u, char* out) const;

  const ByteString* getName() const { return name; }
  int getKind() const { return kind; }

  void addRef();
  // Drops one reference; the release that takes the count to 0 deletes the map.
  void release();

private:
  ByteString* name;
  int kind;
  const UnicodeMapRange* ranges;
  MapFunc func;
  int rangeCount;
  std::atomic<int> refCount;
};

int mapUnicodeToUTF8(unsigned u, char* out, int size);
int mapUnicodeToUCS2(unsigned u, char* out, int size);
int mapUnicodeToUCS2LE(unsigned u, char* out, int size);

// Appends the bytes that map gives for each of count UTF-16 units to target, or to a new
// string when target is null; answers the string.
ByteString* unicodeToEncoding(const UnicodeMap* map, const wchar_t* units, int count, ByteString* target);
// Decodes a PDF text string (UTF-16 after either byte-order mark, else each byte through
// PDFDocEncoding, undefined codes giving 0) and appends each character's bytes from map to
// target, or to a new string; answers the string.
ByteString* pdfTextToEncoding(const UnicodeMap* map, const ByteString* text, ByteString* target);
