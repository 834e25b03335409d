#pragma once
#include <cstdint>
#include <cstdio>

// The byte source of font-file identification. Every operation answers from a window of
// at most 1024 bytes that the reader fills on demand; values are unsigned.
class Reader {
public:
  virtual ~Reader() {}

  // The byte 0..255 at a position, or -1 when it cannot be read.
  virtual int readByte(int64_t position);
  virtual bool readU16BE(int64_t position, uint32_t* value);
  virtual bool readU32BE(int64_t position, uint32_t* value);
  virtual bool readU32LE(int64_t position, uint32_t* value);
  // A big-endian value of size 1..4 bytes; other sizes fail.
  virtual bool readUVarBE(int64_t position, int size, uint32_t* value);
  // True when the bytes at the position equal text (without its NUL).
  virtual bool matches(int64_t position, const char* text);

  // The kind of font program behind the reader (FontFileKind).
  int identifyFontType();

  static constexpr int windowSize = 1024;
  // Requests from here on (or longer than the window) are refused.
  static constexpr int64_t maxPosition = 0x7FFFFBFF;

protected:
  // The bytes position .. position + length - 1, or null when they cannot be read.
  virtual const unsigned char* fill(int64_t position, int length) = 0;

private:
  int identifyCff(int64_t start);
};

// Reads a C file through a window that it repositions freely.
class FileReader : public Reader {
public:
  // Takes over the file; the destructor closes it.
  explicit FileReader(FILE* file);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

protected:
  const unsigned char* fill(int64_t position, int length) override;

private:
  FILE* file;
  unsigned char window[windowSize];
  int64_t windowStart;
  int windowLength;
};

// Reads a forward-only byte source (an embedded font stream) and never reads more than
// the requests need. The source stays open; its owner closes it.
class StreamReader : public Reader {
public:
  typedef int (*GetCharFunc)(void* source);  // the next byte, or negative at the end

  StreamReader(GetCharFunc getChar, void* source);
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

protected:
  const unsigned char* fill(int64_t position, int length) override;

private:
  GetCharFunc getChar;
  void* source;
  unsigned char window[windowSize];
  int64_t windowStart;
  int windowLength;
};
