// The classroom tests' marks drawn into rendered page images, on the rendering thread: what the
// page's widgets are and where they lie is read under the page's lock, the marks under the
// manager's, and the drawing holds neither. Each mark is drawn once at its size in pixels and
// copied into the images after that.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookTestManager.h"
#include "forms/TestRules.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// What one widget's mark needs, copied out of the locks.
struct MarkJob {
  // The annotation's xMin, yMin, xMax and yMax in page coordinates; it is turned into image pixels
  // only when the job is drawn.
  double rect[4];
  bool isQuestion;
  // Negative while the object is unmarked, 1 or more for right. For a line answer it is instead
  // the index in dests of the expected destination.
  int markState;
  std::wstring answerText;
  bool line = false;
  // Index in dests of the destination the user chose, -1 for none.
  int selectedLine = -1;
  std::vector<std::array<double, 4>> dests;
  int lineWidth = 0;
  unsigned lineColor = 0;
  bool spot = false;
  // A stroke or fill colour of -1 means that part is not drawn; the colours otherwise keep red in
  // the low byte.
  int strokeColor = -1, fillColor = -1, foundColor = 0, opacity = 255;
  double borderWidth = 0;
};

// A colour kept as red | green << 8 | blue << 16 with an alpha, as GDI+ takes it.
ARGB WithAlpha(int alpha, unsigned c) {
  // The clamp comes before the shift, so an opacity of 300 counts as 255 and does not lose its
  // high bits. Red kept as 0x0000FF with opacity 255 becomes 0xFFFF0000.
  return (ARGB)(std::clamp(alpha, 0, 255)) << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

const double kRingBox = 36, kCheckWidth = 183, kCheckHeight = 220;

// The ring's two figures: a start point and eight cubic segments each (design units of a 36 x 36
// box, y downwards).
const float kRingOuter[] = {23.74f, 1.2f,   28.29f, 1.2f,  31.49f, 2.73f,  33.35f, 5.81f,  35.2f,  8.88f,
                            35.27f, 12.95f, 33.55f, 18.0f, 31.83f, 23.05f, 29.0f,  27.12f, 25.06f, 30.19f,
                            21.12f, 33.27f, 16.87f, 34.8f, 12.32f, 34.8f,  7.75f,  34.8f,  4.54f,  33.26f,
                            2.68f,  30.18f, 0.81f,  27.1f, 0.73f,  23.04f, 2.45f,  18.0f,  4.17f,  12.95f,
                            7.0f,   8.88f,  10.96f, 5.81f, 14.91f, 2.73f,  19.18f, 1.2f,   23.74f, 1.2f};
// Drawn in the same path as the outer figure, where the alternate fill rule turns it into the
// ring's hole.
const float kRingInner[] = {13.53f, 31.12f, 16.78f, 31.12f, 19.83f, 29.97f, 22.69f, 27.67f, 25.55f, 25.36f,
                            27.69f, 22.14f, 29.09f, 18.0f,  30.5f,  13.86f, 30.56f, 10.64f, 29.27f, 8.34f,
                            27.99f, 6.03f,  25.74f, 4.88f,  22.53f, 4.88f,  19.27f, 4.88f,  16.2f,  6.03f,
                            13.32f, 8.34f,  10.45f, 10.64f, 8.31f,  13.86f, 6.9f,   18.0f,  5.5f,   22.12f,
                            5.45f,  25.34f, 6.75f,  27.65f, 8.05f,  29.97f, 10.3f,  31.12f, 13.53f, 31.12f};
const float kCross[] = {26.85f, 32.35f, 22.19f, 32.35f, 17.82f, 20.19f, 5.15f,  32.35f,
                        0.49f,  32.35f, 16.65f, 17.24f, 11.34f, 3.65f,  15.99f, 3.65f,
                        19.8f,  14.26f, 30.87f, 3.65f,  35.51f, 3.65f,  20.92f, 17.24f};

// FillMark passes the point counts 25 and 12 as plain numbers, so a shorter array would be read
// past its end. 50 floats are 25 points: 1 start and 8 times 3.
static_assert(sizeof kRingOuter / sizeof *kRingOuter == 50 && sizeof kRingInner / sizeof *kRingInner == 50 &&
                  sizeof kCross / sizeof *kCross == 24,
              "a start point and eight curves for each ring figure, twelve corners for the cross");

// A figure of a start point and cubic segments (three points each), mapped by the fit.
void AddBeziers(GpPath* path, const float* xy, int points, const testrules::FitMatrix& m) {
  // The count must be one more than a multiple of three, as GDI+ takes a start point and then two
  // control points and an end point for each curve.
  std::vector<PointF> p((size_t)points);
  for (int i = 0; i < points; ++i)
    p[(size_t)i] = PointF((REAL)(xy[2 * i] * m.s + m.dx), (REAL)(xy[2 * i + 1] * m.s + m.dy));
  // A figure of its own keeps GDI+ from joining this outline to the one already in the path.
  GdipStartPathFigure(path);
  GdipAddPathBeziers(path, p.data(), points);
  GdipClosePathFigure(path);
}

void AddPolygon(GpPath* path, const float* xy, int points, const testrules::FitMatrix& m) {
  std::vector<PointF> p((size_t)points);
  for (int i = 0; i < points; ++i)
    p[(size_t)i] = PointF((REAL)(xy[2 * i] * m.s + m.dx), (REAL)(xy[2 * i + 1] * m.s + m.dy));
  GdipStartPathFigure(path);
  GdipAddPathPolygon(path, p.data(), points);
  GdipClosePathFigure(path);
}

// The check mark: from (183, 7), three curves and two lines back to the start.
void AddCheck(GpPath* path, const testrules::FitMatrix& m) {
  // One scale serves both axes, so the mark keeps its proportions; dx and dy move it into the box.
  auto at = [&](float x, float y) { return PointF((REAL)(x * m.s + m.dx), (REAL)(y * m.s + m.dy)); };
  GdipStartPathFigure(path);
  // Each piece starts at the point where the last one ended (b, c, d, e, f, g). A gap between them
  // would be bridged by GDI+ with a straight line. The names with a digit are control points.
  const PointF a = at(183, 7), b1 = at(143.667f, 71.667f), b2 = at(113, 142.667f), b = at(91, 220);
  GdipAddPathBezier(path, a.X, a.Y, b1.X, b1.Y, b2.X, b2.Y, b.X, b.Y);
  const PointF c = at(54, 220);
  GdipAddPathLine(path, b.X, b.Y, c.X, c.Y);
  const PointF c1 = at(42, 187.333f), c2 = at(24, 153.667f), d = at(0, 119);
  GdipAddPathBezier(path, c.X, c.Y, c1.X, c1.Y, c2.X, c2.Y, d.X, d.Y);
  const PointF e = at(38, 100);
  GdipAddPathLine(path, d.X, d.Y, e.X, e.Y);
  const PointF e1 = at(52, 126.667f), e2 = at(63, 152.333f), f = at(71, 177);
  GdipAddPathBezier(path, e.X, e.Y, e1.X, e1.Y, e2.X, e2.Y, f.X, f.Y);
  const PointF f1 = at(88.333f, 113), f2 = at(110.667f, 54), g = at(138, 0);
  GdipAddPathBezier(path, f.X, f.Y, f1.X, f1.Y, f2.X, f2.Y, g.X, g.Y);
  GdipAddPathLine(path, g.X, g.Y, a.X, a.Y);
  GdipClosePathFigure(path);
}

// Chooses the figure by number: 2 is the check mark, 1 the ring, anything else the cross.
// CachedMark passes these numbers, not its own mark kinds, which are numbered differently.
void FillMark(GpGraphics* g, int which, const RectF& r, ARGB colour) {
  GpPath* path = nullptr;
  // Alternate filling is what leaves the ring hollow: a point inside both figures is crossed twice
  // and stays empty.
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  if (which == 2) {
    AddCheck(path, testrules::FitMark(kCheckWidth, kCheckHeight, 0.1, r.X, r.Y, r.Width, r.Height));
  } else {
    const testrules::FitMatrix m = testrules::FitMark(kRingBox, kRingBox, 0, r.X, r.Y, r.Width, r.Height);
    if (which == 1) {
      AddBeziers(path, kRingOuter, 25, m);
      AddBeziers(path, kRingInner, 25, m);
    } else {
      AddPolygon(path, kCross, 12, m);
    }
  }
  GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(colour, &brush) == Ok) {
    GdipFillPath(g, brush, path);
    GdipDeleteBrush(brush);
  }
  GdipDeletePath(path);
}

