/*
 * Renders the glyphs of a FreeType face to bitmaps and turns them into vector paths, with size and
 * orientation applied as a FreeType transform. The constructor derives two fixed-point matrices:
 * makeGlyph draws with the device one, getGlyphPath with the text one. For a bitmap, a code
 * becomes a glyph id, loadedOutline finds or loads the outline, and FreeType renders it at the
 * subpixel offset. Loaded outlines are kept as compact blocks and unpacked into one reusable glyph
 * before drawing. The face, the blocks and that glyph are shared state, so makeGlyph, getGlyphPath
 * and dropIdleOutlines hold the engine's lock while they work.
 */
#include "engine/content/fontengine/RasterFTFont.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include FT_OUTLINE_H
#include FT_GLYPH_H

#include "engine/content/fontengine/RasterFTFontFile.h"
#include "engine/content/fontengine/RasterFTFontManager.h"
#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "platform/os/Lock.h"

namespace {
// Pixel bounds are kept well inside int range whatever the matrices say.
const double boundLimit = 1 << 24;

double clampTo(double v, double limit) {
  // NaN fails both comparisons below and would reach the integer casts of the callers, where its
  // conversion is undefined.
  if (std::isnan(v)) return 0;
  return v < -limit ? -limit : v > limit ? limit : v;
}

// A 16.16 value from a matrix entry scaled by 64 (the face is at 1024 pixels per em).
FT_Fixed toFixed(double v) { return (FT_Fixed)clampTo(v * 64, 2147483647.0); }

// FT_Fixed is a long, 64 bits wide on some platforms, while the key holds 32. Values from toFixed
// are already within this range.
int32_t key32(FT_Fixed v) {
  return (int32_t)(v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : v);
}

struct Decomposer {
  RasterVectorPath* path;
  double scale;
  // Set once the current contour has a segment, so a contour of a lone move is not closed.
  bool needClose;
};

double px(const FT_Vector* v, const Decomposer* d) { return (double)v->x * d->scale; }
double py(const FT_Vector* v, const Decomposer* d) { return (double)v->y * d->scale; }

int moveTo(const FT_Vector* to, void* user) {
  Decomposer* d = (Decomposer*)user;
  // FreeType reports no end of contour: the next move closes the previous one, and getGlyphPath
  // closes the last. Returning 0 from these callbacks lets the decomposition go on.
  if (d->needClose) {
    d->path->close(false);
    d->needClose = false;
  }
  d->path->moveTo(px(to, d), py(to, d));
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  Decomposer* d = (Decomposer*)user;
  d->path->lineTo(px(to, d), py(to, d));
  d->needClose = true;
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  Decomposer* d = (Decomposer*)user;
  RasterVectorPath* path = d->path;
  if (!path->hasCurrentPoint()) return 0;
  // Raises the quadratic curve to a cubic: each control point lies two thirds of the way from an
  // end point to the quadratic one. With x0 = 0, qx = 3 and x3 = 6 the controls are at 2 and 4.
  double x0 = path->points[path->length - 1].x;
  double y0 = path->points[path->length - 1].y;
  double qx = px(control, d), qy = py(control, d);
  double x3 = px(to, d), y3 = py(to, d);
  path->curveTo((x0 + 2 * qx) / 3, (y0 + 2 * qy) / 3, (2 * qx + x3) / 3, (2 * qy + y3) / 3, x3, y3);
  d->needClose = true;
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  Decomposer* d = (Decomposer*)user;
  d->path->curveTo(px(c1, d), py(c1, d), px(c2, d), py(c2, d), px(to, d), py(to, d));
  d->needClose = true;
  return 0;
}
}  // namespace

