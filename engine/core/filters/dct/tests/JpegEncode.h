#pragma once
// JPEG data made with libjpeg, for the DCT filter's tests and the decoding benchmark.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// Compresses w x h pixels of comps 8-bit components. storeAs is the colour space of the stored
// data and adobe decides whether an Adobe marker is written (for RGB and CMYK data libjpeg
// would otherwise choose for itself; no JFIF header then); JCS_UNKNOWN leaves the colour space
// and both markers to libjpeg.
inline std::vector<unsigned char> encodeJpeg(const std::vector<unsigned char>& pixels, int w, int h,
                                             int comps, J_COLOR_SPACE storeAs, bool adobe,
                                             bool progressive = false, int quality = 90) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = comps;
  cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : comps == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  if (storeAs != JCS_UNKNOWN) {
    jpeg_set_colorspace(&cinfo, storeAs);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    cinfo.write_JFIF_header = FALSE;
  }
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = (JSAMPROW)&pixels[(size_t)cinfo.next_scanline * w * comps];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> out(mem, mem + size);
  free(mem);
  return out;
}
