#pragma once
class Stream;

// Reads unsigned values of 1 to 32 bits, most significant bit first, from a mesh stream.
class ShadingBitReader {
public:
  explicit ShadingBitReader(Stream* stream) : stream(stream), buffer(0), bitsLeft(0) {}

  // False at the end of the data (the buffer is then empty).
  bool readBits(int n, unsigned* value);
  // Drops the unread bits of the buffered byte, so the next value starts on a byte.
  void flushBits() { bitsLeft = 0; }

private:
  Stream* stream;
  unsigned buffer;
  int bitsLeft;
};
