// kvtool gallery [cells|page] [--dpi N] [--out FILE.png] [--pdf FILE.pdf]: a gallery of
// strokes and fills drawn straight through the rasterizer (StrokeGallery.h) to PNG, and the
// same paths as a PDF page for the peers to draw.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/rasterizer/RasterBitmap.h"
#include "tools/kvtool/PngFile.h"
#include "tools/kvtool/StrokeGallery.h"

int runGallery(int argc, char** argv) {
  std::string name = "cells", out, pdf;
  double dpi = 72;
  int i = 0;
  if (argc > 0 && argv[0][0] != '-') name = argv[i++];
  for (; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--dpi"))
      dpi = atof(argv[i + 1]);
    else if (!strcmp(argv[i], "--out"))
      out = argv[i + 1];
    else if (!strcmp(argv[i], "--pdf"))
      pdf = argv[i + 1];
  }
  StrokeGallery g = StrokeGallery::named(name);
  if (g.items.empty() || !(dpi >= 1 && dpi <= 2400)) {
    fprintf(stderr, "usage: kvtool gallery [cells|page] [--dpi 1..2400] [--out FILE.png] [--pdf FILE.pdf]\n");
    return 2;
  }
  if (!pdf.empty()) {
    std::ofstream f(pdf, std::ios::binary);
    f << g.pdf();
    if (!f) {
      fprintf(stderr, "kvtool: cannot write %s\n", pdf.c_str());
      return 1;
    }
  }
  std::unique_ptr<RasterBitmap> page(g.render(dpi));
  if (!out.empty() && !writePng(out, page.get())) return 1;
  printf("gallery %s: %zu items, %d x %d pixels\n", name.c_str(), g.items.size(), page->width, page->height);
  return 0;
}
