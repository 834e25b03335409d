// The page shadow and the page-turn handle images that every book shares.
#include "book/CPDFBook.h"

#include <gdiplus.h>

#include <memory>

#include "services/files/FileUtils.h"
#include "services/settings/CIniFile.h"

namespace {

Gdiplus::Bitmap* gShadow = nullptr;
Gdiplus::ImageAttributes* gHandleAttributes = nullptr;
Gdiplus::ColorMatrix* gHandleMatrix = nullptr;

struct HandleSlot {
  int id;
  const wchar_t* key;  // in the skin's [PageTurnHandle] section
  Gdiplus::Image* image;
};
HandleSlot gHandles[] = {
    {173, L"Next", nullptr},
    {174, L"Prev", nullptr},
    {30402, L"PrevV", nullptr},
    {30403, L"NextV", nullptr},
};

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
    Gdiplus::Graphics graphics(bitmap);
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    SetFastRenderingModes(&graphics);
    // Black fading out to the right: steep over the first 21 pixels, then slowly to nothing.
    Gdiplus::LinearGradientBrush steep(Gdiplus::Point(0, 0), Gdiplus::Point(21, 0),
                                       Gdiplus::Color(0x50, 0, 0, 0), Gdiplus::Color(0x23, 0, 0, 0));
    graphics.FillRectangle(&steep, 0, 0, 21, 64);
    Gdiplus::LinearGradientBrush gentle(Gdiplus::Point(21, 0), Gdiplus::Point(64, 0),
                                        Gdiplus::Color(0x23, 0, 0, 0), Gdiplus::Color(0, 0, 0, 0));
    graphics.FillRectangle(&gentle, 21, 0, 43, 64);
  }
  gShadow = bitmap;
  return gShadow;
}

void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                    float height) {
  Gdiplus::Bitmap* shadow = GetPageShadowBitmap();
  if (!graphics || !shadow) return;
  const Gdiplus::RectF source(0, 20, static_cast<float>(shadow->GetWidth()),
                              static_cast<float>(shadow->GetHeight()) - 40);
  DrawRotatedImage(graphics, shadow, quarterTurns * 90, &source, x, y, width, height);
}

Gdiplus::Image* GetPageTurnHandleImage(int id) {
  for (HandleSlot& slot : gHandles) {
    if (slot.id != id) continue;
    if (!slot.image) slot.image = LoadHandle(slot);
    return slot.image;
  }
  return nullptr;
}

Gdiplus::ImageAttributes* GetPageTurnHandleAttributes() {
  if (gHandleAttributes) return gHandleAttributes;
  gHandleMatrix = new Gdiplus::ColorMatrix{
      {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
  gHandleAttributes = new Gdiplus::ImageAttributes();
  const Gdiplus::Color green(0xFF, 0, 0xFF, 0);
  gHandleAttributes->SetColorKey(green, green);
  gHandleAttributes->SetColorMatrix(gHandleMatrix);
  return gHandleAttributes;
}

void ReleaseSharedDrawingResources() {
  delete gShadow;
  gShadow = nullptr;
  delete gHandleAttributes;
  gHandleAttributes = nullptr;
  delete gHandleMatrix;
  gHandleMatrix = nullptr;
  for (HandleSlot& slot : gHandles) {
    delete slot.image;
    slot.image = nullptr;
  }
}
