/*
 * Draws form-field decorations over the pages of a book window and keeps the layer tied to the
 * book it shows. Attach drops the old editors and pointers, then takes the form model and
 * annotation editor from the new book; painting needs both. Paint walks the visible pages, locks
 * each one, filters its annotations through CountsAt and draws tint, focus frame and placeholder
 * in that order. The focused widget's object number is shared state: Paint reads it and ClearFocus
 * resets it. InvalidateWidget turns an object number into a window rectangle through Locate and
 * queues its repaint.
 */
#include "forms/CLayerWidget.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "forms/FormField.h"
#include "forms/FormFieldModel.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/AppFolders.h"

// The layer's binding, geometry, painting and invalidation; its input, focus and notifications
// are in CLayerWidgetInput.cpp.

namespace {

// The family of the layer's font file, and the file in the resources folder.
const wchar_t kWidgetFontFamily[] = L"KoPub\uB3CB\uC6C0\uCCB4 Medium";
const wchar_t kWidgetFontFile[] = L"KOPUBDOTUMMEDIUM.TTF";

// A 1 x 1 bitmap of the colour, for StretchBlt.
HBITMAP MakeTint(const WidgetTint& tint) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A 32-bit DIB pixel holds blue in its lowest byte, so red goes to bits 16 to 23: 255, 200, 120
  // becomes 0x00FFC878.
  if (bitmap && bits) *static_cast<DWORD*>(bits) = (DWORD)((tint.r << 16) | (tint.g << 8) | tint.b);
  return bitmap;
}

BYTE ColourByte(double c) {
  // Written as a negation so that NaN also gives 0. Otherwise the value is scaled and rounded: 0.5
  // becomes 128, and 1 or more stays at 255 instead of overflowing the byte.
  if (!(c > 0)) return 0;
  if (c >= 1) return 255;
  return (BYTE)(int)(c * 255 + 0.5);
}

// A PDF text string decoded; empty for null.
std::wstring WideOf(const ByteString* text) {
  if (!text) return std::wstring();
  // The decoder's array belongs to the caller; the returned string is a copy, so the array can go
  // at the end of the function.
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(text));
  return wide ? std::wstring(wide.get()) : std::wstring();
}

}  // namespace

CLayerWidget::CLayerWidget(CPDFBook* book, CWnd* host) : CLayerBase(L"WIDGET", book, host) {
  // The base constructor ran the base's Attach only.
  CLayerWidget::Attach(book, host);
}

CLayerWidget::~CLayerWidget() {
  // The font family goes before the collection because it may have been taken from it.
  // FreePaintTools leaves both alone, so they last across bindings and are released only here.
  DestroyEditors();
  FreePaintTools();
  delete fontFamily;
  delete fontCollection;
}

// --- binding ---

int CLayerWidget::Attach(CPDFBook* newBook, CWnd* newHost) {
  // Editors go first, while the members still describe the old binding. All pointers taken from
  // the old book are then cleared, so a null book leaves the layer unbound and Paint returns
  // early.
  DestroyEditors();
  CLayerBase::Attach(newBook, newHost);
  model = nullptr;
  annotEditor = nullptr;
  testManager = nullptr;
  tests = nullptr;
  modelBound = false;
  focusedWidget = 0;
  if (book) {
    MakePaintTools();
    BindFromBook();
  } else {
    FreePaintTools();
  }
  return 0;
}

void CLayerWidget::BindFromBook() {
  if (!book) return;
  // The casts give null when the book has no form model, or one of another class; the same holds
  // for the annotation editor and tests. Callers therefore have to check each pointer before use.
  // testManager keeps the book's manager even when tests is null.
  auto* bookModel = dynamic_cast<BookFormFieldModel*>(book->GetFormModel());
  model = bookModel ? bookModel->GetModel() : nullptr;
  annotEditor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  testManager = book->GetTestManager();
  tests = dynamic_cast<BookTestManager*>(testManager);
}

void CLayerWidget::Reset() {
  // Until BindFromBook or Attach fills these pointers again, Paint, Locate and IsCounting return
  // early.
  DestroyEditors();
  model = nullptr;
  annotEditor = nullptr;
}

