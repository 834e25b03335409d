/*
 * Pure integer and floating-point arithmetic on rectangles, with no state kept between calls. A
 * page image is cut by MakeTileGrid and TileGrid::Tile, placed by PlacePageImage, and its tiles
 * are turned into view positions by TileToView. ShownPartOfImage goes the other way, from a shown
 * part back to image pixels.
 */
#include "book/render/PaintGeometry.h"

#include <algorithm>

#include "engine/document/geometry/LineGeometry.h"

namespace {
const int kMinTileSide = 16;
const int kHandleInset = 5;
}  // namespace

RenderRect TileGrid::Tile(int row, int column) const {
  RenderRect r;
  if (columns <= 0 || rows <= 0) return r;
  // Each edge comes from the same formula as its neighbour's, so tiles meet without gap or
  // overlap: 100 pixels in 3 columns give 0-33, 33-66 and 66-100. The product is taken in 64 bits
  // so that it cannot overflow.
  r.left = (int)((long long)column * width / columns);
  r.right = column + 1 >= columns ? width : (int)((long long)(column + 1) * width / columns);
  r.top = (int)((long long)row * height / rows);
  r.bottom = row + 1 >= rows ? height : (int)((long long)(row + 1) * height / rows);
  return r;
}

TileGrid MakeTileGrid(int width, int height, int tileWidth, int tileHeight) {
  TileGrid g;
  if (width <= 0 || height <= 0) return g;
  tileWidth = std::max(tileWidth, kMinTileSide);
  tileHeight = std::max(tileHeight, kMinTileSide);
  g.width = width;
  g.height = height;
  // Rounded up, so that no tile exceeds the asked size: 100 pixels at 40 a tile make 3 columns.
  g.columns = (int)(((long long)width + tileWidth - 1) / tileWidth);
  g.rows = (int)(((long long)height + tileHeight - 1) / tileHeight);
  return g;
}

RenderRect PlacePageImage(const RenderRect& p, int width, int height, bool alignRight) {
  const int rw = p.right - p.left, rh = p.bottom - p.top;
  const int left = alignRight && width != rw ? p.right - width : p.left;
  // Division truncates towards zero: an image one pixel taller than the rectangle keeps the
  // rectangle's top and sticks out below.
  const int top = p.top + (rh - height) / 2;
  return RenderRect{left, top, left + width, top + height};
}

RenderRect TileToView(const RenderRect& t, int viewRotation, const RenderRect& p) {
  RenderRect v;
  switch (WrapDegrees(viewRotation)) {
    case 90:
      // Clockwise, the image's bottom edge becomes the left one. In a rectangle 200 x 100 at the
      // origin, tile 0,0-50,40 lands on 160,0-200,50.
      v = {p.right - t.bottom, p.top + t.left, p.right - t.top, p.top + t.right};
      break;
    case 180:
      v = {p.right - t.right, p.bottom - t.bottom, p.right - t.left, p.bottom - t.top};
      break;
    case 270:
      v = {p.left + t.top, p.bottom - t.right, p.left + t.bottom, p.bottom - t.left};
      break;
    default:
      v = {p.left + t.left, p.top + t.top, p.left + t.right, p.top + t.bottom};
      break;
  }
  return v;
}

ImagePart ShownPartOfImage(int viewRotation, int imageWidth, int imageHeight, int shownWidth, int shownHeight,
                           const RenderRect& part) {
  if (shownWidth <= 0 || shownHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return ImagePart();
  const int turn = WrapDegrees(viewRotation);
  const bool quarter = turn == 90 || turn == 270;
  // The part in the turned image's pixels, then turned back.
  const double sx = (double)(quarter ? imageHeight : imageWidth) / shownWidth;
  const double sy = (double)(quarter ? imageWidth : imageHeight) / shownHeight;
  const double x0 = part.left * sx, x1 = part.right * sx, y0 = part.top * sy, y1 = part.bottom * sy;
  const double w = imageWidth, h = imageHeight;
  switch (turn) {
    case 90:
      return ImagePart{y0, h - x1, y1, h - x0};
    case 180:
      return ImagePart{w - x1, h - y1, w - x0, h - y0};
    case 270:
      return ImagePart{w - y1, x0, w - y0, x1};
    default:
      return ImagePart{x0, y0, x1, y1};
  }
}

float VolumePageThickness(int pageCount) {
  const float perPage = 0.1152f;
  // The cap takes hold from 435 pages; 1000 pages get 0.05 each.
  if (pageCount > 0 && pageCount * perPage > 50.0f) return 50.0f / (pageCount * perPage) * perPage;
  return perPage;
}

int GutterShadowWidth(int zoom, int centerShadowSize) {
  long long u = (long long)zoom * centerShadowSize / 100;
  return u < 5 ? 0 : (int)std::min<long long>(u, 1 << 20);
}

int UserTagTabSize(int zoom) { return std::max(3, zoom * 30 / 100); }

TurnHandles PageTurnHandleRects(const RenderRect& d, int first, int shown, int pageCount, bool verticalTurn,
                                bool rightToLeft, int w, int h) {
  TurnHandles t;
  t.hasPrev = first > 1;
  // The page after the spread must exist: with 10 pages shown in twos, first 8 has a next and
  // first 9 has none.
  t.hasNext = first + shown <= pageCount;
  RenderRect upperRight{d.right - w - kHandleInset, d.top + kHandleInset, d.right - kHandleInset,
                        d.top + kHandleInset + h};
  RenderRect lowerRight{d.right - w - kHandleInset, d.bottom - h - kHandleInset, d.right - kHandleInset,
                        d.bottom - kHandleInset};
  RenderRect lowerLeft{d.left + kHandleInset, d.bottom - h - kHandleInset, d.left + kHandleInset + w,
                       d.bottom - kHandleInset};
  if (verticalTurn) {
    t.prevImage = 30402, t.prevImageRect = upperRight;
    t.nextImage = 30403, t.nextImageRect = lowerRight;
  } else if (!rightToLeft) {
    t.prevImage = 174, t.prevImageRect = lowerLeft;
    t.nextImage = 173, t.nextImageRect = lowerRight;
  } else {
    // Each image stays in its corner; only which one means previous or next is swapped.
    t.prevImage = 173, t.prevImageRect = lowerRight;
    t.nextImage = 174, t.nextImageRect = lowerLeft;
  }
  auto grow = [](RenderRect r) {
    return RenderRect{r.left - kHandleInset, r.top - kHandleInset, r.right + kHandleInset,
                      r.bottom + kHandleInset};
  };
  // Growing by the inset brings the hit area right to the spread's corner. The rectangles are
  // filled in even when hasPrev or hasNext is false, so callers must check those flags.
  t.prevHitRect = grow(t.prevImageRect);
  t.nextHitRect = grow(t.nextImageRect);
  return t;
}
