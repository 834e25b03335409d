#pragma once
#include "book/render/RenderKeys.h"

class RenderCancel;

// The four families of images the book keeps of its pages.
enum class PageImageKind {
  kPage,        // the whole page, in the page-image cache
  kSlice,       // a rectangle of the page image (a tile), in the page-image cache
  kAnnotLayer,  // one annotation drawn alone, or what lies under it, in the overlay cache
  kThumbnail,   // the page fitted into a box, in the thumbnail cache or handed to the caller
};

// One image of a page that the book is asked for: what the view, the render workers and the
// panels hand the book, rendered now (CPDFBook::RenderPageImage) or queued for a worker
// (CPDFBook::RequestPageImage). The book renders it with the resolution, rotation and layer state
// of its view, and its cancel object goes with it to the engine.
struct PageImageRequest {
  PageImageKind kind = PageImageKind::kPage;
  int page = 1;
  // Pages, slices and layers: the zoom in percent; 0 or less: the view's. Slices are queued at
  // the view's zoom whatever this says.
  int zoom = 0;
  // A slice: its rectangle in page-image pixels. A layer: the part of the annotation's image
  // drawn (empty: all of it).
  RenderRect slice;

  // A layer: the annotation's object number, whether a NoZoom annotation follows the zoom
  // rather than staying at 100 %, and whether what lies under it is drawn instead of itself.
  int annotNum = 0;
  bool ignoreNoZoom = false;
  bool background = false;

  // A thumbnail: the box it is fitted into (a height of 0 leaves the height free); kept in the
  // thumbnail cache, else handed over (the caller deletes it); drawn as printed (the layers'
  // print state), with the annotations.
  int width = 0, height = 0;
  bool useCache = true;
  bool forPrint = false;
  bool withAnnots = false;

  // Rendered now: the image comes back with its cache locked, released after drawing by
  // ReleasePageImage (pages and slices) or ReleaseOverlayImage (layers). Thumbnails never.
  bool keepLocked = false;
  // Polled while the image is rendered now; null: the render runs to its end. A queued image is
  // polled through its request's own cancel object.
  RenderCancel* cancel = nullptr;

  // Queued: pages and thumbnails of the range page..lastPage, walked in its direction (0: the
  // page alone); the view is repainted where each image shows once it is made (thumbnails: the
  // view is told); a page's zoom chosen by the size guard, page by page, at the lowest priority.
  int lastPage = 0;
  bool repaint = true;
  bool sizeGuarded = false;

  static PageImageRequest Page(int page, int zoom = 0);
  static PageImageRequest Slice(int page, const RenderRect& slice, int zoom = 0);
  static PageImageRequest AnnotLayer(int page, int annotNum, int zoom, const RenderRect& part = RenderRect());
  static PageImageRequest Thumbnail(int page, int width, int height = 0);
  // The same request, its image kept locked.
  PageImageRequest Locked() const {
    PageImageRequest r = *this;
    r.keepLocked = true;
    return r;
  }
};
