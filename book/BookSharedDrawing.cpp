// The page shadow and the page-turn handle images that every book shares.
#include "book/CPDFBook.h"

#include <gdiplus.h>

#include <memory>

#include "services/files/FileUtils.h"
#include "services/settings/CIniFile.h"

namespace {

// These stay null until first use, and the release sets them back to null, so a later call builds
// them anew.
Gdiplus::Bitmap* gShadow = nullptr;
Gdiplus::ImageAttributes* gHandleAttributes = nullptr;
Gdiplus::ColorMatrix* gHandleMatrix = nullptr;

struct HandleSlot {
  int id;
  const wchar_t* key;  // in the skin's [PageTurnHandle] section
  Gdiplus::Image* image;
};
// The ids equal the IDB_BOOK_TURN_ values of BookResource.h and serve as bitmap resource ids too.
HandleSlot gHandles[] = {
    {173, L"Next", nullptr},
    {174, L"Prev", nullptr},
    {30402, L"PrevV", nullptr},
    {30403, L"NextV", nullptr},
};

// Tries the skin first and falls through to the program's resource when any step yields nothing:
// no factory, no UI services, no ini file, an empty name or an image that does not load.
Gdiplus::Image* LoadHandle(const HandleSlot& slot) {
  BookManagerFactory* factory = GetBookManagerFactory();
  BookUiServices* ui = factory ? factory->GetUiServices() : nullptr;
  if (ui) {
    std::unique_ptr<CIniFile> ini(ui->OpenSkinIniFile(nullptr));
    if (ini) {
      const CString name = ini->GetString(L"PageTurnHandle", slot.key, L"");
      if (!name.IsEmpty()) {
        if (Gdiplus::Image* image = ui->LoadSkinBitmap(name)) return image;
      }
    }
  }
  Gdiplus::Bitmap* bitmap =
      Gdiplus::Bitmap::FromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(slot.id));
  // GDI+ can return a bitmap object even when loading failed, so the status decides; callers then
  // get null instead of a broken image.
  if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) {
    delete bitmap;
    bitmap = nullptr;
  }
  return bitmap;
}

}  // namespace

Gdiplus::Bitmap* GetPageShadowBitmap() {
  if (gShadow) return gShadow;
  auto* bitmap = new Gdiplus::Bitmap(64, 64, PixelFormat32bppARGB);
  {
    // The inner scope ends the graphics object before the bitmap is published for others to draw
    // from.
    Gdiplus::Graphics graphics(bitmap);
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    SetFastRenderingModes(&graphics);
    // Black fading out to the right: steep over the first 21 pixels, then slowly to nothing.
    Gdiplus::LinearGradientBrush steep(Gdiplus::Point(0, 0), Gdiplus::Point(21, 0),
                                       Gdiplus::Color(0x50, 0, 0, 0), Gdiplus::Color(0x23, 0, 0, 0));
    graphics.FillRectangle(&steep, 0, 0, 21, 64);
    // Both gradients have alpha 0x23 at x = 21, so no seam shows; the widths 21 and 43 fill the 64
    // pixels.
    Gdiplus::LinearGradientBrush gentle(Gdiplus::Point(21, 0), Gdiplus::Point(64, 0),
                                        Gdiplus::Color(0x23, 0, 0, 0), Gdiplus::Color(0, 0, 0, 0));
    graphics.FillRectangle(&gentle, 21, 0, 43, 64);
  }
  gShadow = bitmap;
  return gShadow;
}

namespace {

// The shadow stretched and turned to the size it was last drawn at, one per quarter turn: a
// stretched image is resampled pixel by pixel on every paint, an image of the size drawn is
// only blended.
struct ScaledShadow {
  int width = 0, height = 0;
  Gdiplus::Bitmap* bitmap = nullptr;
};
ScaledShadow gScaledShadows[4];

void drawStretchedShadow(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* shadow, int quarterTurns, float x,
                         float y, float width, float height) {
  // Leaves out 20 rows at the top and at the bottom: of the 64 rows, 20 to 43 are used.
  const Gdiplus::RectF source(0, 20, static_cast<float>(shadow->GetWidth()),
                              static_cast<float>(shadow->GetHeight()) - 40);
  DrawRotatedImage(graphics, shadow, quarterTurns * 90, &source, x, y, width, height);
}

}  // namespace

void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                    float height) {
  Gdiplus::Bitmap* shadow = GetPageShadowBitmap();
  if (!graphics || !shadow) return;
  // The casts drop fractions, so the comparison below finds sizes that are not whole. The product
  // is taken in 64 bits to avoid overflow; 4096 x 4096 is exactly the limit and still cached.
  int w = static_cast<int>(width), h = static_cast<int>(height);
  // Whole pixels of a sensible size only; anything else is drawn stretched as it comes.
  if (w != width || h != height || w <= 0 || h <= 0 || (long long)w * h > 16 << 20) {
    drawStretchedShadow(graphics, shadow, quarterTurns, x, y, width, height);
    return;
  }
  // Brings negative turns into 0 to 3: for -1 the remainder is -1, plus 4 gives 3, so -1 and 3
  // share a slot.
  ScaledShadow& scaled = gScaledShadows[((quarterTurns % 4) + 4) % 4];
  if (!scaled.bitmap || scaled.width != w || scaled.height != h) {
    delete scaled.bitmap;
    scaled = ScaledShadow{w, h, new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB)};
    Gdiplus::Graphics target(scaled.bitmap);
    target.SetPageUnit(Gdiplus::UnitPixel);
    // Source copy writes the shadow's alpha into the new bitmap as it is; blending happens once,
    // when the bitmap is drawn to the page.
    target.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    drawStretchedShadow(&target, shadow, quarterTurns, 0, 0, width, height);
  }
  // The position is cut to whole pixels, and the equal source and target size avoids resampling.
  graphics->DrawImage(scaled.bitmap, static_cast<int>(x), static_cast<int>(y), w, h);
}

Gdiplus::Image* GetPageTurnHandleImage(int id) {
  for (HandleSlot& slot : gHandles) {
    if (slot.id != id) continue;
    // A failed load leaves the slot null, so the next call tries again.
    if (!slot.image) slot.image = LoadHandle(slot);
    return slot.image;
  }
  return nullptr;
}

Gdiplus::ImageAttributes* GetPageTurnHandleAttributes() {
  if (gHandleAttributes) return gHandleAttributes;
  // The fourth diagonal entry scales alpha, so an opaque 255 ends at about 128; the colours keep
  // their values.
  gHandleMatrix = new Gdiplus::ColorMatrix{
      {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
  gHandleAttributes = new Gdiplus::ImageAttributes();
  const Gdiplus::Color green(0xFF, 0, 0xFF, 0);
  gHandleAttributes->SetColorKey(green, green);
  gHandleAttributes->SetColorMatrix(gHandleMatrix);
  return gHandleAttributes;
}

// Pointers handed out by the getters above become invalid here and must not be kept across this
// call.
void ReleaseSharedDrawingResources() {
  delete gShadow;
  gShadow = nullptr;
  for (ScaledShadow& scaled : gScaledShadows) {
    delete scaled.bitmap;
    scaled = ScaledShadow{};
  }
  delete gHandleAttributes;
  gHandleAttributes = nullptr;
  delete gHandleMatrix;
  gHandleMatrix = nullptr;
  for (HandleSlot& slot : gHandles) {
    delete slot.image;
    slot.image = nullptr;
  }
}
