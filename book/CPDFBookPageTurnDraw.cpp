// Painting a page turn: the book hands the page-turn tool its page images, annotations and the
// shared page shadow, and tells it which pages lie under and on the back of the turning page.
// Also the viewer's annotations drawn over page images in the player modes.
#include "book/BookManagers.h"
#include "book/BookPageImage.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/pageturn/CPageTurnTool.h"
#include "book/pageturn/PageTurnBook.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "services/files/FileUtils.h"

namespace {

// The rendering scale of the page images: pixels per point.
float renderingScale(CPDFBook* book) { return book->pdf ? book->pdf->dpi / 72.0f : 1.0f; }

// Bits 0x2 (hidden), 0x20 (no view) and 0x10000 (hidden by the viewer) keep an annotation out.
const int kUndrawnFlags = 0x10022;

bool drawnRecord(CTavroAnnotation* a) {
  int kind = a->GetLinkedRecordKind();
  return kind == 0 || kind == 3;
}

void drawAnnotationsOf(CPDFBook* book, Gdiplus::Graphics* graphics, int page, bool opacityWithMarkerOnly) {
  CTavroAnnotManager* manager = book->annotManager;
  if (!manager || page < 1) return;
  float scale = renderingScale(book);
  int count = manager->GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    CTavroAnnotation* a = manager->GetAnnot(i, page);
    if (!a || a->GetPage() != page) continue;
    bool visible = a->GetOpacity() > 0;
    bool marked = a->HasAppearanceMarker() && (a->GetFlags() & kUndrawnFlags) == 0;
    bool draw = opacityWithMarkerOnly ? drawnRecord(a) || (marked && visible) : visible && (drawnRecord(a) || marked);
    if (draw) a->Draw(book, graphics, scale);
  }
}

// The page-turn tool's view of the book.
class TurnDrawingBook : public PageTurnBook {
public:
  explicit TurnDrawingBook(CPDFBook* b) : book(b) {}
  PageImage* FindPageImage(int page) override {
    if (page < 1 || page > book->pageCount) return nullptr;
    return book->FindPageImageNearestZoom(page);
  }
  void ReleasePageImage(PageImage* image) override { book->ReleasePageImage(image); }
  void GetImageSize(PageImage* image, int* width, int* height) override {
    *width = image->GetWidth();
    *height = image->GetHeight();
  }
  void DrawPageImage(Gdiplus::Graphics* graphics, PageImage* image, int degrees, float x, float y, float width,
                     float height) override {
    // The cache's bitmap is drawn through a bitmap over its locked pixels (no copy where the
    // format is kept), so that the services' rotated drawing takes it.
    GpBitmap* bitmap = static_cast<BookPageImage*>(image)->Bitmap();
    Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    gdip::GdipGetImagePixelFormat(bitmap, &format);
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB &&
        format != PixelFormat32bppPARGB)
      format = PixelFormat32bppARGB;
    Gdiplus::Rect all(0, 0, image->GetWidth(), image->GetHeight());
    Gdiplus::BitmapData data = {};
    if (gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok) return;
    {
      Gdiplus::Bitmap view((INT)data.Width, (INT)data.Height, data.Stride, format, (BYTE*)data.Scan0);
      if (view.GetLastStatus() == Gdiplus::Ok)
        DrawRotatedImage(graphics, &view, degrees, nullptr, x, y, width, height);
    }
    gdip::GdipBitmapUnlockBits(bitmap, &data);
  }
  bool DrawsAnnotations() override { return book->DrawsAnnotationsOverPages(); }
  void DrawPageAnnotations(Gdiplus::Graphics* graphics, int page, float x, float y) override {
    ::DrawPageAnnotations(book, graphics, page, x, y);
  }
  // The user-tag manager draws no tabs of its own yet: the turning page carries none.
  bool ShowsUserTags() override { return false; }
  void DrawPageUserTags(Gdiplus::Graphics*, int, const TurnRect&, int) override {}
  void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                      float height) override {
    ::DrawPageShadow(graphics, quarterTurns, x, y, width, height);
  }

