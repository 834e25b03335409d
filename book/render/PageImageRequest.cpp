/*
 * Builds requests by chaining: AnnotLayer starts from Slice, and Slice and Thumbnail from Page, so
 * whatever a factory leaves alone keeps its default.
 */
#include "book/render/PageImageRequest.h"

PageImageRequest PageImageRequest::Page(int page, int zoom) {
  PageImageRequest r;
  r.page = page;
  r.zoom = zoom;
  return r;
}

PageImageRequest PageImageRequest::Slice(int page, const RenderRect& slice, int zoom) {
  PageImageRequest r = Page(page, zoom);
  r.kind = PageImageKind::kSlice;
  r.slice = slice;
  return r;
}

PageImageRequest PageImageRequest::AnnotLayer(int page, int annotNum, int zoom, const RenderRect& part) {
  PageImageRequest r = Slice(page, part, zoom);
  // Set after Slice, which has stored part in the slice field and left its own kind.
  r.kind = PageImageKind::kAnnotLayer;
  r.annotNum = annotNum;
  return r;
}

PageImageRequest PageImageRequest::Thumbnail(int page, int width, int height) {
  PageImageRequest r = Page(page);
  r.kind = PageImageKind::kThumbnail;
  r.width = width;
  r.height = height;
  return r;
}