RasterFTFont::RasterFTFont(RasterFTFontFile* file, const double* m, const double* t)
    : RasterFont(file, m, t, file->engine->antialias != 0),
      size(1),
      ftMatrix{},
      ftTextMatrix{},
      textScale(0) {
  double s = std::round(std::hypot(m[2], m[3]));
  // At least 1, since textScale and the text matrix are divided by it; a matrix that is degenerate
  // or not finite gives 1 too.
  size = std::isfinite(s) && s >= 1 ? (int)clampTo(s, boundLimit) : 1;
  textScale = std::hypot(t[2], t[3]) / size;
  if (!std::isfinite(textScale)) textScale = 0;

  FT_Face face = file->face;
  // A box reaching past 20000 is taken to be in units 65536 times finer, and is divided back.
  double div = face->bbox.xMax > 20000 ? 65536 : 1;
  double units = face->units_per_EM ? face->units_per_EM : 1000;
  double bx[2] = {(double)face->bbox.xMin, (double)face->bbox.xMax};
  double by[2] = {(double)face->bbox.yMin, (double)face->bbox.yMax};
  bool first = true;
  // All four corners are transformed, because under a rotation or skew any of them can become an
  // extreme.
  for (double cx : bx) {
    for (double cy : by) {
      int x = (int)clampTo((m[0] * cx + m[2] * cy) / (div * units), boundLimit);
      int y = (int)clampTo((m[1] * cx + m[3] * cy) / (div * units), boundLimit);
      if (first || x < xMin) xMin = x;
      if (first || x > xMax) xMax = x;
      if (first || y < yMin) yMin = y;
      if (first || y > yMax) yMax = y;
      first = false;
    }
  }
  // A face without a box gets an em square (and a bit) instead.
  if (xMin == xMax) {
    xMin = 0;
    xMax = size;
  }
  if (yMin == yMax) {
    yMin = 0;
    yMax = (int)(1.2 * size);
  }
  // FT_Matrix is named by row and m is stored by column, so m[2] goes to xy and m[1] to yx. An
  // entry of 12 becomes 768, which in 16.16 is 12/1024: it takes the 1024-pixel em to 12 pixels.
  ftMatrix.xx = toFixed(m[0]);
  ftMatrix.xy = toFixed(m[2]);
  ftMatrix.yx = toFixed(m[1]);
  ftMatrix.yy = toFixed(m[3]);
  // Dividing by textScale brings the text matrix to about the device size before it loses
  // precision as fixed point; getGlyphPath multiplies the scale back in. For t[3] = 24 and size
  // 12, textScale is 2 and the entry is that of 12.
  double inv = textScale > 0 ? 1 / textScale : 0;
  ftTextMatrix.xx = toFixed(t[0] * inv);
  ftTextMatrix.xy = toFixed(t[2] * inv);
  ftTextMatrix.yx = toFixed(t[1] * inv);
  ftTextMatrix.yy = toFixed(t[3] * inv);
}

// Adds the size and both matrices to the base key, in their fixed-point form: entries of 12 and
// 12.01 both give 768 and so the same key fields.
void RasterFTFont::makeGlyphKey(int code, int x8, int y8, GlyphKey* key) {
  RasterFont::makeGlyphKey(code, x8, y8, key);
  key->size = size;
  key->matrix[0] = key32(ftMatrix.xx);
  key->matrix[1] = key32(ftMatrix.yx);
  key->matrix[2] = key32(ftMatrix.xy);
  key->matrix[3] = key32(ftMatrix.yy);
  key->textMatrix[0] = key32(ftTextMatrix.xx);
  key->textMatrix[1] = key32(ftTextMatrix.yx);
  key->textMatrix[2] = key32(ftTextMatrix.xy);
  key->textMatrix[3] = key32(ftTextMatrix.yy);
}

RasterFTFont::~RasterFTFont() {
  for (auto& entry : outlines) free(entry.second);
  if (expanded) FT_Done_Glyph(expanded);
}

// Frees only on the second of two calls with no glyph loaded between them: the first call after a
// use just clears the mark. The reusable glyph goes too, and its recorded room must drop to zero
// with it, or expandOutline would trust arrays that are gone.
void RasterFTFont::dropIdleOutlines() {
  OsLockGuard guard(&((RasterFTFontFile*)fontFile)->engine->lock);
  if (outlinesUsed) {
    outlinesUsed = false;
    return;
  }
  for (auto& entry : outlines) free(entry.second);
  outlines.clear();
  outlineBytes = 0;
  if (expanded) FT_Done_Glyph(expanded);
  expanded = nullptr;
  expandedPoints = expandedContours = 0;
}

