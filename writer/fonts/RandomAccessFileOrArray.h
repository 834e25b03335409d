#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A byte source read by position: a file, a memory block, or a view of another source (a
// window starting at an offset). Views share the file or block of their source and own
// neither; reads never go past the source's own length, so a view over a table of a font
// reads only that table's bytes.
class RandomAccessFileOrArray {
public:
  // Opens the file (UTF-8 path); one that cannot be opened has length 0.
  explicit RandomAccessFileOrArray(const char* path);
  // A copy of a memory block.
  RandomAccessFileOrArray(const unsigned char* bytes, int size);
  // A view of source from offset on, length bytes when 0 < length < what is left.
  RandomAccessFileOrArray(const RandomAccessFileOrArray* source, int offset, int length);
  virtual ~RandomAccessFileOrArray();
  RandomAccessFileOrArray(const RandomAccessFileOrArray&) = delete;
  RandomAccessFileOrArray& operator=(const RandomAccessFileOrArray&) = delete;

  // Up to n bytes into buffer; the number read, 0 for n 0, -1 at or past the end.
  int read(void* buffer, int n);
  // The next byte, 255 past the end.
  int readByte();
  // Big-endian values; 0 when fewer bytes could be read.
  unsigned readUShort();
  unsigned readInt();
  // Moves to p (counted from the start of this source).
  void seek(int p);
  // Moves forward by at most n bytes, never past the end; the distance moved.
  int skip(int n);

  int getLength() const { return length; }
  int getPosition() const { return pos; }

private:
  struct Shared {
    FILE* file = nullptr;
    std::vector<unsigned char> bytes;
    std::string fileName;
    ~Shared();
  };
  std::shared_ptr<Shared> shared;
  int pos = 0;
  int length = 0;
  int start = 0;
  bool isView = false;
};
