/*
 * Paints a book into memory and measures the result against a reference picture or a flat colour.
 * PaintBook opens a fixture over a real host window and fixes the layout and drawing state by
 * hand. Its Paint draws into a Canvas, whose pixels are read straight from DIB memory, and
 * DifferingShare and ShareNotColour turn those pixels into a share between 0 and 1. Colours travel
 * between these parts as 0xRRGGBB.
 */
#include "book/BookInternals.h"
#include "book/tests/PaintTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/PaintTestEnvironment.h"

// Accepts only a P6 header with maximum 255 and sides from 1 to 19999, which bounds the allocation
// below. A short pixel block also returns false, and the fields may then already be changed.
bool RgbImage::Load(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  int maxValue = 0;
  bool ok = fscanf(f, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 && width > 0 &&
            height > 0 && width < 20000 && height < 20000;
  if (ok) {
    // The last %d stops before the single white-space byte that ends the header. Left unread, it
    // would shift the pixels by one byte.
    fgetc(f);
    rgb.resize((size_t)width * height * 3);
    ok = fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
  }
  fclose(f);
  return ok;
}

// No range check: x and y must lie inside the picture.
unsigned RgbImage::Pixel(int x, int y) const {
  const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

Canvas::Canvas(int w, int h) : width(w), height(h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes the rows run top-down, so pixel (x, y) is at index y * width + x. At
  // 32 bits a row needs no padding.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  // The pixel memory belongs to the bitmap and is gone once the bitmap is deleted.
  bits = static_cast<unsigned*>(pixels);
  memDC = CreateCompatibleDC(nullptr);
  old = SelectObject(memDC, bitmap);
  Fill(0xFF00FF);  // what no painting makes
}

Canvas::~Canvas() {
  // A bitmap can't be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(memDC, old);
  DeleteDC(memDC);
  DeleteObject(bitmap);
}

unsigned Canvas::Pixel(int x, int y) const {
  // GDI may batch drawing calls. Without the flush, the memory could be read before they have
  // reached it.
  GdiFlush();
  // The fourth byte of a 32-bit DIB pixel carries no colour, so it is masked off before
  // comparisons.
  return bits[(size_t)y * width + x] & 0xFFFFFF;
}

void Canvas::Fill(unsigned rgb) {
  GdiFlush();
  for (size_t i = 0; i < (size_t)width * height; ++i) bits[i] = rgb;
}

bool Canvas::Save(const std::string& name) const {
  GdiFlush();
  std::string folder = PaintTestEnvironment::ScreenshotFolder();
  CreateDirectoryA(folder.c_str(), nullptr);
  FILE* f = fopen((folder + "\\" + name + ".ppm").c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned p = Pixel(x, y);
      // PPM wants the bytes in the order red, green, blue: 0x102030 is written as 10 20 30.
      unsigned char c[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(c, 1, 3, f);
    }
  fclose(f);
  return true;
}

namespace {

// Compares the three components separately. A difference of exactly 48 still passes: 0x000000
// against 0x300000 matches, against 0x310000 it differs.
bool differs(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 48) return true;
  return false;
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

PaintBook::PaintBook(const std::string& file, int viewMode, int zoomA, int rotation, int clientWidth,
                     int clientHeight)
    : zoom(zoomA) {
  // A window class is registered once per process, however many books the tests create.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KaviroPaintTestHost";
    RegisterClassW(&wc);
    registered = true;
  }
  RECT r = {0, 0, clientWidth, clientHeight};
  // Grows the wanted client area by the frame and caption, because CreateWindowW takes the outer
  // size.
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  host = CreateWindowW(L"KaviroPaintTestHost", L"paint", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                       r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Shown, so that the book's repaints leave an update region to look at.
  ShowWindow(host, SW_SHOWNOACTIVATE);
  book = CPDFBook::Create();
  // Other test programs read the registry's Last values: these books leave them alone.
  Internals(book).noLastSettings = 1;
  // Widens byte by byte, which is right only for ASCII paths.
  std::wstring path(file.begin(), file.end());
  std::string tempFolder = PaintTestEnvironment::TempFolder();
  std::wstring temp(tempFolder.begin(), tempFolder.end());
  book->pdf->Open(path.c_str(), nullptr, temp.c_str(), 0);
  book->pageCount = book->pdf->GetPageCount();
  // The limits an open sets.
  book->pageImageCache->itemLimit = 0;
  book->pageImageCache->byteBudget = 0x3200000;
  Internals(book).overlayCache->itemLimit = 0;
  Internals(book).overlayCache->byteBudget = 0x1400000;
  Internals(book).thumbnailCache->itemLimit = 300;
  Internals(book).thumbnailCache->byteBudget = 0;
  Internals(book).view->host = host;
  Internals(book).view->cachedScrollX = 0;
  Internals(book).view->cachedScrollY = 0;
  Internals(book).viewMode = viewMode;
  Internals(book).currentPage = 1;
  Internals(book).spreadFirstPage = viewMode == 2 ? 0 : 1;
  Internals(book).startAtLeft = 0;
  Internals(book).readingOrderR2L = 0;
  Internals(book).pageTurnDir = 1;
  Internals(book).pageTurnMode = 0;
  Internals(book).drawVolumeEffect = 0;
  Internals(book).drawCenterShadow = 0;
  Internals(book).deferRendering = 0;
  Internals(book).backgroundColor = 0x282828;
  // A zoom of 100 gives 96 dpi, 150 gives 144.
  Internals(book).viewDpi = 96.0f * zoom / 100.0f;
  Internals(book).viewRotation = rotation;
  // Comes last, so that the layout sees the state assigned above. A test that changes that state
  // later calls Relayout itself.
  Relayout();
}

PaintBook::~PaintBook() {
  // The book goes before the window, since its view still holds the host's handle.
  delete book;
  DestroyWindow(host);
}

void PaintBook::Relayout() { book->LayoutPages(Internals(book).view); }

void PaintBook::Paint(Canvas& canvas) {
  RECT all = {0, 0, canvas.width, canvas.height};
  book->Draw(canvas.dc(), &all);
  GdiFlush();
}

// The caller owns the returned canvas and must delete it.
Canvas* PaintBook::NewCanvas() const {
  RECT client = {0, 0, 0, 0};
  GetClientRect(host, &client);
  return new Canvas(client.right - client.left, client.bottom - client.top);
}

double DifferingShare(const Canvas& canvas, const RECT& rect, const RgbImage& ref) {
  long long total = 0, off = 0;
  for (int y = std::max(0, (int)rect.top); y < std::min<int>(canvas.height, rect.bottom); ++y)
    for (int x = std::max(0, (int)rect.left); x < std::min<int>(canvas.width, rect.right); ++x) {
      int rx = x - rect.left, ry = y - rect.top;
      // Parts of rect beyond the reference are left out of the total. With rect.left = -10, the
      // first canvas column is compared with reference column 10.
      if (rx >= ref.width || ry >= ref.height) continue;
      ++total;
      if (differs(canvas.Pixel(x, y), ref.Pixel(rx, ry))) ++off;
    }
  // When nothing overlaps the share is 1.0, so a misplaced rectangle counts as a full mismatch
  // instead of passing.
  return total ? (double)off / total : 1.0;
}

double ShareNotColour(const Canvas& canvas, const std::vector<RECT>& rects, unsigned rgb) {
  long long total = 0, off = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      bool inside = false;
      for (const RECT& r : rects)
        if (x >= r.left - 1 && x < r.right + 1 && y >= r.top - 1 && y < r.bottom + 1) inside = true;
      if (inside) continue;
      ++total;
      if (canvas.Pixel(x, y) != rgb) ++off;
    }
  // If the rectangles cover the whole canvas there is nothing to fault, hence 0.0.
  return total ? (double)off / total : 0.0;
}

std::string FixturePath(const std::string& name) {
  return PaintTestEnvironment::FixtureFolder() + "\\" + name;
}
