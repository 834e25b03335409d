#pragma once
// The drawing engine of the raster device: a stack of draw states over one target bitmap.

#include "engine/core/base/RenderCancel.h"
#include "engine/rasterizer/RasterBlend.h"
#include "engine/rasterizer/RasterHalftoneScreen.h"
#include "engine/rasterizer/RasterImageTypes.h"
#include "engine/rasterizer/RasterTypes.h"

class RasterBitmap;
class RasterClipRegion;
class RasterPageBudget;
class RasterSpanScanner;
class RasterTriangleSpans;
class RasterVectorPath;
struct RasterCurveBuffers;
struct RasterFlatnessTest;
struct RasterPathPoint;
struct RasterGlyphImage;
struct RasterTriangleBatch;
struct RasterGouraudPlane;
class RasterGlyphSource;

class Rasterizer;
struct RasterCompositePipe;

// One run of pixels x0..x1 (inclusive, inside the target and the clip rectangle) of row y.
// shape: one coverage byte per pixel from x0, or null for full coverage; colors: one source
// colour per pixel from x0 (1 byte for grey modes, red, green, blue otherwise), or null for
// the pipe's colour.
typedef void (*RasterPipeRunFn)(Rasterizer* r, const RasterCompositePipe* pipe, int x0, int x1, int y,
                                const unsigned char* shape, const unsigned char* colors);

// Where a bitmap's pixel (0, 0) goes on the target.
struct RasterPlace {
  int x, y;
};

// Result-colour formula of the general run functions.
enum RasterCompositeKind {
  opaqueBlend1 = 0,
  opaqueBlend3 = 1,
  normal1 = 2,
  normal3 = 3,
  blend1 = 4,
  blend3 = 5
};

// The compositing set-up of one painting operation: made by Rasterizer::preparePipe, then
// handed rows through runFunction while the draw state stays unchanged.
struct RasterCompositePipe {
  unsigned char alphaIn;
  RasterPixelColor color;
  int opaque;        // full alpha, no soft mask, no shape, no group effects
  int coverageOnly;  // the same but with a shape row
  int compositeKind;
  int groupCorrection;  // shape rows hold a non-isolated group's alpha
  RasterPipeRunFn runFunction;
};

// Flags of Rasterizer::pendingRows.
const unsigned char rasterRowInUse = 0;
const unsigned char rasterRowUntouched = 1;
const unsigned char rasterRowUntouchedPaper = 2;
const unsigned char rasterRowUntouchedPicture = 3;  // a flattened picture: its alpha is opaque
// In use, but its colour bytes wait: every pixel above alpha 0 lies in one of the row's
// deferred ink spans and is of that span's colour (Rasterizer::deferredInk), every
// transparent one holds the clear colour.
const unsigned char rasterRowDeferredInk = 4;
// In use and opaque all along (an image stored over the whole row): its colours are final
// and its alpha is 255 in effect, the plane's bytes of it having gone back to the system
// until something draws there again.
const unsigned char rasterRowOpaque = 5;
// Only inside compositeOverPaper: bare paper whose colours are written at its end.
const unsigned char rasterRowPaperLater = 6;

// Columns x0..x1 of a row whose pixels above alpha 0 are of colour ink (the target's byte
// order). Spans of one row that differ in colour never share a column.
struct RasterInkSpan {
  int x0, x1;
  unsigned char ink[4];
};
const int rasterMaxInkSpans = 8;  // per row

// Columns x0..x1 of a row (empty when x0 > x1).
struct RasterRowSpan {
  int x0, x1;
};

