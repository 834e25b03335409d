#pragma once
#include "engine/core/stream/FilterStream.h"

class DctDecoder;

// DCTDecode (baseline and progressive JPEG) over libjpeg. Delivers gray, RGB or CMYK samples
// by the number of components; the YCbCr/YCCK transform follows ColorTransform and the data's
// Adobe marker.
class DCTStream : public FilterStream {
public:
  // colorTransform: 0 or 1, or -1 to decide from the data.
  DCTStream(Stream* source, int colorTransform);
  ~DCTStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;
  // Also tells a decoder still open that its data ran out or failed.
  int getErrorCode() override;

private:
  bool nextLine();
  // Notes a decoder that found its data damaged; then releases it.
  void releaseDecoder();

  DctDecoder* decoder;
  int colorTransform;
  unsigned char* line;
  unsigned char* current;
  unsigned char* end;
};
