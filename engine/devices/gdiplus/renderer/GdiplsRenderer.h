#pragma once
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

class GdiplsBitmap;
class GdiplsDrawState;
class GdiplsImageCache;
class GdiplsImageSource;
class GdiplsMaskSource;
class GdiplsSoftMaskLayer;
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
  GpGraphics* graphics;     // while a soft mask is active, the mask layer's
  PtrList* collectedRects;  // GdiplsRect* of content left out in the collecting modes

  // Draws onto graphics (not owned), or with null into a new bitmap of that size and kind.
  GdiplsRenderer(int width, int height, int bitmapKind, GpGraphics* graphics, bool lowQuality, int drawMode);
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
  // Drawing straight onto a printer's Graphics (not into a bitmap that is printed later).
  bool drawsOnPrinter() const { return !target && drawMode >= 3; }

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
  int fillGlyphInk(int dx, int dy, const GlyphBitmap& glyph, Gdiplus::ARGB color);
  int drawGlyphOutline(int code, RasterFont* font, int renderMode, double x, double y);
  int strokeGlyphOutline(int code, RasterFont* font, int alpha, double x, double y);
  bool fillMatchesStroke() const;

  // Images (matrices map the unit square to device pixels, first row at the top). Colour keys
  // are two colours of four bytes (red, green, blue, alpha), low and high.
  bool getImagePlacement(const double* m, GdiplsPoint* points, GdiplsRect* box);
  int drawGdiplusImage(GpImage* image, int width, int height, const double* m, const unsigned char* colorKey,
                       bool masked, double opacity);
  int drawTiledGdiplusImage(int columns, int rows, PtrList* tiles, int width, int height, const double* m,
                            const unsigned char* colorKey, bool masked, double opacity);
  // 0 when drawn (or invisible), 11 when the cache holds no entry for the key.
  int drawCachedImage(GdiplsImageCache* cache, const char* key, int width, int height, const double* m,
                      const unsigned char* colorKey, bool masked);
  int drawImage(GdiplsImageSource* source, int width, int height, const double* m,
                const unsigned char* colorKey, GdiplsImageCache* cache, const char* key);
  int drawMaskedImage(GdiplsImageSource* source, int width, int height, const double* m,
                      GdiplsImageCache* cache, const char* maskKey, const unsigned char* matte);
  int drawImageMask(const double* m, GdiplsMaskSource* source, int width, int height);
  int fillMaskInk(const GdiplsPoint* pts, GdiplsMaskSource* source, int w, int h, Gdiplus::ARGB fill);
  int drawCachedImageMask(GdiplsImageCache* cache, const char* key, int width, int height, const double* m);
  // Composites a 32-bit bitmap (a group or pattern tile) at x, y, enlarged by whole factors.
  int drawBitmap(GdiplsBitmap* bitmap, int x, int y, int w, int h, int sx, int sy, bool noClip);

  // Visibility of a device rectangle in the current clip.
  bool isVisible(int x, int y, int w, int h) const;

private:
  bool antialiasSetting;
  // The Graphics made on the target bitmap (null on a caller's surface): software mask
  // placement writes into the target only while drawing goes there directly (no soft-mask
  // layer in between).
  GpGraphics* ownGraphics;
  bool drawsStraightIntoTarget() const { return target && graphics && graphics == ownGraphics; }
  void init(GpGraphics* callerGraphics);
  void popLevel();
  void finishSoftMaskLayer();
  void recordUncoveredMaskArea(GdiplsSoftMaskLayer* layer);
  // A glyph outline placed at the floored origin, y flipped; null without one.
  RasterVectorPath* placedGlyphOutline(int code, RasterFont* font, double x, double y);
};

// Alpha scaling of an image through its attributes.
void setAlphaColorMatrix(GpImageAttributes* attributes, float alpha);
// Draws an image through three destination points in pieces small enough for GDI+ (printing).
GpStatus drawImageInTiles(GpGraphics* graphics, GpImage* image, const GdiplsPoint* points,
                          GpImageAttributes* attributes);
// Software placement of a 1- or 8-bit mask in the fill colour into a 32-bit target: 1 when
// drawn, 0 when GDI+ should draw it, 8 when a reduced mask could not be locked.
int placeMaskInBitmap(GpBitmap* target, GpGraphics* graphics, GpBitmap* mask, const double* m,
                      Gdiplus::ARGB fill, const GdiplsRect& box);
int placeTiledMaskInBitmap(GpBitmap* target, GpGraphics* graphics, int columns, int rows, PtrList* tiles,
                           int width, int height, const double* m, Gdiplus::ARGB fill, const GdiplsRect& box);

// Draws the glyph image of a code at (x, y): 0, or 6 when the font gives no image.
int drawFontGlyph(int code, RasterFont* font, double x, double y, GdiplsRenderer* renderer);
// Whether two subpaths of a path overlap partly (a subpath wholly inside another, such as the
// counter of a letter, is no overlap).
bool subpathsOverlap(GpPath* path, GpGraphics* graphics);