// The expected answer in red italics, shrunk to fit its box.
void DrawAnswerText(GpGraphics* g, const std::wstring& text, const RectF& r) {
  GpFontFamily* family = nullptr;
  if (GdipGetGenericFontFamilySansSerif(&family) != Ok || !family) return;
  // May stay null on failure; the text is then drawn with GDI+'s default layout.
  GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
  if (format) {
    GdipSetStringFormatAlign(format, StringAlignmentNear);
    GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
  }
  // In pixels, as the font unit is the pixel. A box 100 wide and 20 high starts at 16; if the text
  // then measures 200 by 20, the ratio is 0.5 and the font is made again at 8.
  REAL size = std::max(1.0f, r.Height * 0.8f);
  GpFont* font = nullptr;
  GdipCreateFont(family, size, FontStyleItalic, UnitPixel, &font);
  if (font) {
    // A layout rectangle of zero size sets no limit, so the text is measured without wrapping and
    // its full width can be compared with the box.
    RectF unbounded(0, 0, 0, 0), bound;
    if (GdipMeasureString(g, text.c_str(), (INT)text.size(), font, &unbounded, nullptr, &bound, nullptr,
                          nullptr) == Ok &&
        bound.Width > 0 && bound.Height > 0 && (bound.Width > r.Width || bound.Height > r.Height)) {
      // The smaller of the two ratios makes both width and height fit.
      const REAL ratio = std::min(r.Width / bound.Width, r.Height / bound.Height);
      GdipDeleteFont(font);
      // Cleared so that a failed second creation skips the drawing and does not use or delete the
      // old font again.
      font = nullptr;
      GdipCreateFont(family, std::max(0.5f, size * ratio), FontStyleItalic, UnitPixel, &font);
    }
  }
  GpSolidFill* brush = nullptr;
  if (font && GdipCreateSolidFill(0x80FF0000, &brush) == Ok) {
    GdipDrawString(g, text.c_str(), (INT)text.size(), font, &r, format, brush);
    GdipDeleteBrush(brush);
  }
  if (font) GdipDeleteFont(font);
  if (format) GdipDeleteStringFormat(format);
  GdipDeleteFontFamily(family);
}

}  // namespace

