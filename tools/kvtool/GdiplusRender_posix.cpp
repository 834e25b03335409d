/*
 * Prints that the GDI+ device is missing and answers exit code 2.
 */
#include <cstdio>

#include "tools/kvtool/GdiplusRender.h"

int renderPagesGdiplus(PdfDocument*, double, int, const std::vector<int>&, const std::string&) {
  fprintf(stderr, "kvtool: the GDI+ device exists only in the windows build\n");
  return 2;
}
