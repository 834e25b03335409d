// Drawing an annotation through its appearance image, and its hit test, frame and handles.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "annotations/AnnotTextUtils.h"
#include "annotations/AppearanceImageRules.h"
#include "annotations/CTavroAnnotation.h"
#include "book/BookPageImage.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "services/settings/ViewerPreferences.h"

using namespace kv::annot;

namespace gdip = Gdiplus::DllExports;

namespace {

// The pixels per inch at zoom 100 %, as the book counts them for its layer images.
int deviceResolution() {
  const float d = g_viewerPreferences.DeviceResolution;
  // A NaN fails both comparisons and so gives 96 as well. The upper bound keeps the cast to int in
  // range, and a fraction is cut off: 120.7 gives 120.
  return d > 0 && d < 100000 ? (int)d : 96;
}

// A page coordinate as the book's float mappings take it: held to the float range, NaN as 0.
float toFloat(double v) {
  // Tested before the clamp, which would let a NaN through since it compares false with both
  // limits.
  if (std::isnan(v)) return 0;
  return (float)std::clamp(v, -(double)FLT_MAX, (double)FLT_MAX);
}

// Adds in 64 bits, so the sum cannot overflow before it is clamped: 2147483640 + 100 gives
// 2147483647 and not a negative number.
int addSaturated(int a, int b) { return (int)std::clamp<long long>((long long)a + b, INT_MIN, INT_MAX); }

// Puts reversed edges in order. IntersectRect, which meetsClip uses, takes a rectangle with
// reversed edges as empty, and the annotation would not be drawn.
RECT normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

PixelRect pixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A copy of the book's image that lives on without the book's cache.
Gdiplus::Bitmap* copyOf(PageImage* image) {
  // Only a BookPageImage with a bitmap can be copied; another kind of PageImage gives null, as a
  // failed lock does.
  auto* source = dynamic_cast<BookPageImage*>(image);
  if (!source || !source->Bitmap()) return nullptr;
  const int w = source->GetWidth(), h = source->GetHeight();
  if (w <= 0 || h <= 0) return nullptr;
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData from = {};
  // Both bitmaps are locked in the same 4-byte format, so the pixels can be copied as plain memory
  // without conversion.
  if (gdip::GdipBitmapLockBits(source->Bitmap(), &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB,
                               &from) != Gdiplus::Ok)
    return nullptr;
  auto* copy = new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB);
  Gdiplus::BitmapData to = {};
  bool ok = copy->GetLastStatus() == Gdiplus::Ok &&
            copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) == Gdiplus::Ok;
  if (ok) {
    // Row by row, because the two strides may differ and a stride may be negative. The signed
    // ptrdiff_t keeps such an offset right.
    for (int y = 0; y < h; ++y)
      memcpy(static_cast<BYTE*>(to.Scan0) + (ptrdiff_t)y * to.Stride,
             static_cast<const BYTE*>(from.Scan0) + (ptrdiff_t)y * from.Stride, (size_t)w * 4);
    copy->UnlockBits(&to);
  }
  // Unlocked on success and failure alike, before the copy's fate is decided, so the book's bitmap
  // never stays locked.
  gdip::GdipBitmapUnlockBits(source->Bitmap(), &from);
  if (!ok) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Draws image into dest, its alpha multiplied by opacity percent below 100.
void drawWithOpacity(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const PixelRect& dest, int opacity) {
  const int w = (int)image->GetWidth(), h = (int)image->GetHeight();
  if (opacity >= 100) {
    // The source is given in pixels, so the resolution stored in the image has no influence on the
    // drawn size.
    graphics->DrawImage(image,
                        Gdiplus::Rect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), 0,
                        0, w, h, Gdiplus::UnitPixel);
    return;
  }
  // Only the fourth diagonal value differs from the identity, so the colours stay and alpha is
  // scaled: at opacity 40 a pixel alpha of 200 becomes 80.
  Gdiplus::ColorMatrix matrix = {
      {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, opacity / 100.0f, 0}, {0, 0, 0, 0, 1}}};
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
  // The parallelogram of the rectangle's top-left, top-right and bottom-left corners.
  const Gdiplus::Point corners[3] = {{dest.left, dest.top}, {dest.right, dest.top}, {dest.left, dest.bottom}};
  graphics->DrawImage(image, corners, 3, 0, 0, w, h, Gdiplus::UnitPixel, &attributes);
}