// One level of the rasterizer's state. The device assigns most fields directly; the
// rasterizer's setters handle the ones that own memory or need a flush first.
class RasterDrawState {
public:
  double matrix[6];
  RasterPixelColor strokeColor;
  RasterPixelColor fillColor;
  RasterHalftoneScreen* screen;
  int screenShared;                   // the screen belongs to a level below
  RasterBlendFunction blendFunction;  // null: normal
  double strokeAlpha;
  double fillAlpha;
  double lineWidth;  // user units
  int lineCap;       // 0 butt, 1 round, 2 projecting
  int lineJoin;      // 0 miter, 1 round, 2 bevel
  double miterLimit;
  double flatness;    // device pixels
  double* dashArray;  // user units; null: solid
  int dashCount;
  double dashPhase;
  int strokeAdjust;
  RasterClipRegion* clip;
  int clipShared;          // the clip belongs to a level below
  RasterBitmap* softMask;  // one alpha byte per target pixel
  int softMaskOwned;
  long long softMaskBytes;           // charged to softMaskBudget while owned
  RasterPageBudget* softMaskBudget;  // or null
  RasterPixelColor matteColor;
  int hasMatte;
  int nonIsolatedGroup;
  int knockoutGroup;
  unsigned char transferRed[256];
  unsigned char transferGreen[256];
  unsigned char transferBlue[256];
  unsigned char transferGray[256];
  RasterDrawState* next;  // the saved level below

  // A first level: identity matrix, black colours, full alphas, a clip of the whole
  // target, identity transfers, and a screen from the parameters (null: the defaults).
  RasterDrawState(int width, int height, int vectorAntialias, const RasterHalftoneParams* params);
  // The same with a copy of an existing screen.
  RasterDrawState(int width, int height, int vectorAntialias, const RasterHalftoneScreen* screen);
  // A saved copy: shares the screen and clip, borrows the soft mask, owns a copy of the
  // dash array, and has no next level.
  RasterDrawState(const RasterDrawState& other);
  ~RasterDrawState();
  RasterDrawState& operator=(const RasterDrawState&) = delete;

  // Replaces a clip shared with a level below by this level's own copy, so that clipping
  // here never changes a saved level.
  void ownClip();

private:
  void initDefaults(int width, int height, int vectorAntialias);
};

class Rasterizer {
public:
  RasterBitmap* bitmap;  // not owned
  int nComps;
  RasterDrawState* state;       // top of the stack, owning every level below
  unsigned char* lineBuffer;    // one byte per pixel of a target row
  RasterBitmap* groupBackdrop;  // enclosing non-isolated group, or null
  int groupBackdropX, groupBackdropY;
  RasterBitmap* aaBuffer;  // 4 x width by 4 mono1 sub-samples, or null
  unsigned char aaAlphaTable[17];
  double minLineWidth;  // device pixels
  int vectorAntialias;
  int inShading;
  RasterGlyphImage* pendingGlyphs;  // anti-aliased glyph pixels not yet composited
  RenderCancel* cancel;             // asked by the long loops (pollAbort), or null
  int workCount;
  RasterPageBudget* budget;          // the page's memory budget (clip scanners, fills, soft masks), or null
  RasterCurveBuffers* curveBuffers;  // made on the first curve that is dashed
  // Rows of a page target not cleared yet, or null: one flag per target row (the flags
  // belong to the caller). A flagged row is transparent in effect but its bytes are stale, so
  // the work of clearing it is left until something is drawn there, and a row nothing draws
  // on costs nothing until the page is flattened; rasterRowUntouchedPaper says its bytes still
  // hold the paper an earlier flattening left, which flattening then need not write again,
  // and rasterRowUntouchedPicture that they hold a flattened picture (an opaque alpha plane
  // and colours to cover with paper).
  // Whatever writes target pixels readies their row first (readyRow), and whatever reads the
  // target from outside readies every row (readyAllRows). Under the address sanitizer the
  // bytes of flagged rows are poisoned, so a writer that forgets is caught by the tests.
  unsigned char* pendingRows;
  // With pending rows and a paper colour: per row, the columns an earlier flattening left
  // other than paper (the ink of a rasterRowUntouchedPicture row), or null (whole rows).
  RasterRowSpan* pendingRowInk;
  // True while every transparent pixel (alpha 0) of the target holds clearColor (in the
  // target's byte order): after clear, and on a page whose pending rows are readied with its
  // paper. Each pipe that could store another colour under alpha 0 (a source alpha that
  // rounds to 0, group and knockout rules) and copyBitmapRegion turn it off. Flattening onto
  // the same paper then leaves transparent pixels' colours alone.
  bool clearColorUnderClear;
  RasterPixelColor clearColor;
  // The ink spans of each rasterRowDeferredInk row (rasterMaxInkSpans a row, then a count
  // per row), made with pending rows that have a paper. Text and other coverage in one
  // colour onto rows of the transparent page only set alpha there; the colours are written
  // when anything else reaches the row (readyRow), when a colour would reach into another
  // colour's span or a row runs out of spans, or when the page is flattened. With
  // pendingRowInk, a deferred row's pendingRowInk entry holds the columns whose colours are
  // not yet the paper (an earlier page's ink, or stale bytes): they get it when the ink is
  // written, so a row that stays deferred to the end is written once, when flattened.
  RasterInkSpan* deferredInk;
  unsigned char* deferredInkCount;
  // Per deferred row, the columns (empty when x0 > x1) whose pixels hold their real colours:
  // where colours met, that stretch is written out and the rest of the row stays deferred.
  // No span reaches into it.
  RasterRowSpan* deferredReal;
  RasterTriangleBatch* triangleBatch;  // the compositing set-up of flat triangles

