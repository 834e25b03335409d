// The page shadow and the page-turn handle images that every book shares.
#include "book/CPDFBook.h"

Gdiplus::Bitmap* GetPageShadowBitmap() { return nullptr; }

void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                    float height) {
  (void)graphics, (void)quarterTurns, (void)x, (void)y, (void)width, (void)height;
}

Gdiplus::Image* GetPageTurnHandleImage(int id) {
  (void)id;
  return nullptr;
}

void ReleaseSharedDrawingResources() {}