// The turn that draws the page upright into the origin rectangle, applied to the graphics.
void applyRotation(Gdiplus::Graphics* graphics, const RECT& origin, int rotation) {
  int x, y, degrees;
  // Without a turn from RotationOrigin the graphics stays as it is, not even moved to the origin
  // rectangle.
  if (!RotationOrigin(pixelRect(origin), rotation, &x, &y, &degrees)) return;
  // GDI+ puts each new transform in front of the earlier ones, so a point is first turned about
  // (0, 0) and then moved by x, y. Swapping the two calls would turn the offset as well.
  graphics->TranslateTransform((float)x, (float)y);
  if (degrees) graphics->RotateTransform((float)degrees);
}

// Where the transform of applyRotation takes a point of the upright page.
POINT rotatedPoint(const RECT& origin, int rotation, POINT p) {
  // Does by hand what applyRotation sets on a graphics, so the two must change together. The y
  // axis points down: at 90 degrees with x = 300 and y = 0, the point (10, 20) goes to (300 - 20,
  // 0 + 10) = (280, 10).
  int x, y, degrees;
  if (!RotationOrigin(pixelRect(origin), rotation, &x, &y, &degrees)) return p;
  switch (degrees) {
    case 90:
      return {addSaturated(x, -p.y), addSaturated(y, p.x)};
    case 180:
      return {addSaturated(x, -p.x), addSaturated(y, -p.y)};
    case 270:
      return {addSaturated(x, p.y), addSaturated(y, -p.x)};
    default:
      return {addSaturated(x, p.x), addSaturated(y, p.y)};
  }
}

bool meetsClip(HDC dc, const RECT& r) {
  RECT clip, common;
  // When the clip cannot be found the answer is to draw: needless drawing costs only time, while a
  // wrong no would leave the annotation out.
  if (GetClipBox(dc, &clip) == ERROR) return true;
  return IntersectRect(&common, &clip, &r) != FALSE;
}

}  // namespace

// --- the appearance image ---

void CTavroAnnotation::KeepCopy(PageImage* image, int scale) {
  // The copy is made before the old image goes, so when copying fails the annotation keeps its
  // former image together with the scale that belongs to it.
  Gdiplus::Bitmap* copy = copyOf(image);
  if (!copy) return;
  delete cachedImage;
  cachedImage = copy;
  cachedScale = scale;
}