  Rasterizer(RasterBitmap* bitmap, int vectorAntialias, const RasterHalftoneParams* halftoneSettings,
             RenderCancel* cancel);
  // For temporary targets (groups, masks, tiles, glyphs): the first level gets a copy of
  // the given screen.
  Rasterizer(RasterBitmap* bitmap, int vectorAntialias, const RasterHalftoneScreen* screen,
             RenderCancel* cancel);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  void saveState();
  // noSavedState, with nothing changed, when the current level is the only one.
  RasterErrorCode restoreState();

  void setFillColor(const RasterPixelColor color);
  void setFillAlpha(double alpha);
  // A count of 0 or less removes the dash.
  void setDash(double phase, const double* lengths, int count);
  // The level takes ownership of mask (which may be null); chargedBytes, charged to the
  // page's budget by the caller, are paid back when the level lets the mask go.
  void setSoftMask(RasterBitmap* mask, long long chargedBytes = 0);
  // Null clears the matte.
  void setMatteColor(const RasterPixelColor* color);

  // Fills the whole target with color and clears its alpha plane.
  int clear(const RasterPixelColor color);

  // Rows of the target left to clear (see pendingRows): flags holds target height entries of
  // rasterRowInUse, rasterRowUntouched or rasterRowUntouchedPaper (RasterizerComposite.cpp).
  // With paper, a row is readied as clear() with that colour would leave it (ink: see
  // pendingRowInk; kept up to date by compositeOverPaper); without, only its alpha is
  // cleared and its colours stay as they were.
  void setPendingRows(unsigned char* flags, const RasterPixelColor* paper = nullptr,
                      RasterRowSpan* ink = nullptr);
  // Clears row y's alpha plane when the row is still pending: before any pixel of it is read
  // or written.
  void readyRow(int y) {
    if (pendingRows && pendingRows[y]) readyPendingRow(y);
  }
  // The pending rows among y0..y1 (clamped to the target), or every pending row, cleared.
  void readyRows(int y0, int y1);
  void readyAllRows();
  // Rows y0..y1 were just written: those of a page target with pending rows whose alpha is
  // now opaque all along become rasterRowOpaque, and their stretch of the alpha plane goes
  // back to the system, so that a page covered by images does not hold its colours and its
  // alpha both in full. Rows before y0 that are opaque already extend the stretch.
  void releaseOpaqueRows(int y0, int y1);
  // Columns x0..x1 of row y are about to take coverage of one opaque colour (color: the
  // bytes a pixel gets, in the target's byte order) through a plain pipe that adds only
  // alpha where it finds the same colour: inkDeferred when the row keeps that colour
  // deferred there, so the caller sets only alpha; inkRowReady when the row is ready for
  // ordinary writing; inkWriteInPlace when the row stays deferred but its columns x0..x1 now
  // hold their real colours (deferredReal), so the caller writes them as usual without
  // readying the row.
  enum DeferResult { inkRowReady, inkDeferred, inkWriteInPlace };
  DeferResult deferInk(int y, int x0, int x1, const unsigned char* color);

