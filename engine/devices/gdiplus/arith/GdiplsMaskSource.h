#pragma once

class ImageSampleReader;

// Rows of a stencil mask for the GDI+ renderer: one byte per pixel, 1 where the mask paints.
class GdiplsMaskSource {
public:
  ImageSampleReader* reader;  // one component of one bit
  unsigned char invertByte;   // 1 when stored 0 bits paint
  int width;
  int height;
  int rowsRead;

  GdiplsMaskSource(ImageSampleReader* reader, bool invert, int width, int height);
  // False when the rows are all read or the data ended.
  bool nextRow(unsigned char* row);
};