private:
  CPDFBook* book;
};

}  // namespace

void DrawPageAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics, int page, float x, float y) {
  if (!book || !graphics) return;
  Gdiplus::Matrix saved;
  graphics->GetTransform(&saved);
  graphics->TranslateTransform(x, y);
  drawAnnotationsOf(book, graphics, page, false);
  graphics->SetTransform(&saved);
}

void DrawSpreadAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics) {
  if (!book || !graphics || !book->pdf) return;
  int first = 0, last = -1;
  book->GetSpreadPages(&first, &last);
  int rotation = book->pdf->defaultRotation % 360;
  for (int page = first; page <= last; ++page) {
    RECT r = book->GetPageLayoutRect(page);
    Gdiplus::Matrix saved;
    graphics->GetTransform(&saved);
    switch (rotation) {
      case 0:
        graphics->TranslateTransform((float)r.left, (float)r.top);
        break;
      case 90:
        graphics->TranslateTransform((float)r.right, (float)r.top);
        graphics->RotateTransform(90);
        break;
      case 180:
        graphics->TranslateTransform((float)r.right, (float)r.bottom);
        graphics->RotateTransform(180);
        break;
      case 270:
        graphics->TranslateTransform((float)r.left, (float)r.bottom);
        graphics->RotateTransform(270);
        break;
      default:
        break;
    }
    drawAnnotationsOf(book, graphics, page, true);
    graphics->SetTransform(&saved);
  }
}

void CPDFBook::DrawPageTurn(HDC dc) {
  CPageTurnTool* tool = pageTurnTool;
  if (!tool || !dc || (viewMode != 1 && viewMode != 2)) return;
  const int first = viewMode == 2 ? spreadFirstPage : currentPage;
  const bool backward = PageTurnIsBackward(tool);
  const bool r2lHorizontal = readingOrderR2L == 1 && !verticalTurn;
  // The page on the back of the turning page, the page the turn uncovers, whether that one is
  // a page of the book (else the background shows there), and whose tags turn with the page.
  int onBack = 0, uncovered = 0, tags = 0;
  bool exists = false;
  if (viewMode == 1) {
    if (backward) {
      onBack = first - 1;
      exists = !r2lHorizontal;
    } else {
      uncovered = first + 1;
      exists = r2lHorizontal || first + 1 <= pageCount;
      tags = r2lHorizontal ? first + 2 : first + 1;
    }
  } else if (backward) {
    onBack = first - 1, uncovered = first - 2, exists = first >= 3;
    tags = r2lHorizontal ? first - 3 : first - 1;
  } else {
    onBack = first + 2, uncovered = first + 3, exists = first + 3 <= pageCount;
    tags = r2lHorizontal ? first + 4 : first + 2;
  }
  tool->tagPage = userTags ? tags : 0;

  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  SetFastRenderingModes(&graphics);
  if (DrawsAnnotationsOverPages()) DrawSpreadAnnotations(this, &graphics);
  // The turn's area starts at the document's corner; in single-page mode it spans the page and
  // a virtual one before it (above it when turning vertically).
  float originX = (float)docRect.left, originY = (float)docRect.top;
  if (viewMode == 1) {
    if (verticalTurn)
      originY -= docRect.bottom - docRect.top;
    else if (!r2lHorizontal)
      originX -= docRect.right - docRect.left;
  }
  graphics.TranslateTransform(originX, originY);
  TurnDrawingBook turnBook(this);
  tool->Draw(&turnBook, &graphics, onBack, uncovered, exists ? 1 : 0, backgroundBrush);
}

bool CPDFBook::DrawsAnnotationsOverPages() { return mode == kBookModeText || mode == L"TAVROBOOK_CLEAR"; }
