#pragma once
#include <cstddef>

// A decoded JPEG 2000 image as the JPX filter hands it out: one byte per sample, components
// interleaved, on component 0's grid (width x height of component 0).
struct JpxImage {
  int width = 0;
  int height = 0;
  int nComps = 0;
  unsigned char* samples = nullptr;  // width * height * nComps bytes, malloc'ed
  ~JpxImage();
  long long size() const { return (long long)width * height * nComps; }
};

// JPEG 2000 decoding over OpenJPEG 2: the decoder is chosen from the data's first bytes (a
// JP2 file or a bare codestream; data with neither signature is tried as a JP2 file and then
// as a codestream). Samples of p bits become bytes: v >> (p - 8) above 8 bits, v << (8 - p)
// below; signed samples are first moved into 0 .. 2^p - 1. A component smaller than
// component 0 (subsampled) is read at the sample that covers the same place of the image,
// never outside its own plane.
//
// Channels that the file's channel definitions (a JP2 'cdef' box) mark as opacity are no
// colour: the colour samples leave them out, and the opacity view hands out the first of them
// alone (the image's soft mask).
class JpxDecoder {
public:
  // Null when the data cannot be decoded, or when decoding would hold more than budget bytes
  // (OpenJPEG's 32-bit planes plus the result), which is reported.
  // indexed: the samples are indices into a colour table of the caller's (an /Indexed
  // colour space): the file's own palette is not applied and the samples keep their values
  // (at most 255) instead of being scaled to 8 bits.
  // opacity: one component, the image's opacity channel (all 255, opaque, when it has none).
  static JpxImage* decode(const unsigned char* data, size_t size, long long budget, bool indexed = false,
                          bool opacity = false);

  // The bytes decode() would hold for an image with these component sizes.
  static long long workingBytes(int nComps, const unsigned int* widths, const unsigned int* heights);
};