namespace {

// The rendered bitmap of a glyph (rows top down) into bitmap, with its origin at (left, top)
// as FreeType gives it; false when it is empty or of the wrong depth.
bool copyGlyphBitmap(const FT_Bitmap& b, int left, int top, int antialias, GlyphBitmap* bitmap) {
  if (b.width == 0 || b.rows == 0) return false;
  bool gray = b.pixel_mode == FT_PIXEL_MODE_GRAY;
  if (gray != (antialias != 0)) return false;
  bitmap->x = -left;
  bitmap->y = top;
  bitmap->w = (int)b.width;
  bitmap->h = (int)b.rows;
  bitmap->antialias = antialias;
  int rowBytes = bitmap->rowBytes();
  bitmap->data = (unsigned char*)memAllocArray(bitmap->h, rowBytes);
  int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
  for (int r = 0; r < bitmap->h; ++r) {
    // With a negative pitch the buffer starts with the bottom row, so rows are read from the last
    // one back. Only rowBytes of each row are copied, which leaves out FreeType's padding.
    int source = b.pitch < 0 ? bitmap->h - 1 - r : r;
    memcpy(bitmap->data + (size_t)r * rowBytes, b.buffer + (size_t)source * pitch, (size_t)rowBytes);
  }
  bitmap->freeData = 1;
  return true;
}

// Refuses glyphs that a hostile matrix would blow up beyond any page.
bool outlineFitsAPage(const FT_Outline* outline) {
  // The control box is in 1/64 pixels and encloses the whole outline. Two pixels a side allow for
  // rounding and the offset: 8190 by 8190 just passes, as 8192 * 8192 is 1 << 26. Doubles keep the
  // product from overflowing.
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  double w = ((double)box.xMax - box.xMin) / 64 + 2;
  double h = ((double)box.yMax - box.yMin) / 64 + 2;
  return w * h <= (double)RasterFTFont::maxGlyphPixels;
}

}  // namespace

// The header, then the points (x, y as 32-bit pairs), the contour ends and the tags.
struct RasterFTFont::KeptOutline {
  int nPoints;
  int nContours;
  int flags;  // FreeType's outline flags but the owner's
  int32_t* points() { return (int32_t*)(this + 1); }
  const int32_t* points() const { return (const int32_t*)(this + 1); }
  using Contour = std::remove_pointer_t<decltype(FT_Outline::contours)>;
  Contour* contours() { return (Contour*)(points() + 2 * (size_t)nPoints); }
  const Contour* contours() const { return (const Contour*)(points() + 2 * (size_t)nPoints); }
  char* tags() { return (char*)(contours() + nContours); }
  const char* tags() const { return (const char*)(contours() + nContours); }
};
static_assert(sizeof(RasterFTFont::KeptOutline) % sizeof(int32_t) == 0, "points follow the header aligned");

// Packs an outline into one block, or returns null when its arrays are missing, a coordinate
// exceeds 32 bits or memory runs out. *bytes is set only once the checks pass. With two-byte
// contour ends, 10 points and 2 contours take 12 + 90 + 4 = 106 bytes.
RasterFTFont::KeptOutline* RasterFTFont::keepOutline(const FT_Outline& o, size_t* bytes) {
  const int n = o.n_points, c = o.n_contours;
  if (n < 0 || c < 0 || (n && (!o.points || !o.tags)) || (c && !o.contours)) return nullptr;
  for (int i = 0; i < n; ++i) {
    if (o.points[i].x < INT32_MIN || o.points[i].x > INT32_MAX || o.points[i].y < INT32_MIN ||
        o.points[i].y > INT32_MAX)
      return nullptr;
  }
  *bytes =
      sizeof(KeptOutline) + (size_t)n * (2 * sizeof(int32_t) + 1) + (size_t)c * sizeof(KeptOutline::Contour);
  KeptOutline* k = (KeptOutline*)malloc(*bytes);
  if (!k) return nullptr;
  k->nPoints = n;
  k->nContours = c;
  // The block does not own FreeType's arrays; expandOutline sets the owner bit again for the
  // arrays it allocates.
  k->flags = o.flags & ~FT_OUTLINE_OWNER;
  int32_t* xy = k->points();
  for (int i = 0; i < n; ++i) {
    xy[2 * i] = (int32_t)o.points[i].x;
    xy[2 * i + 1] = (int32_t)o.points[i].y;
  }
  if (c) memcpy(k->contours(), o.contours, (size_t)c * sizeof(KeptOutline::Contour));
  if (n) memcpy(k->tags(), o.tags, (size_t)n);
  return k;
}