// Decodes a PNG resource of the running program into a bitmap that the caller then owns. Null when
// the resource is absent or a step fails, which SetMarkPictures accepts as no picture.
Gdiplus::GpBitmap* LoadMarkPicture(int id) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;
  // A stream over global memory needs a movable block from GlobalAlloc, which a resource is not,
  // so the bytes are copied.
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  memcpy(::GlobalLock(copy), bytes, size);
  ::GlobalUnlock(copy);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release. Only when no stream
  // was made must it be freed here.
  if (::CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
    ::GlobalFree(copy);
    return nullptr;
  }
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromStream(stream, &bitmap) != Ok) bitmap = nullptr;
  // Drops this function's own reference; when decoding failed it is the last one and the memory
  // goes with it.
  stream->Release();
  return bitmap;
}

void BookTestManager::SetMarkPictures(Gdiplus::GpBitmap* right, Gdiplus::GpBitmap* wrong) {
  // DrawTestMarks holds the same lock from choosing a picture until its pixels are laid down, so
  // no picture is disposed while a rendering thread draws it.
  std::lock_guard<std::mutex> hold(picturesLock);
  if (rightPicture) GdipDisposeImage(rightPicture);
  if (wrongPicture) GdipDisposeImage(wrongPicture);
  rightPicture = right;
  wrongPicture = wrong;
  // The cache key holds a mark's kind but not which picture it came from, so pixels of the old
  // pictures would go on being shown.
  FreeMarkCache();
}