// Tries the sources from cheap to costly: the poster's image, the image already held, the book's
// cache, a render now, and last a request to a worker. The pointer returned still belongs to the
// annotation, and a later call or ReleaseAppearanceImage may delete it, so callers should use it
// at once.
Gdiplus::Bitmap* CTavroAnnotation::GetAppearanceImage(CPDFBook* book, bool allowSynchronous,
                                                      int scalePercent) {
  if (!book) return cachedImage;
  if (PosterImageInfo* poster = posterImages.get()) {
    // A toggled poster layer that shows otherwise than it started is hidden now.
    if (toggleLayer && poster->normalImage && toggleLayer->toggled != toggleLayer->initiallyHidden)
      return nullptr;
    const bool rollover = poster->state == L"N1";
    const int object = rollover ? poster->rolloverImage : poster->normalImage;
    // An object of 0, such as a rollover state without a rollover image, leaves the poster path
    // for the ordinary layer image below. The normal image is not tried in its place.
    if (object != 0) {
      if (cachedImage && poster->currentImage == object) return cachedImage;
      const PixelPoint size = PosterImageSize(rollover ? poster->rolloverWidth : poster->normalWidth,
                                              rollover ? poster->rolloverHeight : poster->normalHeight);
      // Dropped before the new one is known, so that a poster never shows the picture of its other
      // state; when the lookup and the render both fail the result is null.
      delete cachedImage;
      cachedImage = nullptr;
      if (size.x > 0 && size.y > 0) {
        PageImage* image = book->FindXObjectImage(object, size.x, size.y);
        if (!image) image = book->RenderXObjectImage(object, size.x, size.y);
        if (image) {
          // The pixels must be copied before the release, after which the book is free to drop its
          // image.
          cachedImage = copyOf(image);
          book->ReleaseOverlayImage(image);
        }
      }
      // Recorded even when no image came. The test above also asks for a held image, so the next
      // call tries again.
      poster->currentImage = object;
      return cachedImage;
    }
  }
  const int device = deviceResolution();
  const bool fixed = IsFixedSize();
  const int scale =
      AppearanceScale(box, fixed, scalePercent, ZoomPercent(book->GetViewDpi(), device), device);
  if (scale == 0) return nullptr;
  // A fixed-size annotation looks the same at every zoom, so the image it holds serves whatever
  // scale is asked for.
  if (cachedImage && (cachedScale == scale || fixed)) return cachedImage;
  // A fixed-size annotation is made at 100 % of the screen's resolution, not at the engine's
  // own 72 dots per inch for such annotations.
  if (PageImage* found = book->FindAnnotLayerImage(page, objNum, scale, fixed)) {
    KeepCopy(found, scale);
    book->ReleaseOverlayImage(found);
    return cachedImage;
  }
  PageImageRequest request = PageImageRequest::AnnotLayer(page, objNum, scale);
  request.ignoreNoZoom = fixed;
  // Right after changes were flushed the new look must show in this paint.
  if (allowSynchronous || !book->IsDeferralReady()) {
    if (PageImage* made = book->RenderPageImage(request.Locked())) {
      KeepCopy(made, scale);
      book->ReleaseOverlayImage(made);
      return cachedImage;
    }
    // With deferral not ready nothing is queued, and the caller gets the older image, if there is
    // one. Otherwise a failed render falls through to the worker request.
    if (!book->IsDeferralReady()) return cachedImage;
  }
  book->AddDeferredAnnotRender();
  book->RequestPageImage(request);
  // Until the worker delivers, the older image serves. Its cachedScale no longer matches the zoom,
  // by which Draw knows that it is not at its own size.
  return cachedImage;
}

void CTavroAnnotation::ReleaseAppearanceImage(CPDFBook* book) {
  delete cachedImage;
  cachedImage = nullptr;
  cachedScale = 0;
  // Draw reads currentImage to choose the poster placement, so it must not name an image that is
  // gone.
  if (posterImages) posterImages->currentImage = 0;
  if (book && objNum != 0) book->PurgeAnnotLayerImages(page, objNum);
}

// --- drawing ---