  // Clipping of the current level (a clip shared with a saved level is copied first).
  int clipToRect(double x0, double y0, double x1, double y1);
  int clipToPath(const RasterVectorPath& path, int evenOdd);
  // Nothing more is drawn at this level (what a clip or soft mask beyond the budget leaves).
  void clipToNothing();
  // Scales a row of alpha bytes (indexed by x) by the clip's coverage; true when some
  // pixel stays covered. Needs vector anti-aliasing (the anti-aliasing buffer).
  bool clipAlphaRow(unsigned char* line, int y, int x0, int x1);

  // Sets up the compositing of one operation. color null: every run passes a colour row.
  // alphaIn: roundToInt(alpha * 255), of which the low byte counts.
  void preparePipe(RasterCompositePipe* pipe, const RasterPixelColor* color, int alphaIn, bool withShape,
                   bool groupCorrection);
  // Turns the anti-aliasing buffer's coverage of x0..x1 into alpha bytes in lineBuffer and
  // runs them through the pipe as row y, with a source colour per pixel from x0 when colors
  // is given.
  void emitCoverageRow(const RasterCompositePipe* pipe, int x0, int x1, int y,
                       const unsigned char* colors = nullptr);

  // The pieces of the current dash pattern that are on, as open subpaths of straight
  // segments in the path's space (a new path, possibly empty; the caller owns it). Curves
  // are taken as their chords: flatten them first with flattenForDash.
  RasterVectorPath* dashPath(const RasterVectorPath* path);
  // A copy of path with every curve replaced by chords within flatness device pixels (under
  // the state's matrix). The caller owns it.
  RasterVectorPath* flattenForDash(double flatness, const RasterVectorPath* path, const RasterDrawState* st);

  // Painting paths (RasterizerPaint.cpp). Both answer emptyPath for a path without points
  // (after the alpha test: a zero alpha answers rasterOk, drawing nothing).
  RasterErrorCode stroke(RasterVectorPath* path);
  RasterErrorCode fill(RasterVectorPath* path, bool eo);
  RasterErrorCode fillWithColor(RasterVectorPath* path, bool eo, const RasterPixelColor* color, double alpha);
  // One-pixel stroke walked over the device segments.
  void strokeHairline(RasterVectorPath* path);
  // Stroke by filling its outline at a user-space width.
  void strokeOutlined(RasterVectorPath* path, double width);
  void drawHairlineSpan(const RasterCompositePipe* pipe, int x0, int x1, int y, bool noClip);
  // With stroke adjustment, lines and rectangles that fills would make too thin get hints
  // or become a thin bar: the path itself, or a new path the caller releases.
  RasterVectorPath* adjustThinFill(RasterVectorPath* path);
  bool isPathOutsideClip(RasterVectorPath* path);
  // Whether a user-space box (under matrix, applied before the state's, when given) can
  // reach the clip and the target; forStroke grows it by the line style's reach.
  bool isBoxVisible(bool forStroke, const double* matrix, double x0, double y0, double x1, double y1);