// Kinds of cached marks: the vector cross, ring and check mark, the right and wrong pictures, an
// expected answer's text.
enum { kMarkCross, kMarkRing, kMarkCheck, kMarkRightPicture, kMarkWrongPicture, kMarkText };

// The caller must hold picturesLock. A mark is drawn on the first request and found in the map
// later. The pointer stays valid until the cache is cleared: adding entries to a std::map does not
// move the others, so a caller may collect several pointers. Null means nothing to draw.
const BookTestManager::MarkPixels* BookTestManager::CachedMark(int kind, int width, int height,
                                                               const std::wstring& text) {
  // The limit bounds one entry's memory: 4096 by 4096 pixels of 4 bytes are 64 MB. Larger marks
  // are left out.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  // A check mark of 40 by 48 pixels has the key "2|40x48|". The text comes last, so a bar inside
  // it cannot be taken for a separator.
  const std::wstring key =
      std::to_wstring(kind) + L"|" + std::to_wstring(width) + L"x" + std::to_wstring(height) + L"|" + text;
  auto found = markCache.find(key);
  if (found != markCache.end()) return &found->second;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok || !bitmap)
    return nullptr;
  GpGraphics* g = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &g) != Ok || !g) {
    // Nothing has been put into the cache yet, so a later call tries again.
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  // Fully transparent, so that only the mark itself changes the page when it is blended.
  GdipGraphicsClear(g, 0);
  GdipSetPageUnit(g, UnitPixel);
  // Puts the coordinates on pixel edges, so the box from 0 to width covers exactly the bitmap's
  // pixels.
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  GdipSetSmoothingMode(g, SmoothingModeHighQuality);
  const RectF box(0, 0, (REAL)width, (REAL)height);
  switch (kind) {
    case kMarkRightPicture:
    case kMarkWrongPicture:
      GdipSetInterpolationMode(g, InterpolationModeHighQuality);
      // Stretched to the widget's full width and height. The caller asks for this kind only after
      // seeing that the picture is there, under the same lock.
      GdipDrawImageRect(g, kind == kMarkRightPicture ? rightPicture : wrongPicture, 0, 0, (REAL)width,
                        (REAL)height);
      break;
    case kMarkText:
      DrawAnswerText(g, text, box);
      break;
    case kMarkCheck:
      FillMark(g, 2, box, 0x80FF0000);
      break;
    default:
      // A right question's ring (200, 255, 0, 0), a wrong one's cross.
      FillMark(g, kind == kMarkRing ? 1 : 0, box, 0xC8FF0000);
      break;
  }
  // Ends the drawing before the bitmap's pixels are read below.
  GdipDeleteGraphics(g);
  MarkPixels& pixels = markCache[key];
  pixels.width = width;
  pixels.height = height;
  pixels.argb.assign((size_t)width * (size_t)height, 0);
  Rect all(0, 0, width, height);
  BitmapData data = {};
  if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppPARGB, &data) == Ok) {
    // Row by row, because the bitmap's stride need not equal width times 4, while the cached rows
    // lie without gaps.
    for (int y = 0; y < height; ++y)
      memcpy(&pixels.argb[(size_t)y * (size_t)width],
             static_cast<const uint8_t*>(data.Scan0) + (ptrdiff_t)y * data.Stride, (size_t)width * 4);
    GdipBitmapUnlockBits(bitmap, &data);
  }
  GdipDisposeImage(bitmap);
  return &pixels;
}