void CTavroAnnotation::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  // The base of the other drawing methods: DrawToImage and DrawOnDC only work out a resolution and
  // an origin and then come here.
  if (opacity <= 0 || !book || !graphics) return;
  // Written as a negation so that a NaN resolution also falls back to the view's.
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  const bool allowSynchronous = !book->DefersAnnotImages();
  Gdiplus::Bitmap* image = nullptr;
  PixelRect dest;
  if (IsFixedSize()) {
    // The left edge and the upper edge, since page coordinates grow upwards: the corner that stays
    // in place while the zoom changes.
    const float anchor[2] = {toFloat(box[0]), toFloat(box[3])};
    POINT at = {0, 0};
    book->PagePointsToImageF(page, anchor, &at, 1, dpi);
    // Left before the image is fetched, so a hidden annotation causes no rendering and no request.
    if (flags & kAnnotFlagHidden) return;
    image = GetAppearanceImage(book, allowSynchronous, 100);
    if (!image) return;
    // At its own size: the image is the annotation at zoom 100 %.
    dest = {at.x, at.y, addSaturated(at.x, (int)image->GetWidth()),
            addSaturated(at.y, (int)image->GetHeight())};
  } else {
    const RECT rect = normalized(book->PageRectToImage(page, box, dpi));
    if (flags & kAnnotFlagHidden) return;
    // The 100 is relative to the view's zoom and not to dpi, so a print at a higher resolution
    // gets the view's image and stretches it.
    image = GetAppearanceImage(book, allowSynchronous, 100);
    if (!image) return;
    const int w = (int)image->GetWidth(), h = (int)image->GetHeight();
    const bool poster = posterImages && posterImages->currentImage != 0 && posterImages->scaleMode == 1;
    // At the view's own scale the image is drawn pixel for pixel; drawn at another resolution
    // (printing, thumbnails) it must fill its rectangle, or it would show at the view's size.
    const bool atViewScale = std::fabs(dpi - book->GetViewDpi()) < 0.01f;
    // With the view at 150 percent and an image still held from 100, this is false and the image
    // is fitted to the rectangle until the new one arrives.
    const bool ownSize = atViewScale && ZoomPercent(book->GetViewDpi(), deviceResolution()) == cachedScale;
    dest = PlaceImage(pixelRect(rect), w, h, poster, !poster && ownSize);
  }
  // The graphics belongs to the caller, so its interpolation mode is put back after drawing.
  const Gdiplus::InterpolationMode previous = graphics->GetInterpolationMode();
  graphics->SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
  drawWithOpacity(graphics, image, dest, opacity);
  graphics->SetInterpolationMode(previous);
}

double CTavroAnnotation::PageWidthPoints(CPDFBook* book, int page) {
  if (!book || !book->pdf) return 0;
  // Measured finely: the page's width in points, its own rotation applied.
  int w = 0, h = 0;
  // 7200 dots per inch is 100 pixels per point, so a page 612 points wide measures 61200 pixels
  // and gives 612. When the call leaves w alone the answer is 0, which callers test before
  // dividing.
  book->pdf->GetPagePixelSize(7200.0f, &w, &h, page, 0);
  return w / 100.0;
}

void CTavroAnnotation::DrawToImage(CPDFBook* book, Gdiplus::Image* image) {
  if (!book || !image) return;
  const double width = PageWidthPoints(book, page);
  if (!(width > 0)) return;
  Gdiplus::Graphics graphics(image);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // The resolution at which the page is just as wide as the image: 1224 pixels over 612 points
  // give 1224 / 612 * 72 = 144.
  Draw(book, &graphics, (float)(image->GetWidth() / width * 72));
}

// Uses book unchecked, so the caller must have tested it for null, as DrawOnDC and
// DrawSelectionFrame do.
RECT CTavroAnnotation::ClientRect(CPDFBook* book) {
  if (IsFixedSize()) {
    const POINT at = book->PageToViewPoint(page, toFloat(box[0]), toFloat(box[3]));
    const PixelPoint size = FixedSize(box, deviceResolution());
    return normalized(RECT{at.x, at.y, addSaturated(at.x, size.x), addSaturated(at.y, size.y)});
  }
  return normalized(book->PageToViewRect(page, box));
}

void CTavroAnnotation::DrawOnDC(CPDFBook* book, HDC dc, const RECT* target, int rotation, BOOL noSmoothing) {
  if (!book || !dc) return;
  float resolution;
  RECT origin;
  if (target) {
    const double width = PageWidthPoints(book, page);
    // On a quarter turn the page's width runs along the target's height. A page 600 points wide,
    // turned by 90 into a target of 800 by 600, takes 600 as its width and is drawn at 600 / 600 *
    // 72 = 72 dots per inch.
    const bool upright = (rotation / 90) % 2 == 0;
    const long targetWidth = upright ? target->right - target->left : target->bottom - target->top;
    if (!(width > 0) || targetWidth <= 0) return;
    resolution = (float)(targetWidth / width * 72);
    origin = *target;
  } else {
    // Checked first, so that annotations outside the repainted area cost neither a graphics nor an
    // image.
    if (!book->IsPageVisible(page) || !meetsClip(dc, ClientRect(book))) return;
    resolution = book->GetViewDpi();
    origin = book->GetPageLayoutRect(page);
    CPDFBookView* view = book->GetBookView();
    // Takes the scroll position off the layout rectangle to get client coordinates: a page laid at
    // 500 with the view scrolled by 200 starts at 300.
    if (view) OffsetRect(&origin, -view->GetScrollX(), -view->GetScrollY());
  }
  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  if (!noSmoothing) graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // Must come before Draw, which places everything relative to the page image's top-left corner.
  applyRotation(&graphics, origin, rotation);
  Draw(book, &graphics, resolution);
}

