/*
 * Writes small PDF documents in memory for the tests and reads back the bitmaps rendered from
 * them. bookPdf goes over the pages twice: first to give out object numbers, so that the page tree
 * can name its pages, then to write the objects under those numbers. Both passes must agree on how
 * many objects a page takes.
 */
#include "book/engine/tests/BookFixtures.h"

#include <cstring>

#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/PdfFixture.h"

std::string quadrantContent() {
  // PDF's y axis points up, so the rectangles starting at y 100 form the top half of the bitmap.
  return "1 0 0 rg 0 100 100 100 re f\n"
         "0 1 0 rg 100 100 100 100 re f\n"
         "0 0 1 rg 0 0 100 100 re f\n"
         "1 1 0 rg 100 0 100 100 re f\n";
}

FixturePage quadrantPage() {
  FixturePage page;
  page.content = quadrantContent();
  return page;
}

std::string bookPdf(const std::vector<FixturePage>& pages, const std::string& trailerExtra,
                    const std::vector<std::string>& extraObjects) {
  PdfFixture pdf;
  std::string kids;
  // Objects 1 and 2 are the catalog and the page tree. A page takes two numbers, or four with
  // annotRect: if the first page has one and the second has none, they start at 3 and 7, and the
  // extra objects at 9.
  int next = 3;
  std::vector<int> pageNums;
  for (const FixturePage& p : pages) {
    pageNums.push_back(next);
    kids += std::to_string(next) + " 0 R ";
    next += p.annotRect.empty() ? 2 : 4;
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const FixturePage& p = pages[i];
    int num = pageNums[i];
    std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "] /Contents " +
                       std::to_string(num + 1) + " 0 R";
    if (p.rotate) dict += " /Rotate " + std::to_string(p.rotate);
    if (!p.cropBox.empty()) dict += " /CropBox [" + p.cropBox + "]";
    if (!p.resources.empty()) dict += " /Resources << " + p.resources + " >>";
    if (!p.moreEntries.empty()) dict += " " + p.moreEntries;
    // Entries of moreAnnots are written in place and take no object number.
    if (!p.annotRect.empty() || !p.moreAnnots.empty())
      dict +=
          " /Annots [" + (p.annotRect.empty() ? "" : std::to_string(num + 2) + " 0 R ") + p.moreAnnots + "]";
    pdf.object(num, dict + " >>");
    pdf.object(num + 1, streamObject(p.content));
    if (!p.annotRect.empty()) {
      pdf.object(num + 2, "<< /Type /Annot /Subtype /Square /Rect [" + p.annotRect + "] /AP << /N " +
                              std::to_string(num + 3) + " 0 R >> >>");
      // The form's 10 x 10 box is fitted to the annotation's rectangle but painted in its left
      // half alone. Over "50 50 100 100" the blue runs from x 50 to 75 and the page shows through
      // beyond it.
      pdf.object(num + 3,
                 streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 5 10 re f"));
    }
  }
  for (const std::string& body : extraObjects) pdf.object(next++, body);
  return pdf.finishClassic("/Root 1 0 R " + trailerExtra);
}

// Expects 3 bytes per pixel and coordinates inside the bitmap; the bytes 255, 255, 0 give
// 0xFFFF00.
unsigned pixelAt(const RasterBitmap* b, int x, int y) {
  const unsigned char* p = b->row(y) + (size_t)x * 3;
  return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
}

// A null bitmap equals nothing, not even another null, so two failed renders do not pass as the
// same. Row padding is left out of the comparison.
bool sameBitmap(const RasterBitmap* a, const RasterBitmap* b) {
  if (!a || !b || a->width != b->width || a->height != b->height || a->mode != b->mode) return false;
  int bytes = RasterBitmap::unpaddedRowSize(a->width, a->mode);
  for (int y = 0; y < a->height; ++y)
    if (memcmp(a->row(y), b->row(y), (size_t)bytes)) return false;
  return true;
}

std::wstring wideText(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = (unsigned char)utf8[i];
    // The lead byte tells how many bytes follow, and the mask below keeps its payload bits: E2 82
    // AC has two more, giving 2, then 0x82, then 0x20AC.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned u = extra ? c & (0x3F >> extra) : c;
    // Stops at the end of the text when a sequence is cut short.
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) u = u << 6 | ((unsigned char)utf8[i + k] & 0x3F);
    i += 1 + extra;
    // Code points above 0xFFFF need a surrogate pair in 16 bits: 0x1F600 less 0x10000 is 0xF600,
    // which splits into D83D and DE00.
    if (sizeof(wchar_t) == 2 && u > 0xFFFF) {
      out += (wchar_t)(0xD800 | ((u - 0x10000) >> 10));
      out += (wchar_t)(0xDC00 | ((u - 0x10000) & 0x3FF));
    } else {
      out += (wchar_t)u;
    }
  }
  return out;
}
