#pragma once
#include "book/render/RenderKeys.h"

// The arithmetic of painting a book that needs no window: the tile grid of a page and its
// place in the view, the page-stack thickness, the gutter shadow, the user-tag tabs and the
// page-turn handles. All in whole pixels of the view.

// The grid of tiles that covers a page image of width x height pixels with tiles of at most
// tileWidth x tileHeight. The page image is unrotated (the page's own rotation applied, not the
// view's).
struct TileGrid {
  int width = 0, height = 0;
  int columns = 0, rows = 0;
  // Tile (row, column) in page-image pixels; the last row and column end at the page's edge.
  RenderRect Tile(int row, int column) const;
};
// Tiles are at least 16 pixels a side whatever the preferences say, so that a bad setting
// cannot make millions of them.
TileGrid MakeTileGrid(int width, int height, int tileWidth, int tileHeight);
// Where a page image of width x height pixels (as shown: the view rotation applied) lies in its
// page's rectangle pageRect: at the rectangle's left edge, or its right one with alignRight, and
// centred from top to bottom. The image keeps its own size: it may be a pixel larger than the
// rectangle (a single page's rectangle leaves out the document rectangle's last column). Whole
// page images and the tiles of the same page are placed by it alike, so that a tile shows exactly
// the pixels that the whole image shows there.
RenderRect PlacePageImage(const RenderRect& pageRect, int width, int height, bool alignRight);
// A tile of a page image drawn with the view rotation (0, 90, 180 or 270 degrees) into the
// page's rectangle in the view.
RenderRect TileToView(const RenderRect& tile, int viewRotation, const RenderRect& pageRect);

// Of an image of imageWidth x imageHeight pixels drawn turned clockwise by viewRotation (0, 90,
// 180 or 270 degrees) and scaled into a rectangle of shownWidth x shownHeight, the part of the
// image that the rectangle's part shows (relative to the rectangle's top-left corner), in image
// pixels; empty for an empty rectangle. A substitute is scaled only where a part needs it.
struct ImagePart {
  double left = 0, top = 0, right = 0, bottom = 0;
};
ImagePart ShownPartOfImage(int viewRotation, int imageWidth, int imageHeight, int shownWidth, int shownHeight,
                           const RenderRect& part);

// The thickness of one page of a page stack at 100 %: 0.1152 pixel, less when the whole
// document would stack above 50 pixels.
float VolumePageThickness(int pageCount);
// The width of the gutter shadow of a spread; 0 (none) below 5 pixels.
int GutterShadowWidth(int zoom, int centerShadowSize);
// The side of a user tag's tab: 30 % of the zoom, at least 3 pixels.
int UserTagTabSize(int zoom);

// The page-turn handles of a page mode, in document pixels.
struct TurnHandles {
  bool hasPrev = false, hasNext = false;
  int prevImage = 0, nextImage = 0;  // the images' resource ids
  RenderRect prevImageRect, nextImageRect;
  RenderRect prevHitRect, nextHitRect;  // the image rectangles grown by 5 pixels
};
// docRect: the spread; first: the spread's first page; shown: pages in the spread;
// imageWidth/Height: the handle images' size (40 x 40 when none is shown).
TurnHandles PageTurnHandleRects(const RenderRect& docRect, int first, int shown, int pageCount,
                                bool verticalTurn, bool rightToLeft, int imageWidth, int imageHeight);
