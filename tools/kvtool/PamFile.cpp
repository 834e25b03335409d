/*
 * Converts between RGB samples in memory and PAM files. The writer puts out one fixed header and
 * then the samples as they are; the reader takes the header's fields in any order and brings depth
 * 3 or 4 down to three bytes per pixel.
 */
#include "tools/kvtool/PamFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool writeRgbPam(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
  // Checked before the file is opened, so a wrong size leaves an existing file untouched; 2 x 2
  // needs exactly 12 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != (size_t)width * height * 3) return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", width, height);
  bool ok = fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  // fclose comes first so that the file is closed even after a short write; it can itself fail
  // while flushing buffered bytes.
  return fclose(f) == 0 && ok;
}

bool readRgbPam(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  int w = 0, h = 0, depth = 0, maxval = 0;
  char line[256];
  bool header = fgets(line, sizeof(line), f) && strncmp(line, "P7", 2) == 0;
  while (header && fgets(line, sizeof(line), f)) {
    if (!strncmp(line, "ENDHDR", 6)) break;
    if (!strncmp(line, "WIDTH ", 6))
      w = atoi(line + 6);
    else if (!strncmp(line, "HEIGHT ", 7))
      h = atoi(line + 7);
    else if (!strncmp(line, "DEPTH ", 6))
      depth = atoi(line + 6);
    else if (!strncmp(line, "MAXVAL ", 7))
      maxval = atoi(line + 7);
  }
  // Sizes come from another program's output; keep them to what a check can hold.
  bool ok =
      header && w > 0 && h > 0 && w <= 1 << 15 && h <= 1 << 15 && maxval == 255 && (depth == 3 || depth == 4);
  if (ok) {
    std::vector<unsigned char> raw((size_t)w * h * depth);
    ok = fread(raw.data(), 1, raw.size(), f) == raw.size();
    rgb->resize((size_t)w * h * 3);
    // With depth 4, pixel 2 is copied from raw[8..10] to rgb[6..8], and raw[11], its alpha, is
    // skipped.
    for (size_t i = 0, n = (size_t)w * h; ok && i < n; ++i) memcpy(&(*rgb)[i * 3], &raw[i * depth], 3);
    *width = w;
    *height = h;
  }
  fclose(f);
  return ok;
}