void CTavroAnnotation::DrawPopup(CPDFBook* book, HDC dc, const RECT* target, int rotation) {
  if (!popupSnapshot || !book || !dc) return;
  POINT at;
  if (target) {
    const double width = PageWidthPoints(book, page);
    const bool upright = (rotation / 90) % 2 == 0;
    const long targetWidth = upright ? target->right - target->left : target->bottom - target->top;
    if (!(width > 0) || targetWidth <= 0) return;
    const float point[2] = {toFloat(popupLeft), toFloat(popupTop)};
    POINT inImage = {0, 0};
    book->PagePointsToImageF(page, point, &inImage, 1, (float)(targetWidth / width * 72));
    // Only the corner follows the page's turn. The graphics below gets no rotation, so the
    // snapshot itself stays upright.
    at = rotatedPoint(*target, rotation, inImage);
  } else {
    if (!book->IsPageVisible(page)) return;
    at = book->PageToViewPoint(page, toFloat(popupLeft), toFloat(popupTop));
    const RECT dest = {at.x, at.y, addSaturated(at.x, popupWidth), addSaturated(at.y, popupHeight)};
    if (!meetsClip(dc, dest)) return;
  }
  // The GDI+ bitmap does not take over the handle, which stays with the annotation.
  Gdiplus::Bitmap snapshot(popupSnapshot, nullptr);
  if (snapshot.GetLastStatus() != Gdiplus::Ok) return;
  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  // Unscaled: the snapshot's own pixels, as many as the pop-up's size.
  const PixelRect dest = {at.x, at.y, addSaturated(at.x, popupWidth), addSaturated(at.y, popupHeight)};
  Gdiplus::ColorMatrix matrix = {
      {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.8f, 0}, {0, 0, 0, 0, 1}}};
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
  graphics.DrawImage(&snapshot,
                     Gdiplus::Rect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), 0, 0,
                     dest.right - dest.left, dest.bottom - dest.top, Gdiplus::UnitPixel, &attributes);
}

// --- hit testing, frames and handles ---

int CTavroAnnotation::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  const uint32_t fixedInPlace = kAnnotFlagReadOnly | kAnnotFlagLocked;
  // Both flags are needed to make an annotation untouchable; one that is only locked or only
  // read-only is still hit. With a toggle layer even both do not matter, so it can still be
  // clicked.
  if (!toggleLayer && (flags & fixedInPlace) == fixedInPlace) return kHitNothing;
  // The added reach lets a very thin box, such as that of a level line, be hit. This base method
  // answers only body or nothing, never a handle.
  const PixelRect body = Inflated(pixelRect(normalized(book->PageToViewRect(page, box))), kHandleReach);
  return Contains(body, x, y) ? kHitBody : kHitNothing;
}

void CTavroAnnotation::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  if (!dc) return;
  // A given rectangle is drawn exactly as it is and needs no book. Only without one is the frame
  // worked out from the annotation, with a margin of 3 pixels.
  if (rect) {
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    return;
  }
  if (!book) return;
  const PixelRect r = Inflated(pixelRect(ClientRect(book)), 3);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void CTavroAnnotation::DrawHandles(CPDFBook* book, HDC dc) {
  if (!book || !dc) return;
  // The same mapping of the box that HitTest uses, so that the handles sit on the edges of the
  // area it tests, before its reach is added.
  const RECT r = normalized(book->PageToViewRect(page, box));
  DrawRectHandles(dc, r.left, r.top, r.right, r.bottom);
}
