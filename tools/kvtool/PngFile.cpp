/*
 * Moves page images to and from PNG through libpng, one row at a time. Writing converts each
 * bitmap row into a grey or RGB buffer; reading has libpng turn the rows into RGB as they are
 * decoded. In both directions libpng reports errors by jumping back to the setjmp point, which
 * frees its structures and returns false.
 */
#include "tools/kvtool/PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"

namespace {

// Closes the file on every return, including those reached by a libpng jump, since the jump lands
// in the function that holds this object.
struct File {
  FILE* f;
  explicit File(FILE* fA) : f(fA) {}
  ~File() {
    if (f) fclose(f);
  }
};

}  // namespace

bool writePng(const std::string& path, const RasterBitmap* b) {
  File file(fopen(path.c_str(), "wb"));
  if (!file.f) {
    fprintf(stderr, "kvtool: cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // One test covers both allocations: info is also null when png is, and the destroy call accepts
  // a null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  bool grey = b->mode == mono1 || b->mode == mono8;
  int channels = grey ? 1 : 3;
  // Built before setjmp, so the error return still frees it. It holds one output row: 100 pixels
  // take 100 bytes in grey, 300 in RGB.
  std::vector<unsigned char> row((size_t)b->width * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fprintf(stderr, "kvtool: cannot write %s\n", path.c_str());
    return false;
  }
  png_init_io(png, file.f);
  // Pages are written often and read once: fast compression.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, b->width, b->height, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b->height; ++y) {
    const unsigned char* src = b->row(y);
    for (int x = 0; x < b->width; ++x) {
      switch (b->mode) {
        case mono1:
          // The leftmost pixel is the highest bit: x = 10 tests byte 1 with mask 0x20. A set bit
          // becomes white.
          row[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          break;
        case mono8:
          row[x] = src[x];
          break;
        case rgb8:
          row[3 * x] = src[3 * x];
          row[3 * x + 1] = src[3 * x + 1];
          row[3 * x + 2] = src[3 * x + 2];
          break;
        case bgr8:
          row[3 * x] = src[3 * x + 2];
          row[3 * x + 1] = src[3 * x + 1];
          row[3 * x + 2] = src[3 * x];
          break;
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool readPngRgb(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb) {
  File file(fopen(path.c_str(), "rb"));
  if (!file.f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Errors in any later libpng call come back here; width and height are then still unset, as they
  // are stored only after the last row.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_color_16 white = {0, 255, 255, 255, 255};
  png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  // Must follow the transformations above, so that the row size asked for below is that of the
  // converted rows.
  png_read_update_info(png, info);
  int w = (int)png_get_image_width(png, info), h = (int)png_get_image_height(png, info);
  // The rows are read straight into rgb at w * 3 bytes each, so any other row size would not fit
  // this layout.
  if (png_get_rowbytes(png, info) != (size_t)w * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  rgb->assign((size_t)w * h * 3, 0);
  for (int y = 0; y < h; ++y) png_read_row(png, rgb->data() + (size_t)y * w * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  *width = w;
  *height = h;
  return true;
}