  // Glyphs (RasterizerGlyph.cpp). fillChar paints character c of font with its origin at
  // the user-space point (x, y): a raster from the font's cache, batched when anti-aliased,
  // or the filled outline when the font keeps no rasters. noGlyph when the font has none.
  RasterErrorCode fillChar(double x, double y, int c, RasterGlyphSource* font);
  // Whether an anti-aliased glyph with its origin at device pixel (x, y) may join the batch:
  // it shares a row with it and its columns, widened by half its width, touch the batch's.
  static bool glyphJoinsBatch(const RasterGlyphImage* batch, const RasterGlyphImage* glyph, int x, int y);
  // Merges the glyph's coverage into the batch (by maximum), growing it as needed; a null
  // batch is made. Answers the batch.
  static RasterGlyphImage* addGlyphToBatch(RasterGlyphImage* batch, const RasterGlyphImage* glyph, int x,
                                           int y);

  // Flat triangles in the fill colour and alpha (RasterizerTriangles.cpp), the pieces of
  // smooth shadings. Vertices under matrix (null: already device pixels) are floored to
  // whole pixels; each row is one span, widened one pixel to the left. points holds
  // (x0, y0, x1, y1, x2, y2) per triangle. Both always answer rasterOk.
  RasterErrorCode fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2,
                               const double* matrix);
  RasterErrorCode fillTriangles(const double* points, int count, const double* matrix);
  // A triangle whose colour runs linearly between its corners (a smooth shading's mesh), in
  // device pixels xy (x0, y0, x1, y1, x2, y2): the pixels fillTriangle covers, each taking
  // the plane through the corners' values at its centre, held within the corners' range.
  // values: per corner nComps colour bytes as numbers 0..255; with a table, one position
  // 0..255 in it instead (table: 256 colours of nComps bytes). The fill alpha and the clip
  // count as for fillTriangle; always rasterOk.
  RasterErrorCode fillGouraudTriangle(const double* xy, const double* values, const unsigned char* table);
  // Brackets the triangles of one shading, during which nothing of the draw state may
  // change but the fill colour (setFillColor): the fills then share one compositing set-up
  // and the coverage of the clip's paths.
  void beginTriangleBatch();
  void endTriangleBatch();

  // Composites the pending glyph batch, if any, and empties it.
  void flushGlyphBatch();
  // Frees the batch without painting it (the rasterizer's end).
  void releaseGlyphBatch();
  // Whether a glyph of font with its origin at user-space (x, y) can reach the clip.
  bool isGlyphVisible(double x, double y, RasterGlyphSource* font);
  // Whether a pixel box given relative to the device position of the user-space origin can
  // reach the clip.
  bool isPixelBoxVisible(int x, int y, int w, int h);

  // Adds units of work to workCount; past 1000 asks the abort callback (and starts counting
  // again when it says go on). True when asked to stop.
  bool pollAbort(int units);
  // Polls once per rasterRowWorkPerPoll units of row work (pixels and crossings) counted
  // in *work: a fill of a few thousand pixels asks nothing, one of millions a few hundred
  // times.
  bool pollRowWork(long long* work, long long units);
  // The row work of pixel row y of a scanner over columns x0..x1.
  static long long rowWork(const RasterSpanScanner& scanner, int y, int x0, int x1);
  // A fill's or stroke's scanner polls the cancel object and, on a page with a budget, takes
  // at most the crossings the budget leaves; droppedScanner tells (and reports once per
  // page) when it stopped, and the path is not drawn.
  void limitScanner(RasterSpanScanner& scanner);
  bool droppedScanner(const RasterSpanScanner& scanner);

  // The area a stroke of width w would cover, as a new path in the path's space (never
  // null) to fill with the non-zero rule: a quadrilateral per segment with its caps, a
  // polygon or circle per join. Segments outside the clip are left out (RasterStrokeOutline.cpp).
  RasterVectorPath* buildStrokeOutline(const RasterVectorPath* path, double w);

  // Stencil masks and glyph rasters (RasterizerMask.cpp). fillImageMask paints the fill
  // colour where the mask's h rows of w bytes say so, the mask's unit square placed by mat;
  // glyph mode rounds the edges to the nearest pixel boundary. singularMatrix, with no row
  // read, for a (nearly) singular matrix; otherwise exactly h rows are asked for.
  RasterErrorCode fillImageMask(RasterMaskSource src, void* srcData, int w, int h, const double* mat,
                                bool glyphMode);
  // Paints a glyph raster whose origin lands on device pixel (x, y).
  RasterErrorCode paintGlyphBitmap(int x, int y, const RasterGlyphImage* glyph);
  // The mask box-filtered (or replicated) to scaledWidth x scaledHeight coverage bytes: a new
  // mono8 bitmap without padding that the caller deletes; null when the size is impossible.
  RasterBitmap* resampleMask(RasterMaskSource src, void* srcData, int w, int h, int scaledWidth,
                             int scaledHeight);
  // Reverses the row order of an unpadded top-down bitmap, alpha plane included.
  static void flipImageRows(RasterBitmap* img, int width, int height, int componentsPerPixel);

  // Colour images (RasterizerImage.cpp): h rows of w pixels of srcMode (mono8 for grey
  // targets, rgb8 or bgr8 as the target) with an alpha row each when srcAlpha, resampled to
  // the device and composited with the fill alpha. modeMismatch or singularMatrix before any
  // row is read; otherwise exactly h rows are asked for.
  RasterErrorCode drawImage(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode, bool srcAlpha,
                            int w, int h, const double* mat);
  // The image resampled to scaledWidth x scaledHeight: a new unpadded top-down bitmap of
  // srcMode, with an alpha plane when srcAlpha; bgr8 pixels are stored blue, green, red.
  // Null when the size is impossible.
  RasterBitmap* resampleImage(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode,
                              int componentsPerPixel, bool srcAlpha, int w, int h, int scaledWidth,
                              int scaledHeight);

  // Image geometry (RasterizerImageGeometry.cpp). Whether an image under mat can touch the
  // clip, tested before any of its data is read.
  bool isImageVisible(const double* mat);
  // rasterOk with out filled, or singularMatrix with out untouched.
  RasterErrorCode computeImagePlacement(const double* mat, ImagePlacement& out);
  // The part of a w x h source needed for the device rectangle x0..x1 x y0..y1 (relative to
  // the image's origin pixel) of an image resampled to W x H under the 2 x 2 matrix m, widened
  // by 3 and clamped: [uMin, uMax) x [vMin, vMax). False when nothing is needed.
  static bool sourceRectOfDeviceRect(const double* m, int x0, int x1, int y0, int y1, int W, int H, int w,
                                     int h, int& uMin, int& uMax, int& vMin, int& vMax);

  // Places a window of a reduced image on the device: pixel by pixel through the pipe, as
  // coverage of the fill colour, or stored directly (RasterizerImagePlace.cpp).
  void placeImageWindow(const RasterImageWindowJob& job);
  static ImagePlacementMode placementModeFor(const RasterImageWindowJob& job);

  // Whole-bitmap operations (RasterizerComposite.cpp). compositeBitmap paints src (the mode
  // of the target) with its pixel (0, 0) on (xDest, yDest) through the pipe; nonIsolated
  // corrects for a non-isolated group's backdrop.
  RasterErrorCode compositeBitmap(RasterBitmap* src, int xDest, int yDest, int w, int h, bool nonIsolated);
  // The same as compositeBitmap at each of count places one after another (the tiles of a
  // pattern): every pixel receives the places in their order, but a row's clip coverage is
  // worked out once for all places that cross the row.
  RasterErrorCode compositeRepeats(RasterBitmap* src, const RasterPlace* places, int count, int w, int h,
                                   bool nonIsolated);
  // Flattens a target with an alpha plane onto paper and makes it opaque. With pending rows,
  // their flags are left saying what the next page may assume of each row (a row holding
  // nothing but this paper: rasterRowUntouchedPaper; any other: rasterRowUntouchedPicture),
  // and the rasterizer no longer has pending rows. alphaAfter says what becomes of the alpha
  // plane: made opaque, or left unspecified for the caller, who sets it aside or lets it go
  // (rows nothing drew on then cost no memory at all); with givenBack the memory of the
  // plane's rows also goes back as the flattening passes them (RasterBitmap::discardAlphaRows).
  enum class FlattenAlpha { opaque, unspecified, givenBack };
  void compositeOverPaper(const RasterPixelColor paper, FlattenAlpha alphaAfter = FlattenAlpha::opaque);
  // Copies w x h pixels of src from (xSrc, ySrc) to the target's top-left corner and makes
  // them transparent.
  RasterErrorCode copyBitmapRegion(RasterBitmap* src, int xSrc, int ySrc, int w, int h);

