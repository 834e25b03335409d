#pragma once
#include "writer/encoders/CEncoder.h"

class XBuffer;

// CCITT Group 4 coding of 1-bit rows (a 1 bit is black) through libtiff on a memory image;
// at close the coded strip alone goes to the next link in one piece. Rows may arrive in
// pieces of any size.
class CCITT4Encoder : public CEncoder {
public:
  CCITT4Encoder(CEncoder* nextA, int widthA, int heightA, int unused = 0);
  ~CCITT4Encoder() override;
  int open() override;
  int write(const char* data, int len) override;
  int close() override;

private:
  void* tiff = nullptr;  // TIFF*
  XBuffer* image = nullptr;
  int width;
  int height;
  int photometric = 0;
  int rowLength = 0;
  unsigned char* rowBuffer = nullptr;
  int fill = 0;
  int nextRow = 0;
  bool writeRow(const unsigned char* row);
};