// Unpacks a kept outline into *glyph, creating it on first use. The two rooms are the capacity of
// its arrays, not the current counts: after a glyph of 40 points, one of 12 reuses the same
// arrays. On failure *glyph is null and the next call starts afresh.
bool RasterFTFont::expandOutline(FT_Library library, const KeptOutline* k, FT_Glyph* glyph, int* pointRoom,
                                 int* contourRoom) {
  if (!*glyph) {
    if (FT_New_Glyph(library, FT_GLYPH_FORMAT_OUTLINE, glyph) != 0) {
      *glyph = nullptr;
      return false;
    }
    *pointRoom = *contourRoom = 0;
  }
  FT_Outline& o = ((FT_OutlineGlyph)*glyph)->outline;
  if (k->nPoints > *pointRoom || k->nContours > *contourRoom) {
    FT_Outline_Done(library, &o);
    memset(&o, 0, sizeof o);
    *pointRoom = *contourRoom = 0;
    if (FT_Outline_New(library, (FT_UInt)k->nPoints, k->nContours, &o) != 0) {
      FT_Done_Glyph(*glyph);
      *glyph = nullptr;
      return false;
    }
    *pointRoom = k->nPoints;
    *contourRoom = k->nContours;
  }
  // Set each time, since the arrays may have more room than this outline fills, and FreeType goes
  // by these counts.
  o.n_points = (decltype(o.n_points))k->nPoints;
  o.n_contours = (decltype(o.n_contours))k->nContours;
  const int32_t* xy = k->points();
  for (int i = 0; i < k->nPoints; ++i) {
    o.points[i].x = xy[2 * i];
    o.points[i].y = xy[2 * i + 1];
  }
  if (k->nContours) memcpy(o.contours, k->contours(), (size_t)k->nContours * sizeof(KeptOutline::Contour));
  if (k->nPoints) memcpy(o.tags, k->tags(), (size_t)k->nPoints);
  // Without the owner bit FreeType would not free these arrays in FT_Outline_Done or
  // FT_Done_Glyph.
  o.flags = k->flags | FT_OUTLINE_OWNER;
  return true;
}

// A glyph returned with *owned false is the font's reusable one, overwritten by the next call, so
// it must be used under the same lock. Outlines are looked up by gid alone, which works because
// makeGlyph derives the flags from the file and not from the code.
FT_Glyph RasterFTFont::loadedOutline(int gid, FT_Int32 flags, bool* owned) {
  FT_Library library = ((RasterFTFontFile*)fontFile)->engine->library;
  *owned = false;
  outlinesUsed = true;
  auto found = outlines.find(gid);
  if (found != outlines.end())
    return expandOutline(library, found->second, &expanded, &expandedPoints, &expandedContours) ? expanded
                                                                                                : nullptr;
  FT_Face face = ((RasterFTFontFile*)fontFile)->face;
  // Set before every load, because all fonts of the file share the face and getGlyphPath leaves
  // another matrix in it.
  FT_Set_Transform(face, &ftMatrix, nullptr);
  if (FT_Load_Glyph(face, (FT_UInt)gid, flags) != 0) return nullptr;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  size_t bytes = 0;
  KeptOutline* kept = keepOutline(face->glyph->outline, &bytes);
  if (kept && bytes <= maxOutlineBytes) {
    // Over the budget, all kept outlines go at once instead of the oldest: with 120,000 bytes
    // held, one of 12,000 would pass 131,072, so it starts a new set. The reusable glyph holds
    // copies and is not affected.
    if (outlineBytes + bytes > maxOutlineBytes) {
      for (auto& entry : outlines) free(entry.second);
      outlines.clear();
      outlineBytes = 0;
    }
    outlines.emplace(gid, kept);
    outlineBytes += bytes;
    return expandOutline(library, kept, &expanded, &expandedPoints, &expandedContours) ? expanded : nullptr;
  }
  free(kept);
  // Too large to keep: a glyph of its own for the caller.
  FT_Glyph glyph;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return nullptr;
  *owned = true;
  return glyph;
}

