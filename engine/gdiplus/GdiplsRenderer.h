#pragma once
#include "engine/gdiplus/GdiplsGeometry.h"
#include "engine/gdiplus/GdiplusObjects.h"

class GdiplsBitmap;
class GdiplsDrawState;
class GdiplsImageCache;
class GdiplsImageSource;
class GdiplsMaskSource;
class PtrList;
class RasterFont;
class RasterVectorPath;
struct GlyphBitmap;

// The drawing engine of the GDI+ device: one per page pass (or pattern tile, Type 3 glyph,
// transparency group). It draws through GDI+ onto a caller's Graphics or into a bitmap it
// owns, keeps the state stack, and does in software what GDI+ lacks (soft masks, blend modes,
// some mask placement). Paths are device pixels.
class GdiplsRenderer {
public:
  GdiplsBitmap* target;  // owned; take it and null this field to keep it
  GdiplsDrawState* state;
  bool ownsGraphics;
  int width;
  int height;
  int bitmapKind;
  bool lowQuality;  // printing: no anti-aliasing, no dash offset, fewer image refinements
  int drawMode;     // 0 or less: page images; 2: print through a bitmap; 3, 4: print, collect
  Gdiplus::ColorPalette* maskPalette;
  Gdiplus::ColorPalette* alphaRampPalette;
  Gdiplus::ColorPalette* monoGlyphPalette;
  Gdiplus::ColorPalette* boldPalettes[10];
  GpGraphics* graphics;    // while a soft mask is active, the mask layer's
  PtrList* collectedRects;  // GdiplsRect* of content left out in the collecting modes

  // Draws onto graphics (not owned), or with null into a new bitmap of that size and kind.
  GdiplsRenderer(int width, int height, int bitmapKind, GpGraphics* graphics, bool lowQuality,
                 int drawMode);
  // Draws into bitmap (owned); low quality unless the draw mode is 0.
  GdiplsRenderer(GdiplsBitmap* bitmap, int drawMode);
  ~GdiplsRenderer();
  GdiplsRenderer(const GdiplsRenderer&) = delete;
  GdiplsRenderer& operator=(const GdiplsRenderer&) = delete;

  // State.
  void setStrokeColor(const unsigned char* rgb);
  void setFillColor(const unsigned char* rgb);
  void setDash(double phase, const double* lengths, int count);
  // A kind-1 mask (owned from now on by the current level) at device x, y, or null to end the
  // current level's mask.
  void setSoftMask(GdiplsBitmap* mask, int x, int y);
  // Pushes a copy of the current level and saves the GDI+ state into it.
  void saveState();
  // 0, or 4 when the current level is the bottom one.
  int restoreState();
  void clear(unsigned char r, unsigned char g, unsigned char b, unsigned char alpha);
  // Back to the bottom level with no soft mask, Normal blending, full opacity and no transfer,
  // and for an own bitmap the whole target as clip: a renderer kept for another page.
  void resetForPage();
  Gdiplus::ARGB makeArgb(const unsigned char* rgb, double opacity, int colorSpaceKind) const;
  bool antialias() const { return antialiasSetting; }

  // Paths: 2 for a path without points, else 0.
  int strokePath(RasterVectorPath* path);
  int fillPath(RasterVectorPath* path, bool evenOdd, const unsigned char* rgb);
  int clipToPath(RasterVectorPath* path, bool evenOdd);
  int clipToStrokeOutline(RasterVectorPath* path);
  // Applies the current level's dash, join and cap to a pen.
  void setUpPen(GpPen* pen);
  bool getThinRectLine(GpPath* path, Gdiplus::RectF* rect);

  // Glyphs.
  int drawGlyphBitmap(double x, double y, const GlyphBitmap& glyph);
  int drawGlyphOutline(int code, RasterFont* font, int renderMode, double x, double y);
  int strokeGlyphOutline(int code, RasterFont* font, int alpha, double x, double y);
  bool fillMatchesStroke() const;

  // Visibility of a device rectangle in the current clip.
  bool isVisible(int x, int y, int w, int h) const;

private:
  bool antialiasSetting;
  void init(GpGraphics* callerGraphics);
  void popLevel();
  void finishSoftMaskLayer();
  // A glyph outline placed at the floored origin, y flipped; null without one.
  RasterVectorPath* placedGlyphOutline(int code, RasterFont* font, double x, double y);
};

// Draws the glyph image of a code at (x, y): 0, or 6 when the font gives no image.
int drawFontGlyph(int code, RasterFont* font, double x, double y, GdiplsRenderer* renderer);
// Whether two subpaths of a path overlap partly (a subpath wholly inside another, such as the
// counter of a letter, is no overlap).
bool subpathsOverlap(GpPath* path, GpGraphics* graphics);