void CLayerWidget::Deselect() {
  // Ends the edit in released form without calling CommitEditor first, unlike Enable.
  if (book && activeEditor && focusedWidget) EndEdit(true);
}

int CLayerWidget::Enable(bool enable) {
  const int count = CLayerBase::Enable(enable);
  if (!enable && activeEditor) {
    // The commit has to come before EndEdit(true): a released editor writes nothing when it is
    // hidden, so the typed value would be lost.
    CommitEditor();
    EndEdit(true);
  }
  return count;
}

void CLayerWidget::MakePaintTools() {
  // Each tool is made only when missing, so attaching one book after another reuses them.
  if (!normalTint) normalTint = MakeTint(normalFieldTint());
  if (!requiredTint) requiredTint = MakeTint(requiredFieldTint());
  if (!normalFocusPen) normalFocusPen = new Gdiplus::Pen(Gdiplus::Color(200, 0, 120, 255), 2.0f);
  if (!requiredFocusPen) requiredFocusPen = new Gdiplus::Pen(Gdiplus::Color(200, 255, 120, 0), 2.0f);
  // The collection doubles as the mark that the font search has run; it is done once in the
  // layer's life, even if it found no family.
  if (fontCollection) return;
  fontCollection = new Gdiplus::PrivateFontCollection();
  const CString path = GetResourcesFolder() + kWidgetFontFile;
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) fontCollection->AddFontFile(path);
  // Looks for the expected family inside the private collection only, so a font of that name
  // installed on the system does not count here.
  auto* named = new Gdiplus::FontFamily(kWidgetFontFamily, fontCollection);
  if (named->GetLastStatus() == Gdiplus::Ok && named->IsAvailable()) {
    fontFamily = named;
    return;
  }
  delete named;
  // The file holds another family (this build ships another Korean face under the file's
  // name): the first family it holds.
  const int count = fontCollection->GetFamilyCount();
  if (count > 0) {
    // The array is freed at the end of this block, hence the clone, which the layer then owns.
    std::unique_ptr<Gdiplus::FontFamily[]> families(new Gdiplus::FontFamily[(size_t)count]);
    int found = 0;
    if (fontCollection->GetFamilies(count, families.get(), &found) == Gdiplus::Ok && found > 0)
      fontFamily = families[0].Clone();
  }
  if (fontFamily) return;
  // No file: the system's sans-serif face; without one placeholders are not drawn.
  auto* system = new Gdiplus::FontFamily(L"Tahoma");
  if (system->GetLastStatus() == Gdiplus::Ok && system->IsAvailable())
    fontFamily = system;
  else
    delete system;
}

void CLayerWidget::FreePaintTools() {
  if (normalTint) ::DeleteObject(normalTint);
  if (requiredTint) ::DeleteObject(requiredTint);
  // Nulling the handles and pens lets MakePaintTools build them again at the next Attach with a
  // book.
  normalTint = requiredTint = nullptr;
  delete normalFocusPen;
  delete requiredFocusPen;
  normalFocusPen = requiredFocusPen = nullptr;
}

CString CLayerWidget::GetFontFamilyName() const {
  if (!fontFamily) return CString();
  // GetFamilyName writes up to LF_FACESIZE characters, the terminator included, so the buffer may
  // not be smaller.
  WCHAR name[LF_FACESIZE] = {};
  fontFamily->GetFamilyName(name);
  return CString(name);
}

// --- where widgets are ---

bool CLayerWidget::Locate(int objNum, WidgetSpot* spot) {
  // The spot is written only after every check has passed; on false it keeps what the caller had
  // in it. Page numbers start at 1, so a lower one means the widget has no page.
  if (!model || objNum <= 0 || !spot) return false;
  const int field = model->FindFieldByWidget(objNum);
  if (field < 0) return false;
  const int w = model->GetWidgetIndex(field, objNum);
  PdfAnnot* widget = model->GetWidget(field, w);
  if (!widget || widget->pageNum < 1) return false;
  if (!std::isfinite(widget->xMin) || !std::isfinite(widget->yMin) || !std::isfinite(widget->xMax) ||
      !std::isfinite(widget->yMax))
    return false;
  spot->field = field;
  spot->widget = w;
  spot->page = widget->pageNum;
  // The rectangle as the engine read it; it changes only through the editor on this thread.
  spot->rect[0] = widget->xMin;
  spot->rect[1] = widget->yMin;
  spot->rect[2] = widget->xMax;
  spot->rect[3] = widget->yMax;
  return true;
}

