#pragma once
class Stream;

// Cuts the decoded data of an image stream into rows and expands packed samples to one byte
// each (16-bit samples to their high byte).
class ImageSampleReader {
public:
  // Largest row accepted, in samples; a larger image is refused rather than allocated.
  static const long long maxRowSamples = 64LL << 20;

  ImageSampleReader(Stream* str, int width, int nComps, int nBits);
  ~ImageSampleReader();
  ImageSampleReader(const ImageSampleReader&) = delete;
  ImageSampleReader& operator=(const ImageSampleReader&) = delete;

  // False when the sizes were refused (reported); every read then answers the end.
  bool isOk() const { return inputLine != nullptr; }
  int getWidth() const { return width; }

  // The next row, one byte per sample (nVals of them), or null when a whole row is not there.
  unsigned char* nextLine();
  // The next nComps samples into out; false at the end of the image.
  bool nextPixel(unsigned char* out);

private:
  Stream* str;
  int width;
  int nComps;
  int nBits;
  int nVals;
  int inputLineSize;
  unsigned char* inputLine;
  unsigned char* imgLine;
  int imgIdx;
};
