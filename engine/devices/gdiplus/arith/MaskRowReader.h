#pragma once
// Rows of a mask stream as the GDI+ device's mask builders use them: 1-bit masks stay packed
// ((width + 7) / 8 bytes, most significant bit first), masks of other depths become one alpha
// byte per pixel (2- and 4-bit samples scaled to 0..255, 16-bit ones their high byte). Stored
// values are inverted unless they already mean opacity, so that afterwards a set bit or a high
// byte means painted or opaque.

#include <vector>

class Stream;

class MaskRowReader {
public:
  // Resets the stream.
  MaskRowReader(Stream* str, int width, int bits, bool valuesMeanOpacity);
  int rowBytes() const { return outBytes; }
  // The next row into out (rowBytes() bytes); rows the stream no longer delivers are 0 (masked
  // out) and answer false.
  bool next(unsigned char* out);
  void close();

private:
  Stream* str;
  int width;
  int bits;
  unsigned char flip;
  int inBytes;   // stored bytes per row
  int outBytes;  // bytes per row handed out
  std::vector<unsigned char> line;
};
