#pragma once
#include "engine/core/stream/FilterStream.h"

class BufStream;
struct JpxImage;

// JPXDecode (JPEG 2000, a JP2 file or a bare codestream) over OpenJPEG: the whole image is
// decoded at the first reset and handed out as 8-bit samples, components interleaved, row by
// row (under an /Indexed colour space of the image's dictionary: the samples as they are, for
// that space's lookup); it is kept across resets until the stream is closed. queryImageInfo tells the bits
// per component and the colour space from the JP2 header or the codestream, for image dictionaries that leave
// them out.
//
// The filter reads its data through a two-byte look-ahead window over the source (which
// that window owns), so that queryImageInfo can tell a codestream from a JP2 file.
class JPXStream : public FilterStream {
public:
  explicit JPXStream(Stream* source);
  ~JPXStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;
  void queryImageInfo(int* bitsPerComponent, StreamColorMode* colorMode) override;

  // What the last queryImageInfo found in the file's channel definitions: 0 no opacity
  // channel, 1 an opacity channel, 2 an opacity channel by which the colours are premultiplied.
  int getOpacityType() const { return opacityType; }
  // From the next reset on, the stream hands out the opacity channel instead of the colours.
  void selectOpacity();

  // The most bytes one image may take while it is decoded (OpenJPEG's planes and the
  // samples); a larger image is refused and reads as empty. Also bounds the compressed data.
  static long long imageBudget;

private:
  void decodeImage();
  bool hasIndexedColorSpace();
  void readCodestreamInfo(int* bits, StreamColorMode* mode, bool* haveBits, bool* haveMode);
  void readChannelDefinitions(long long dataLength);

  JpxImage* image;
  long long position;  // next sample, counted over all components
  long long total;     // samples of the image
  Stream* dataSource;  // the stream under the look-ahead window (owned by it)
  BufStream* lookahead;
  bool opacityView;
  int opacityType;
};