bool CLayerWidget::CountsAt(int index, int* field) {
  // The caller must hold the page lock and have checked model and annotEditor, since index refers
  // to the locked page's list and neither pointer is tested here. The field is written only when
  // the result is true.
  PdfAnnot* annot = annotEditor->GetAnnot(index);
  if (!annot || !annot->isSubtype("Widget")) return false;
  // A rectangle of non-finite numbers has no place on the page.
  if (!std::isfinite(annot->xMin) || !std::isfinite(annot->yMin) || !std::isfinite(annot->xMax) ||
      !std::isfinite(annot->yMax))
    return false;
  const int f = model->FindFieldByWidget(annot->ref.num);
  if (f < 0 || !annotEditor->IsAnnotVisible(index)) return false;
  if (field) *field = f;
  return true;
}

bool CLayerWidget::IsCounting(int objNum, int page) {
  // A negative result means that the page was not locked, so this way out must not call
  // UnlockPage. After a successful lock there is a single path, which unlocks before returning.
  if (!model || !annotEditor || annotEditor->LockPage(page) < 0) return false;
  const int index = annotEditor->FindAnnotByRef(objNum);
  const bool counts = index >= 0 && CountsAt(index, nullptr);
  annotEditor->UnlockPage();
  return counts;
}

POINT CLayerWidget::Origin() { return bookView ? bookView->GetOrigin() : POINT{0, 0}; }

RECT CLayerWidget::ClientRectOf(int page, const double* rect) {
  // The corners may come in either order, while IntersectRect and the width and height sums in
  // Paint need left and top to be the smaller ones. The book view's origin is not taken off here:
  // Paint draws in these coordinates, and the invalidating methods subtract Origin themselves.
  RECT r = book->PageToViewRect(page, rect);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// --- painting ---

void CLayerWidget::Paint(CDC* dc) {
  // The painting flag turns away a nested call made while a paint is still running. A book in the
  // middle of a page turn or a form without fields draws nothing.
  if (painting || !IsEnabled() || !dc || !dc->m_hDC || !model || !annotEditor || !book || !book->IsOpen() ||
      book->IsTurningPage() || model->GetFieldCount() == 0)
    return;
  painting = true;
  HDC hdc = dc->m_hDC;
  POINT windowOrigin = {0, 0};
  ::GetWindowOrgEx(hdc, &windowOrigin);
  RECT clip = {0, 0, 0, 0};
  ::GetClipBox(hdc, &clip);
  {
    // The inner block makes the Graphics object end before the window origin is put back on the
    // device context.
    Gdiplus::Graphics graphics(hdc);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    HDC tintDc = ::CreateCompatibleDC(hdc);
    HGDIOBJ tintOld = tintDc && normalTint ? ::SelectObject(tintDc, normalTint) : nullptr;
    int first = 0, last = 0;
    book->GetVisiblePageRange(&first, &last);
    // Keeps the range inside the document's pages, 1 to the page count, whatever the view reports.
    first = std::max(first, 1);
    last = std::min(last, book->GetPageCount());
    for (int page = first; page <= last; ++page) {
      if (!book->IsPageVisible(page)) continue;
      // A negative count means no lock: the loop below does not run and UnlockPage is skipped. A
      // count of 0 is still a lock and is released.
      const int count = annotEditor->LockPage(page);
      for (int index = 0; index < count; ++index) {
        int field = -1;
        if (!CountsAt(index, &field)) continue;
        PdfAnnot* annot = annotEditor->GetAnnot(index);
        if (annot->ref.num <= 0) continue;
        const double box[4] = {annot->xMin, annot->yMin, annot->xMax, annot->yMax};
        const RECT r = ClientRectOf(page, box);
        // Four pixels of margin take in the focus frame, whose 2-pixel pen reaches outside the
        // widget's rectangle. InvalidateWidget grows its rectangle by the same amount, so keep the
        // two in step.
        RECT grown = {r.left - 4, r.top - 4, r.right + 4, r.bottom + 4}, meets;
        if (!::IntersectRect(&meets, &grown, &clip)) continue;
        const int flags = model->GetFieldFlags(field);
        if (flags & 1) continue;  // read-only
        FormField* record = model->GetField(field);
        const bool focused = annot->ref.num == focusedWidget;
        const bool required = (flags & 2) != 0;
        // The focused widget shows its frame instead of the tint, and push buttons are not tinted.
        // ANDing keeps text readable: white paper takes the tint's colour, while black stays
        // black.
        if (!focused && highlightFields && !(record->isType("Btn") && record->IsPushButton()) && tintDc) {
          // AND with the tint colours the page under the widget.
          ::SelectObject(tintDc, required ? requiredTint : normalTint);
          ::StretchBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, tintDc, 0, 0, 1, 1, SRCAND);
        }
        if (focused && showFocusFrame) {
          Gdiplus::Pen* pen = required ? requiredFocusPen : normalFocusPen;
          if (pen)
            graphics.DrawRectangle(pen, (INT)r.left, (INT)r.top, (INT)(r.right - r.left),
                                   (INT)(r.bottom - r.top));
        }
        // A focused text field keeps its placeholder until an editor is open, which would
        // otherwise have the text showing around or under it.
        if (record->isType("Tx") && (!focused || !activeEditor)) DrawPlaceholder(&graphics, index, field, r);
      }
      if (count >= 0) annotEditor->UnlockPage();
    }
    if (tintDc) {
      if (tintOld) ::SelectObject(tintDc, tintOld);
      ::DeleteDC(tintDc);
    }
    graphics.Flush();
  }
  ::SetWindowOrgEx(hdc, windowOrigin.x, windowOrigin.y, nullptr);
  painting = false;
}

