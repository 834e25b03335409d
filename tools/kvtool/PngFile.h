#pragma once
// PNG files of rendered pages (libpng): writing our pages, and reading ours and the peers'
// back as 8-bit RGB for comparisons.
#include <string>
#include <vector>

class RasterBitmap;

// Writes the page as 8-bit grey (mono1, mono8) or RGB (rgb8, bgr8), without its alpha
// plane; false (with a message on stderr) when the file cannot be written.
bool writePng(const std::string& path, const RasterBitmap* bitmap);
// Reads any PNG as 8-bit RGB: grey is spread to three components, alpha composited over
// white, 16 bits cut to 8. False when the file cannot be read.
bool readPngRgb(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb);
