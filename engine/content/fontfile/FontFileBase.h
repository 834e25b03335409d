#pragma once

// The bytes of a font program held in memory, with bounds-checked big-endian reads. A read
// outside the data answers 0 and clears the caller's ok flag; nothing is ever read past
// the end.
class FontFileBase {
public:
  virtual ~FontFileBase();
  FontFileBase(const FontFileBase&) = delete;
  FontFileBase& operator=(const FontFileBase&) = delete;

  // The whole file in a buffer from memAlloc (to be freed by the caller), or null when it
  // cannot be opened, its size is unknown, too large, or fewer bytes arrive.
  static unsigned char* readFile(const char* path, int* length);

  int readU8(int position, bool* ok) const;
  int readS16BE(int position, bool* ok) const;
  int readU16BE(int position, bool* ok) const;
  unsigned readU32BE(int position, bool* ok) const;
  unsigned readUVarBE(int position, int size, bool* ok) const;
  // True when position >= 0 and position + size neither overflows nor passes the end.
  bool checkRegion(int position, int size) const;

  const unsigned char* getData() const { return data; }
  int getLength() const { return length; }

protected:
  // bytes: the data to read; when ownsBuffer is set, the buffer is freed by the destructor.
  FontFileBase(const unsigned char* bytes, int length, bool ownsBuffer);
  // Replaces the data with a buffer of this object's own.
  void takeBuffer(unsigned char* newBuffer, int newLength);

  const unsigned char* data;
  unsigned char* buffer;
  int length;
  int ownsBuffer;
};