// Fills bitmap and returns true, or returns false with nothing to free when the glyph is missing,
// empty, too large or fails to render. An x8 of 2 is 16 units of 1/64, a quarter pixel.
bool RasterFTFont::makeGlyph(int code, int x8, int y8, GlyphBitmap* bitmap) {
  RasterFTFontFile* file = (RasterFTFontFile*)fontFile;
  RasterFTFontManager* engine = file->engine;
  OsLockGuard guard(&engine->lock);
  FT_Face face = file->face;
  // Eighths of a pixel in 26.6 units; the device's y grows downwards, FreeType's upwards.
  FT_Vector offset = {(FT_Pos)(x8 * 8), (FT_Pos)(-y8 * 8)};
  int gid = file->mapCodeToGid(code);
  if (file->skipsGlyphZero() && gid == 0) return false;
  if (gid < 0) return false;
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (file->type1) {
    bool deepDescender = std::abs((long)face->descender) > std::abs((long)face->ascender);
    flags |= (deepDescender || file->fromMemory) ? FT_LOAD_NO_AUTOHINT : FT_LOAD_TARGET_LIGHT;
  } else {
    flags |= FT_LOAD_TARGET_LIGHT;
  }
  const FT_Render_Mode mode = antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  bool owned;
  FT_Glyph outline = loadedOutline(gid, flags, &owned);
  if (outline) {
    // FreeType moves a loaded outline by the transform's offset after hinting it, and so
    // does the conversion below, in the same whole 26.6 units: the same bitmap as a load at
    // that offset. The outline is moved back afterwards.
    bool ok = false;
    // FT_Glyph_To_Bitmap replaces the pointer it is given with a new bitmap glyph. Through this
    // copy, and with 0 as its last argument, the outline survives for later positions.
    FT_Glyph image = outline;
    if (outlineFitsAPage(&((FT_OutlineGlyph)outline)->outline) &&
        FT_Glyph_To_Bitmap(&image, mode, &offset, 0) == 0) {
      FT_BitmapGlyph rendered = (FT_BitmapGlyph)image;
      ok = copyGlyphBitmap(rendered->bitmap, rendered->left, rendered->top, antialias, bitmap);
      FT_Done_Glyph(image);
    }
    if (owned) FT_Done_Glyph(outline);
    return ok;
  }
  // A glyph that loads as something other than an outline is loaded at its offset.
  FT_Set_Transform(face, &ftMatrix, &offset);
  // Also reached when an outline could not be loaded or unpacked above, hence the repeated size
  // check.
  if (FT_Load_Glyph(face, (FT_UInt)gid, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && !outlineFitsAPage(&slot->outline)) return false;
  if (FT_Render_Glyph(slot, mode) != 0) return false;
  return copyGlyphBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, antialias, bitmap);
}

// Returns a new path that passes to the caller, or null when the code has no glyph or the glyph is
// no outline. A blank glyph with an empty outline gives an empty path, not null.
RasterVectorPath* RasterFTFont::getGlyphPath(int code) {
  RasterFTFontFile* file = (RasterFTFontFile*)fontFile;
  OsLockGuard guard(&file->engine->lock);
  FT_Face face = file->face;
  FT_Set_Transform(face, &ftTextMatrix, nullptr);
  int gid = file->mapCodeToGid(code);
  if (file->skipsGlyphZero() && gid == 0) return nullptr;
  if (gid < 0 || FT_Load_Glyph(face, (FT_UInt)gid, FT_LOAD_NO_BITMAP) != 0) return nullptr;
  FT_Glyph glyph;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return nullptr;
  if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  static const FT_Outline_Funcs funcs = {&moveTo, &lineTo, &conicTo, &cubicTo, 0, 0};
  // Undoes both scalings: 64 for FreeType's 26.6 units and textScale for the division in the
  // constructor.
  Decomposer d = {new RasterVectorPath(), textScale / 64, false};
  FT_Outline_Decompose(&((FT_OutlineGlyph)glyph)->outline, &funcs, &d);
  if (d.needClose) d.path->close(false);
  FT_Done_Glyph(glyph);
  return d.path;
}

// Only files that skip glyph 0 can answer false; for the others every code counts as present,
// without a lookup.
bool RasterFTFont::hasGlyph(int code) {
  RasterFTFontFile* file = (RasterFTFontFile*)fontFile;
  return !(file->skipsGlyphZero() && file->mapCodeToGid(code) == 0);
}
