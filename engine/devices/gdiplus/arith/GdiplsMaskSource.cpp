/*
 * Delivers mask rows from a sample reader, flipping the samples when needed so that 1 means paint.
 */
#include "engine/devices/gdiplus/arith/GdiplsMaskSource.h"

#include "engine/core/stream/ImageSampleReader.h"

GdiplsMaskSource::GdiplsMaskSource(ImageSampleReader* reader, bool invert, int width, int height)
    : reader(reader), invertByte(invert ? 0 : 1), width(width), height(height), rowsRead(0) {}

bool GdiplsMaskSource::nextRow(unsigned char* row) {
  if (rowsRead >= height || !reader) return false;
  // A missing line ends the read without counting a row.
  unsigned char* line = reader->nextLine();
  if (!line) return false;
  for (int x = 0; x < width; ++x) row[x] = line[x] ^ invertByte;
  ++rowsRead;
  return true;
}