namespace {

// A premultiplied mark laid at (x, y) over the pixels of the image locked at (left, top).
void BlendMark(const BitmapData& data, int bytes, bool alpha, int left, int top,
               const BookTestManager::MarkPixels& mark, int x, int y) {
  // Clips the mark to the locked area. A mark 10 wide at x = -3 with left = 0 gives columns 0 to
  // 6, read from the mark's column 3 on.
  const int x0 = std::max(x, left), y0 = std::max(y, top);
  const int x1 = std::min<int>(x + mark.width, left + (int)data.Width);
  const int y1 = std::min<int>(y + mark.height, top + (int)data.Height);
  for (int row = y0; row < y1; ++row) {
    uint8_t* d = static_cast<uint8_t*>(data.Scan0) + (ptrdiff_t)(row - top) * data.Stride +
                 (ptrdiff_t)(x0 - left) * bytes;
    const uint32_t* s = &mark.argb[(size_t)(row - y) * (size_t)mark.width + (size_t)(x0 - x)];
    for (int col = x0; col < x1; ++col, d += bytes, ++s) {
      const uint32_t a = *s >> 24;
      if (!a) continue;
      const uint32_t keep = 255 - a;
      // The mark's colour already contains its alpha, so only the page's share is scaled, with 127
      // added for rounding. Half-transparent red 0x80800000 on white: keep is 127, blue and green
      // become 127, red 128 + 127 = 255. Byte 0 is blue, as in the image.
      for (int c = 0; c < 3; ++c) d[c] = (uint8_t)(((*s >> (8 * c)) & 0xFF) + (d[c] * keep + 127) / 255);
      if (alpha) d[3] = (uint8_t)(a + (d[3] * keep + 127) / 255);
    }
  }
}

}  // namespace

