#pragma once

// What the page-turn tool's drawing asks of the book that drives it: page images, the viewer's
// annotations and user tags on a page, and the page shadow. The book fills it when it paints a
// turn, so the tool stays below the book.

#include <cstdint>

#include "book/pageturn/CPageTurnTool.h"
#include "book/pageturn/TurnRaster.h"

// The book's cached page image, seen here only through the book.
class PageImage;

class PageTurnBook {
public:
  virtual ~PageTurnBook() = default;
  // The page's image nearest the current zoom, or null; an image keeps the book's image cache
  // locked until ReleasePageImage.
  virtual PageImage* FindPageImage(int page) = 0;
  virtual void ReleasePageImage(PageImage* image) = 0;
  virtual void GetImageSize(PageImage* image, int* width, int* height) = 0;
  // Draws image into x, y, width, height turned clockwise by degrees (a multiple of 90).
  virtual void DrawPageImage(Gdiplus::Graphics* graphics, PageImage* image, int degrees, float x, float y,
                             float width, float height) = 0;
  // Whether the book's content kind draws its own annotations over the page images.
  virtual bool DrawsAnnotations() = 0;
  virtual void DrawPageAnnotations(Gdiplus::Graphics* graphics, int page, float x, float y) = 0;
  virtual bool ShowsUserTags() = 0;
  // side: 0 the tabs on the page's left edge, 1 on its right edge.
  virtual void DrawPageUserTags(Gdiplus::Graphics* graphics, int page, const TurnRect& pageRect,
                                int side) = 0;
  virtual void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                              float height) = 0;
  // Copies the image straight into the surface (nearest pixel) so that its upper-left,
  // upper-right and lower-left corners land on corners, within clip; false leaves it to
  // DrawPageImage.
  virtual bool CopyPageImage(const TurnSurface&, PageImage*, const TPoint[3], const TurnClip&) {
    return false;
  }
  // The page shadow's alphas of black across its band, darkest first, at most capacity of
  // them; 0 leaves the shadow to DrawPageShadow.
  virtual int GetShadowProfile(uint8_t*, int) { return 0; }
};
