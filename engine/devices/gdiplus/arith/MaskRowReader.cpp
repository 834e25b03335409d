/*
 * Reads one stored row at a time and turns it into painted bits or alpha bytes; the constructor
 * fixes the row sizes and resets the stream before next is called.
 */
#include "engine/devices/gdiplus/arith/MaskRowReader.h"

#include <cstring>

#include "engine/core/stream/Stream.h"

MaskRowReader::MaskRowReader(Stream* str, int width, int bits, bool valuesMeanOpacity)
    : str(str), width(width), bits(bits), flip(valuesMeanOpacity ? 0x00 : 0xFF) {
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) this->bits = 8;
  long long in = ((long long)width * this->bits + 7) / 8;
  inBytes = (int)in;
  outBytes = this->bits == 1 ? inBytes : width;
  line.resize(inBytes > 0 ? inBytes : 1);
  if (str) str->reset();
}

bool MaskRowReader::next(unsigned char* out) {
  int got = str ? str->readBlock((char*)line.data(), inBytes) : 0;
  // The zeros bypass flip, since inverting them would make a missing row opaque; a partly read row
  // is dropped whole.
  if (got < inBytes) {
    memset(out, 0, outBytes);
    return false;
  }
  if (bits == 1) {
    for (int i = 0; i < inBytes; ++i) out[i] = line[i] ^ flip;
    return true;
  }
  for (int x = 0; x < width; ++x) {
    int v;
    switch (bits) {
      case 2:
        // Multiplying by 85 stretches 0..3 to 0..255: at x = 1 the shift is 4, and a sample of 2
        // becomes 170.
        v = ((line[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85;
        break;
      case 4:
        v = ((line[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17;
        break;
      case 16:
        v = line[2 * x];
        break;
      default:
        v = line[x];
    }
    out[x] = (unsigned char)(v ^ flip);
  }
  return true;
}

void MaskRowReader::close() {
  if (str) str->close();
}