// Copies what it needs in two separately locked steps, then draws in three passes: line answers
// and spot markers straight into the image through GDI+, then the other marks from the cache,
// blended on top. The region's left top corner is pixel (0, 0) of the image, so region offsets are
// subtracted throughout.
void BookTestManager::DrawTestMarks(Gdiplus::GpBitmap* image, int page, int regionLeft, int regionTop,
                                    int regionRight, int regionBottom, double dpi) {
  if (!image || !editor || !model || !book || dpi <= 0) return;
  {
    // Spares documents without tests the page lock. The hold ends with this block, so it is not
    // kept while the page is locked.
    auto hold = Hold();
    if (checker.Empty()) return;
  }
  double crop[4] = {0, 0, 0, 0};
  int rotation = 0;
  if (!book->GetPageBox(page, crop, &rotation)) return;
  rotation += book->GetViewRotation();
  // Pixels per point: 144 dpi gives 2.
  const double scale = dpi / 72.0, margin = 2 * scale;

  // The page's shown widgets in list order, then the marks of those that are test widgets.
  struct Seen {
    int num;
    double rect[4];
  };
  std::vector<Seen> seen;
  // A negative answer means there is no lock to give back; zero is a locked page without
  // annotations and still needs the unlock below.
  const int count = editor->LockPage(page);
  for (int i = 0; i < count; ++i) {
    PdfAnnot* annot = editor->GetAnnot(i);
    // Flags 2 and 32 are the PDF's Hidden and NoView. Without a positive object number the widget
    // could not be looked up in the checker.
    if (!annot || !annot->isSubtype("Widget") || (annot->flags & (2 | 32 | 16384)) || annot->ref.num <= 0)
      continue;
    // Number and rectangle are copied because the annotation is not to be used after the page is
    // unlocked.
    seen.push_back(Seen{annot->ref.num, {annot->xMin, annot->yMin, annot->xMax, annot->yMax}});
  }
  if (count >= 0) editor->UnlockPage();
  std::vector<MarkJob> jobs;
  {
    auto hold = Hold();
    for (const Seen& s : seen) {
      const TestObject* o = checker.Find(s.num);
      // Widgets that are no test objects end here.
      if (!o) continue;
      if (o->kind == TestObjectKind::SpotDifference) {
        // A question shows its frame and fill always, an answer only once checked or found.
        if (!o->isQuestion && o->markState < 0) continue;
        MarkJob job{
            {s.rect[0], s.rect[1], s.rect[2], s.rect[3]}, o->isQuestion, o->markState, std::wstring()};
        job.spot = true;
        job.strokeColor = o->strokeColor;
        job.fillColor = o->fillColor;
        job.foundColor = o->foundColor;
        job.opacity = o->opacity;
        job.borderWidth = o->borderWidth;
        jobs.push_back(std::move(job));
        continue;
      }
      const bool line = o->kind == TestObjectKind::Line && !o->isQuestion;
      // Unmarked objects show nothing, except a line answer with a chosen destination, whose line
      // must be seen before the check.
      if (o->markState < 0 && !(line && o->selectedLine >= 0)) continue;
      // The text is copied, as the main thread may change the object once the hold ends.
      MarkJob job{{s.rect[0], s.rect[1], s.rect[2], s.rect[3]}, o->isQuestion, o->markState, o->answerText};
      if (line) {
        job.line = true;
        job.selectedLine = o->selectedLine;
        job.dests = o->dests;
        job.lineWidth = o->lineWidth;
        job.lineColor = o->lineColor;
      }
      jobs.push_back(std::move(job));
    }
  }
  if (jobs.empty()) return;

  struct Placed {
    // Points into markCache, so it is good only while picturesLock is held and the cache is not
    // cleared.
    const MarkPixels* mark;
    int x, y;
  };
  std::vector<Placed> placed;
  // The cache's marks are held until they are laid into the image; one drawing at a time. A
  // cache of many sizes or texts starts again.
  std::lock_guard<std::mutex> pictures(picturesLock);
  // Only here, before pointers are collected; clearing during the passes below would leave them
  // dangling. One call may therefore take the cache past 256.
  if (markCache.size() >= 256) FreeMarkCache();
  // Line answers: the user's line to the chosen destination, the expected one to the right one,
  // drawn straight into the image.
  GpGraphics* lines = nullptr;
  for (const MarkJob& job : jobs) {
    if (!job.line) continue;
    const double sx = (job.rect[0] + job.rect[2]) / 2, sy = (job.rect[1] + job.rect[3]) / 2;
    for (int which = 0; which < 2; ++which) {
      // With three destinations, selectedLine 0 and markState 2, two lines are drawn; with
      // markState -1 only the user's own.
      const int to = which == 0 ? job.selectedLine : job.markState;
      if (to < 0 || to >= (int)job.dests.size()) continue;
      const auto& d = job.dests[(size_t)to];
      const double ex = (d[0] + d[2]) / 2, ey = (d[1] + d[3]) / 2;
      // One infinite or NaN value makes the sum non-finite, so a single test covers all four.
      if (!std::isfinite(sx + sy + ex + ey)) continue;
      // The line as the rectangle from its start to its end, against the widened crop box.
      if (ex < crop[0] - margin || sx > crop[2] + margin || ey < crop[1] - margin || sy > crop[3] + margin)
        continue;
      double m[4] = {sx, sy, ex, ey};
      testrules::PageRectToImageRect(crop, rotation, scale, m);
      // Minimum and maximum are taken because the conversion can swap the corners; 2 pixels of
      // slack are added.
      const int l = (int)std::min(m[0], m[2]) - 2, t = (int)std::min(m[1], m[3]) - 2;
      const int rr = (int)std::max(m[0], m[2]) + 2, b = (int)std::max(m[1], m[3]) + 2;
      if (rr < regionLeft || l > regionRight || b < regionTop || t > regionBottom) continue;
      // Created at the first line or spot that is really visible and shared by both passes, so
      // most of the setup is skipped on pages without them.
      if (!lines) {
        if (GdipGetImageGraphicsContext(image, &lines) != Ok) lines = nullptr;
        if (!lines) break;
        GdipSetPageUnit(lines, UnitPixel);
        GdipSetSmoothingMode(lines, SmoothingModeHighQuality);
        GdipSetPixelOffsetMode(lines, PixelOffsetModeHalf);
      }
      const unsigned c = job.lineColor;
      const ARGB colour =
          which == 0 ? (0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF)) : 0xC8FF0000u;
      GpPen* pen = nullptr;
      // A width of 0 counts as 1 before scaling, so at 144 dpi it gives a 2 pixel line.
      if (GdipCreatePen1(colour, (REAL)(std::max(job.lineWidth, 1) * scale), UnitPixel, &pen) == Ok) {
        GdipDrawLine(lines, pen, (REAL)(m[0] - regionLeft), (REAL)(m[1] - regionTop),
                     (REAL)(m[2] - regionLeft), (REAL)(m[3] - regionTop));
        GdipDeletePen(pen);
      }
    }
  }
  // Spot-difference markers: a question's frame, fill and found spot, an answer's ellipse in
  // the found or the missed pen.
  for (const MarkJob& job : jobs) {
    if (!job.spot) continue;
    const double* r = job.rect;
    if (!std::isfinite(r[0] + r[1] + r[2] + r[3])) continue;
    if (r[2] < crop[0] - margin || r[0] > crop[2] + margin || r[3] < crop[1] - margin ||
        r[1] > crop[3] + margin)
      continue;
    double m[4] = {r[0], r[1], r[2], r[3]};
    testrules::PageRectToImageRect(crop, rotation, scale, m);
    const REAL x = (REAL)(std::min(m[0], m[2]) - regionLeft), y = (REAL)(std::min(m[1], m[3]) - regionTop);
    const REAL w = (REAL)std::fabs(m[2] - m[0]), h = (REAL)std::fabs(m[3] - m[1]);
    if (w <= 0 || h <= 0) continue;
    if (!lines) {
      if (GdipGetImageGraphicsContext(image, &lines) != Ok) lines = nullptr;
      if (!lines) break;
      GdipSetPageUnit(lines, UnitPixel);
      GdipSetSmoothingMode(lines, SmoothingModeHighQuality);
      GdipSetPixelOffsetMode(lines, PixelOffsetModeHalf);
    }
    if (job.isQuestion) {
      GpSolidFill* fill = nullptr;
      // The fill goes first, then the frame, then the found spot, so each lies over the one
      // before.
      if (job.fillColor != -1 &&
          GdipCreateSolidFill(WithAlpha(job.opacity, (unsigned)job.fillColor), &fill) == Ok) {
        GdipFillRectangle(lines, fill, x, y, w, h);
        GdipDeleteBrush(fill);
      }
      GpPen* pen = nullptr;
      // Cut to whole pixels, at least one: 1.5 at a scale of 1.5 is 2.25 and gives 2, while a
      // border width of 0 still gives a frame of 1.
      const REAL width = (REAL)std::max(1, (int)(job.borderWidth * scale));
      if (job.strokeColor != -1 &&
          GdipCreatePen1(WithAlpha(job.opacity, (unsigned)job.strokeColor), width, UnitPixel, &pen) == Ok) {
        GdipDrawRectangle(lines, pen, x, y, w, h);
        GdipDeletePen(pen);
      }
      // The ellipse is inset by 2 pixels on each side, so a box of 4 pixels or less would leave it
      // no size.
      if (job.markState >= 1 && w > 4 && h > 4 &&
          GdipCreateSolidFill(WithAlpha(job.opacity, (unsigned)job.foundColor), &fill) == Ok) {
        GdipFillEllipse(lines, fill, x + 2, y + 2, w - 4, h - 4);
        GdipDeleteBrush(fill);
      }
    } else {
      GpPen* pen = nullptr;
      // Blue for a found spot, red for a missed one; the pen stays 3 pixels wide at every scale.
      const ARGB colour = job.markState >= 1 ? 0xC80000FFu : 0xC8FF0000u;
      if (GdipCreatePen1(colour, 3, UnitPixel, &pen) == Ok) {
        GdipDrawEllipse(lines, pen, x, y, w, h);
        GdipDeletePen(pen);
      }
    }
  }
  // Finished before the image is locked below, so the lines and spots are in the pixels the marks
  // are blended over.
  if (lines) GdipDeleteGraphics(lines);
  for (const MarkJob& job : jobs) {
    if (job.line || job.spot) continue;
    const double* r = job.rect;
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) || !std::isfinite(r[3]))
      continue;
    // Culled against the crop box widened by the margin, then against the region.
    if (r[2] < crop[0] - margin || r[0] > crop[2] + margin || r[3] < crop[1] - margin ||
        r[1] > crop[3] + margin)
      continue;
    double m[4] = {r[0], r[1], r[2], r[3]};
    testrules::PageRectToImageRect(crop, rotation, scale, m);
    const double left = std::min(m[0], m[2]), right = std::max(m[0], m[2]);
    const double top = std::min(m[1], m[3]), bottom = std::max(m[1], m[3]);
    if ((int)right + 2 < regionLeft || (int)left - 2 > regionRight || (int)bottom + 2 < regionTop ||
        (int)top - 2 > regionBottom)
      continue;
    // Whole pixels: the mark is drawn once at its size and copied.
    const int x = (int)std::lround(left - regionLeft), y = (int)std::lround(top - regionTop);
    // The size is rounded from the difference, not from rounded edges, so equal widgets share one
    // cached mark. Edges 10.4 to 30.6 and 10.6 to 30.8 both give 20; rounding the edges would give
    // 21 and 20.
    const int w = (int)std::lround(right - left), h = (int)std::lround(bottom - top);
    if (w <= 0 || h <= 0) continue;
    // An answer with text is shown in any marked state, one without text only when its state is 1
    // or more, as its check mark.
    if (!job.isQuestion && job.answerText.empty() && job.markState <= 0) continue;
    int kind;
    if (job.isQuestion)
      kind = job.markState >= 1 ? (rightPicture ? kMarkRightPicture : kMarkRing)
                                : (wrongPicture ? kMarkWrongPicture : kMarkCross);
    else
      kind = job.answerText.empty() ? kMarkCheck : kMarkText;
    // Only the text kind passes its text, so the other kinds share one entry for each size.
    if (const MarkPixels* mark = CachedMark(kind, w, h, kind == kMarkText ? job.answerText : std::wstring()))
      placed.push_back(Placed{mark, x, y});
  }
  if (placed.empty()) return;
  // The image's pixels under all the marks, locked once (the marks stay in the cache meanwhile).
  UINT imageWidth = 0, imageHeight = 0;
  PixelFormat format = 0;
  GdipGetImageWidth(image, &imageWidth);
  GdipGetImageHeight(image, &imageHeight);
  GdipGetImagePixelFormat(image, &format);
  const int bytes =
      format == PixelFormat24bppRGB ? 3
      : format == PixelFormat32bppRGB || format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB
          ? 4
          : 0;
  // Other pixel formats get no cached marks; lines and spots, drawn by GDI+, are already in the
  // image.
  if (!bytes) return;
  // Starts as an empty area turned inside out and grows with each mark, cut to the image. In an
  // image 800 wide, marks at 100 to 140 and 780 to 820 give 100 to 800. If no mark is visible,
  // left does not get below right.
  int left = (int)imageWidth, top = (int)imageHeight, right = 0, bottom = 0;
  for (const Placed& p : placed) {
    left = std::min(left, std::max(p.x, 0));
    top = std::min(top, std::max(p.y, 0));
    right = std::max(right, std::min<int>(p.x + p.mark->width, (int)imageWidth));
    bottom = std::max(bottom, std::min<int>(p.y + p.mark->height, (int)imageHeight));
  }
  if (left >= right || top >= bottom) return;
  Rect area(left, top, right - left, bottom - top);
  BitmapData data = {};
  // Locked in the image's own format, so no conversion takes place, and for reading too, because
  // blending needs the page's pixels.
  if (GdipBitmapLockBits(image, &area, ImageLockModeRead | ImageLockModeWrite, format, &data) != Ok) return;
  const bool alpha = format == PixelFormat32bppPARGB || format == PixelFormat32bppARGB;
  // In list order, so where widgets overlap the later mark lies on top.
  for (const Placed& p : placed) BlendMark(data, bytes, alpha, left, top, *p.mark, p.x, p.y);
  GdipBitmapUnlockBits(image, &data);
}
