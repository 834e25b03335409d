// A real book over a one-page text fixture for the annotations that follow text and strokes:
// two lines of Courier on a 600 x 400 point page, the book's view at a chosen zoom, and a
// white 32-bit DIB to draw on with pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>

#include "annotations/tests/AnnotBookTest.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace markup_test {

// Line 1 "Hello highlighted world" (words 0 to 2) with its baseline at y = 300, line 2
// "Second line of text" (words 3 to 6) at y = 260, both from x = 72, 20-point characters 12
// points wide.
inline std::string TextFixture() {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += "600 ";
  const std::string content =
      "BT /F1 20 Tf 72 300 Td (Hello highlighted world) Tj 0 -40 Td (Second line of text) Tj ET";
  return makePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
      ">> >> >>",
      streamObject(content),
      // Widths given: every character 12 points wide at this size.
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar "
      "126 "
      "/Widths [" +
          widths + "] >>",
  });
}

// A top-down 32-bit DIB section with a device context, filled white.
struct Dib {
  Dib(int w, int h) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = 0x00FFFFFF;
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  // 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    GdiFlush();
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return bits[(size_t)y * width + x] & 0xFFFFFF;
  }
  void Fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
    GdiFlush();
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) bits[(size_t)y * width + x] = rgb;
  }
  // The pixels of column x from y0 to y1 (exclusive) that are not white.
  int MarkedInColumn(int x, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += Pixel(x, y) != 0xFFFFFF ? 1 : 0;
    return n;
  }
  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

inline bool CloseTo(uint32_t rgb, uint32_t expected, int tolerance = 8) {
  for (int shift : {0, 8, 16}) {
    const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}

class MarkupBookTest : public AnnotBookTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));  // the XML parser
    ASSERT_NO_FATAL_FAILURE(OpenBook("text.pdf", TextFixture(), 800, 600));
  }
  void TearDown() override {
    AnnotBookTest::TearDown();
    ::CoUninitialize();
  }

  // The client rectangle of a page rectangle, normalised.
  RECT Client(double x0, double y0, double x1, double y1) {
    const double r[4] = {x0, y0, x1, y1};
    RECT c = book->PageToViewRect(1, r);
    if (c.left > c.right) std::swap(c.left, c.right);
    if (c.top > c.bottom) std::swap(c.top, c.bottom);
    return c;
  }
  POINT ClientPoint(double x, double y) { return book->PageToViewPoint(1, (float)x, (float)y); }
};

}  // namespace markup_test
