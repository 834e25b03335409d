#pragma once
// What the book's painting tests share: mutool's reference pages, a canvas to paint on, a book
// over a fixture document in a host window, and the render comparison.
#include <windows.h>

#include <string>
#include <vector>

class CPDFBook;

// A binary PNM (P6) picture, as mutool writes it.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& path);
  unsigned Pixel(int x, int y) const;  // 0xRRGGBB
};

// A 32-bit top-down DIB with a memory device context.
class Canvas {
public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return memDC; }
  unsigned Pixel(int x, int y) const;  // 0xRRGGBB
  void Fill(unsigned rgb);
  bool Save(const std::string& name) const;  // a PPM under the screenshot folder
  int width, height;

private:
  HDC memDC = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  unsigned* bits = nullptr;
};

// A book over a fixture file, attached to a host window of the client size, laid out.
struct PaintBook {
  // The client fits the test screen (1280 x 1024), which a larger window would be cut to.
  PaintBook(const std::string& file, int viewMode, int zoom, int rotation, int clientWidth = 1000,
            int clientHeight = 900);
  ~PaintBook();
  // Lays out again after a change of the book's state.
  void Relayout();
  // Paints the whole client into canvas as the host would (page modes: the context's origin at
  // the scroll position, which is 0 here).
  void Paint(Canvas& canvas);
  // A canvas of the host's client size.
  Canvas* NewCanvas() const;
  CPDFBook* book = nullptr;
  HWND host = nullptr;
  int zoom;
};

// The share of pixels of rect (clipped to the canvas and the reference) whose colour differs
// from the reference's pixel at (x - rect.left, y - rect.top) by more than 48 in a component.
double DifferingShare(const Canvas& canvas, const RECT& rect, const RgbImage& reference);
// The share of pixels outside every rectangle (each grown by one pixel) that differ from rgb.
double ShareNotColour(const Canvas& canvas, const std::vector<RECT>& rects, unsigned rgb);

// A fixture file of the build's fixture folder (as Wine sees it).
std::string FixturePath(const std::string& name);
