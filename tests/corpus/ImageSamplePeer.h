#pragma once
// Compares the samples of a page's one image, mapped through our image colour table to RGB,
// with the peer renderer's (mutool) output of that page at the resolution where one image
// sample is one pixel.
#include <string>
#include <vector>

// Our side: the image of one page. ok is false with why when the page does not draw exactly
// one image that covers it one sample per pixel (at 72 dpi, or at the image's own resolution
// when it fills the page more finely, as a scan does), or the samples are not all there.
struct OurPageImage {
  bool ok = false;
  std::string why;
  int width = 0;
  int height = 0;
  bool masked = false;
  double dpi = 72;  // the resolution at which one sample is one pixel
  std::vector<unsigned char> rgb;
};
OurPageImage captureOurPageImage(const std::string& pdfPath, int page);

// The peer's RGB rendering of one page at dpi; false when it could not be made.
bool peerAvailable();
bool renderPeerPage(const std::string& pdfPath, int page, int* width, int* height,
                    std::vector<unsigned char>* rgb, double dpi = 72);

struct SampleDifference {
  bool sameSize = false;
  int maxDiff = 0;        // largest difference of one component
  double meanDiff = 0;    // mean difference over all components
  long long overOne = 0;  // components that differ by more than 1
};
SampleDifference compareSamples(int w1, int h1, const std::vector<unsigned char>& a, int w2, int h2,
                                const std::vector<unsigned char>& b);

// A file name for temporary data that no other test process uses.
std::string processTempPath(const std::string& stem);