private:
  void init(int vectorAntialias);
  void readyPendingRow(int y);
  // A pending row about to take deferred ink: its alpha cleared, its colours left as they are
  // and the columns that still owe the paper kept in pendingRowInk (see deferredInk).
  void openDeferredRow(int y);
  // Writes the real colours of deferred row y over x0..x1 and the spans that reach into it,
  // which leave the list: the row's real stretch grows to cover them all.
  void writeDeferredStretch(int y, int x0, int x1);
  // clearColor from a colour in red, green, blue order.
  void setClearColor(const RasterPixelColor color);
  // Writes a deferred row's ink colours into its pixels above alpha 0.
  void writeDeferredInk(int y);
  // The colours of deferred row y as a row of ink (every pixel of a span its colour, the
  // others left as they were in line).
  void deferredInkLine(int y, unsigned char* line) const;
  // The rows of one triangle whose snapped box (xMin..xMax, yMin..yMax) tested result
  // against the clip (not allOutside): in the fill colour, or with a plane in its colours.
  void fillTriangleRows(const RasterTriangleSpans& spans, int result, int xMin, int yMin, int xMax, int yMax,
                        const RasterGouraudPlane* plane = nullptr);
  // One triangle of points under matrix (null: device pixels), snapped, in the fill colour or
  // the plane's colours.
  void fillSnappedTriangle(const double* pts, const double* matrix, const RasterGouraudPlane* plane);
  void releaseTriangleBatch();
  void prepareTriangleBatch();
  // The bytes a solid batch writes: its colour through the transfer, in the bitmap's order.
  void setSolidBytes(RasterTriangleBatch& batch);
  // The batch's set-up with the current fill colour (outside a batch, made afresh).
  RasterTriangleBatch& trianglePipes();
  void writeSolidSpan(const RasterTriangleBatch& batch, int x0, int x1, int y);
  const unsigned char* clipCoverageRow(RasterTriangleBatch& batch, int y);
  // Paints scaled mask coverage with its top-left pixel on (x, y).
  void paintScaledMask(RasterBitmap* scaled, int x, int y, RasterClipTestResult clipResult);
  void fillImageMaskAffine(RasterMaskSource src, void* srcData, int w, int h, const double* mat,
                           bool glyphMode);
  void paintScaledImage(RasterBitmap* img, bool srcAlpha, int x, int y, RasterClipTestResult clipResult);
  void paintScaledImagePart(RasterBitmap* img, bool srcAlpha, int xSrc, int ySrc, int xDest, int yDest, int w,
                            int h);
  void drawImageAffine(RasterImageRowSource src, void* srcData, RasterPixelMode srcMode, bool srcAlpha, int w,
                       int h, const double* mat);
  // The dashed form of path for strokes: null when the dashing leaves nothing to draw; path
  // itself without a dash pattern; otherwise a new path the caller releases.
  RasterVectorPath* dashForStroke(RasterVectorPath* path);
  // Paints a finished scanner with one colour through the pipe, clipped.
  void paintScanner(RasterSpanScanner& scanner, const RasterPixelColor* color, int alphaIn);
  // Appends the chords of the cubic p0..p3 (user space) to out as lineTos.
  void flattenCurveForDash(RasterVectorPath* out, const RasterPathPoint& p0, const RasterPathPoint& p1,
                           const RasterPathPoint& p2, const RasterPathPoint& p3, const double* m,
                           const RasterFlatnessTest& flat);
};