void CLayerWidget::DrawPlaceholder(Gdiplus::Graphics* graphics, int index, int field, const RECT& r) {
  // Both this string and the field value below are handed over to the caller, so they are held in
  // owning pointers.
  std::unique_ptr<ByteString> contents(annotEditor->GetAnnotString(index, "Contents"));
  const std::wstring text = WideOf(contents.get());
  if (text.empty()) return;
  std::unique_ptr<ByteString> value(model->GetFieldValue(field));
  if (!WideOf(value.get()).empty()) return;

  double dpi = book->GetViewDpi();
  // The negated test also catches NaN. At the fallback of 72 one point is one pixel.
  if (!(dpi > 0 && dpi < 100000)) dpi = 72;
  double red = 0, green = 0, blue = 0;
  double insetPoints = 1;
  // With a colour set, the text keeps clear of the border by twice its width: a width of 1 at 144
  // dpi gives 2 * 1 * 144 / 72 = 4 pixels. An odd width falls back to 1 point, and the inset is at
  // least 1 pixel.
  if (annotEditor->GetColor(index, &red, &green, &blue)) {
    const double width = annotEditor->GetBorderWidth(index);
    insetPoints = width >= 0 && width < 1000 ? 2 * width : 1;
  }
  const int inset = std::max(1, (int)(insetPoints * dpi / 72));
  const Gdiplus::RectF box((Gdiplus::REAL)(r.left + inset), (Gdiplus::REAL)(r.top + inset),
                           (Gdiplus::REAL)(r.right - r.left - 2 * inset),
                           (Gdiplus::REAL)(r.bottom - r.top - 2 * inset));
  if (box.Width <= 0 || box.Height <= 0 || !fontFamily) return;

  Gdiplus::StringFormat format;
  const int quadding = annotEditor->GetAlignment(index);
  format.SetAlignment(quadding == 1   ? Gdiplus::StringAlignmentCenter
                      : quadding == 2 ? Gdiplus::StringAlignmentFar
                                      : Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentNear);

  const double size = annotEditor->GetFontSize(index);
  // Points become pixels here: 12 at 96 dpi gives 16. Zero, negative or huge sizes give 0 and
  // select the automatic size below.
  double pixels = size > 0 && size < 10000 ? size * dpi / 72 : 0;
  if (pixels <= 0) {
    // Automatic size: most of the box's height, smaller when the text does not fit.
    pixels = 0.8 * box.Height;
    Gdiplus::Font probe(fontFamily, (Gdiplus::REAL)pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::RectF measured;
    graphics->MeasureString(text.c_str(), (INT)text.size(), &probe, Gdiplus::PointF(0, 0), &measured);
    if (measured.Width > 0 && measured.Height > 0) {
      // The tighter direction decides, and text is only ever shrunk. In a box 100 wide and 20 high
      // the start is 16 pixels; text measured 200 wide gives a factor of 0.5 and ends at 8.
      const double factor = std::min(box.Width / measured.Width, box.Height / measured.Height);
      if (factor < 1) pixels *= factor;
    }
  }
  if (!(pixels >= 1)) return;
  pixels = std::min(pixels, 4096.0);
  Gdiplus::Font font(fontFamily, (Gdiplus::REAL)pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  // GetColor may have filled these with the border's colour; resetting them makes black the
  // default for the text.
  red = green = blue = 0;
  annotEditor->GetTextColor(index, &red, &green, &blue);
  Gdiplus::SolidBrush brush(Gdiplus::Color(200, ColourByte(red), ColourByte(green), ColourByte(blue)));
  graphics->DrawString(text.c_str(), (INT)text.size(), &font, box, &format, &brush);
}

// --- invalidation ---

void CLayerWidget::InvalidateWidget(int objNum) {
  WidgetSpot spot;
  // A widget on a page that is not showing has nothing to repaint; its state is drawn when the
  // page comes into view.
  if (!book || !host || !host->m_hWnd || !Locate(objNum, &spot) || !book->IsPageVisible(spot.page)) return;
  const POINT origin = Origin();
  RECT r = ClientRectOf(spot.page, spot.rect);
  ::OffsetRect(&r, -origin.x, -origin.y);
  ::InflateRect(&r, 4, 4);
  // FALSE skips the background erase, so the page does not flicker.
  host->InvalidateRect(&r, FALSE);
}

void CLayerWidget::InvalidateFieldWidgets(int field) {
  if (!model) return;
  for (int w = 0; w < model->GetWidgetCount(field); ++w) InvalidateWidget(model->GetWidgetRef(field, w));
}

// Draws straight to the window, outside Paint, and blocks the calling thread for about half a
// second: five passes of 100 ms each. Only the outline is drawn, as the null brush leaves the
// widget's inside alone.
void CLayerWidget::FlashWidget(int objNum) {
  WidgetSpot spot;
  if (!book || !host || !host->m_hWnd || !Locate(objNum, &spot) || !book->IsPageVisible(spot.page)) return;
  const POINT origin = Origin();
  RECT r = ClientRectOf(spot.page, spot.rect);
  ::OffsetRect(&r, -origin.x, -origin.y);
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  // Orange on even passes and blue on odd ones, so it starts and ends with orange. GdiFlush sends
  // the batched drawing out before each sleep; without it a pass might not be seen.
  for (int i = 0; i < 5; ++i) {
    HPEN pen = ::CreatePen(PS_SOLID, 6, i % 2 == 0 ? RGB(255, 200, 120) : RGB(120, 200, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::GdiFlush();
    ::Sleep(100);
  }
  ::SelectObject(dc, oldBrush);
  ::ReleaseDC(host->m_hWnd, dc);
}

void CLayerWidget::ClearFocus(bool invalidate) {
  if (!focusedWidget) return;
  // The invalidation needs the object number, so it comes before the reset. The repaint runs later
  // and by then finds no focused widget, which removes the frame.
  if (invalidate) InvalidateWidget(focusedWidget);
  focusedWidget = 0;
}
