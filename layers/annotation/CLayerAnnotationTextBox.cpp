// The in-place editing of a free text (a text box or a typewriter text): the one text editor
// window is laid over the annotation in its font, size, colours, alignment and rotation, the
// PDF annotation is hidden while it is up, and the typed text is stored into the annotation, its
// PDF annotation and its talk at the end.
#include <windows.h>

#include <cmath>
#include <string>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/content/settings/EngineSettings.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/AnnotNoticeRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"
#include "talk/CTalk.h"
#include "talk/CTalkClient.h"
#include "talk/FaceFont.h"

namespace {

// Resource string with the fallback face text, which FallbackFaces splits into the names tried
// when the annotation's own font cannot be made.
constexpr UINT kStringFallbackFace = 3801;
// The annotation's own drawing leaves its text out while the editor shows it.
constexpr uint32_t kEditedInPlace = 0x10000;

// Widens byte by byte without a code page. The step through unsigned char matters for bytes above
// 0x7F: 0xE9 becomes 0x00E9 and is not sign-extended to 0xFFE9. Null gives an empty string.
std::wstring Widen(const char* text) {
  std::wstring out;
  for (const char* p = text; p && *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

// Both spellings of the intent are accepted; an annotation without an intent is treated as a text
// box.
bool IsTypewriterIntent(const ByteString* intent) {
  return intent && (intent->compare("FreeTextTypewriter") == 0 || intent->compare("FreeTextTypeWriter") == 0);
}

}  // namespace

// Reads all it needs from the PDF annotation under one page lock, hides the annotation, makes the
// font and then sets up the shared editor window. True means the editor is up; every false return
// leaves the annotation visible.
bool CLayerAnnotation::BeginTextBoxEdit(CTavroAnnotation* annot) {
  CPDFAnnotEditor* editor = Editor();
  if (!annot || annot->type != kAnnotTypeFreeText || !book || !editor || !host || !host->m_hWnd) return false;
  const std::wstring contents = annot->contents;
  if (annot->objNum <= 0 || editor->LockPage(annot->page) == -1) return false;
  const int index = editor->FindAnnotByRef(annot->objNum);
  if (index < 0) {
    editor->UnlockPage();
    return false;
  }
  const double pdfFontSize = editor->GetFontSize(index);
  const int alignment = editor->GetAlignment(index);
  const int annotRotation = editor->GetRotation(index);
  double crop[4] = {0, 0, 0, 0};
  int pageRotation = 0;
  if (!book->GetPageBox(annot->page, crop, &pageRotation)) pageRotation = 0;
  const int relative = kv::layers::RelativeRotation(pageRotation, annotRotation);
  // The annotation's and the view's rotation are added and brought into 0 to 359: 270 + 180 gives
  // 450 and then 90, while -90 gives 270.
  const int editorRotation = ((annotRotation + book->GetViewRotation()) % 360 + 360) % 360;
  ByteString* intent = editor->GetAnnotNameEntry(index, "IT");
  const bool typewriter = IsTypewriterIntent(intent);
  delete intent;
  double r = 0, g = 0, b = 0;
  // -1 stands for no border colour. The border width then counts as 0, so the text is not inset.
  const int32_t colour = editor->GetColor(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : -1;
  const double bw = colour != -1 ? editor->GetBorderWidth(index) : 0;
  const int borderPixels = kv::layers::BorderPixels(bw, book->GetViewDpi());
  // Hidden so that the page does not show the old text under the editor. CommitTextBoxEdit,
  // CloseTextBoxEditor or the failure path below makes it visible again.
  editor->SetAnnotHidden(index, true);
  const int32_t textColour =
      editor->GetTextColor(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : 0;
  double rect[4] = {0, 0, 0, 0};
  editor->GetAnnotRect(index, &rect[0], &rect[1], &rect[2], &rect[3], true);
  // The text keeps 1.5 line widths from each edge: a border of 2 insets the box by 3 on every
  // side. DrawTextBoxFrame uses the same factor and has to stay in step.
  const double inset = 1.5 * bw;
  const double boxRect[4] = {rect[0] + inset, rect[1] + inset, rect[2] - inset, rect[3] - inset};
  // The editor's layout works in tenths of a page unit, so a width of 100.5 becomes 1005.
  const int w10 = static_cast<int>((boxRect[2] - boxRect[0]) * 10);
  const int h10 = static_cast<int>((boxRect[3] - boxRect[1]) * 10);
  double extent[4];
  kv::layers::TextBoxExtent(boxRect, crop, relative, typewriter, extent);
  RECT client = book->PageToViewRect(annot->page, extent);
  client = NormalizedRect(client);
  client.right += 1;
  client.bottom += 1;
  int tenths =
      std::isfinite(pdfFontSize) && std::fabs(pdfFontSize) < 1e5 ? static_cast<int>(pdfFontSize * 10) : 0;
  // A missing, unreadable or tiny size falls back to 120 tenths, which is 12 points. The check
  // above keeps values that are not finite or are huge out of the cast.
  if (tenths == 0) tenths = 120;
  ByteString* fontName = editor->GetFontName(index);
  std::string pdfName = fontName ? std::string(fontName->data) : std::string();
  delete fontName;
  // The page is released before any font or window is made, and index must not be used after this
  // point.
  editor->UnlockPage();
  if (annot->viewerDrawn) annot->flags |= kEditedInPlace;

  // The face: the engine's aliases of installed fonts, the standard PDF names, else the name.
  int bold = 0, italic = 0;
  // Stays empty when the PDF names no font, which leads directly to the fallback faces below.
  std::wstring face;
  if (!pdfName.empty()) {
    ByteString* alias = nullptr;
    if (gEngineSettings) {
      ByteString key(pdfName.c_str());
      bool b = false, i = false;
      alias = gEngineSettings->findSystemFontAlias(&key, &b, &i);
      bold = b ? 1 : 0;
      italic = i ? 1 : 0;
    }
    if (alias) {
      face = Widen(alias->data);
      delete alias;
    } else if (const char* standard = MapStandardFontName(pdfName.c_str(), &bold, &italic)) {
      face = Widen(standard);
    } else {
      face = Widen(pdfName.c_str());
    }
  }
  HFONT font = nullptr;
  if (face.empty() || !CreateFaceFont(&font, tenths, face.c_str(), bold, italic)) {
    font = nullptr;
    CString fallback;
    if (!fallback.LoadString(kStringFallbackFace)) fallback.Empty();
    // The first face that yields a font wins. The fallback faces are tried without bold or italic,
    // and font is set back to null after each failure so that the test below is reliable.
    for (const std::wstring& name : kv::layers::FallbackFaces(static_cast<LPCWSTR>(fallback)))
      if (CreateFaceFont(&font, tenths, name.c_str(), FALSE, FALSE) && font)
        break;
      else
        font = nullptr;
  }
  if (!font) {
    // Takes back both ways of hiding the annotation. The page is locked and the annotation
    // searched again, because the earlier index belonged to a lock already released.
    annot->flags &= ~kEditedInPlace;
    if (editor->LockPage(annot->page) != -1) {
      const int again = editor->FindAnnotByRef(annot->objNum);
      if (again >= 0) editor->SetAnnotHidden(again, false);
      editor->UnlockPage();
    }
    return false;
  }
  // The font was made only to learn which face and metrics the system really gives; the editor
  // receives the description, so the handle is deleted at once.
  LOGFONTW logFont = {};
  ::GetObjectW(font, sizeof logFont, &logFont);
  ::DeleteObject(font);
  TB_FontDesc desc;
  desc.face = std::u16string(reinterpret_cast<const char16_t*>(logFont.lfFaceName));
  desc.height = logFont.lfHeight;
  desc.weight = logFont.lfWeight;
  desc.italic = logFont.lfItalic != 0;
  desc.charSet = logFont.lfCharSet;
  // The window is created at the first edit and kept. Everything that differs between annotations
  // is therefore set again below, not just in the constructor.
  if (!textBoxEditor) {
    textBoxEditor = new TB_Edit(&desc, static_cast<uint32_t>(alignment) | 0x400);
    textBoxEditor->CreateEditor(host, client);
  }
  TB_Edit* edit = textBoxEditor;
  activeEditor = edit;
  // The text of the previous edit is removed before font and layout change; the new text goes in
  // only after layout, page rectangle and rotation are set.
  edit->SetText(u"");
  edit->SetFontName(desc);
  edit->SetAlignment(static_cast<uint32_t>(alignment) | 0x400);
  ::MoveWindow(edit->m_hWnd, client.left, client.top, client.right - client.left, client.bottom - client.top,
               TRUE);
  // Rounded to whole points, so 11.5 becomes 12, while the font itself was made from tenths.
  edit->fontSize =
      std::isfinite(pdfFontSize) && std::fabs(pdfFontSize) < 1e5 ? static_cast<int>(pdfFontSize + 0.5) : 0;
  edit->borderWidth = borderPixels;
  edit->borderColor = static_cast<COLORREF>(colour);
  edit->SetBackColor(static_cast<COLORREF>(-1));
  edit->SetTextColor(static_cast<COLORREF>(textColour));
  const int ew = static_cast<int>((extent[2] - extent[0]) * 10),
            eh = static_cast<int>((extent[3] - extent[1]) * 10);
  // At 90 or 270 degrees the text runs along the other side, so width and height change places: a
  // box of 100 by 20 is laid out as 200 by 1000 tenths.
  const bool odd = (editorRotation / 90) % 2 == 1;
  edit->Layout(odd ? RECT{0, 0, eh, ew} : RECT{0, 0, ew, eh});
  edit->SetPageRect(client);
  edit->SetRotation(editorRotation);
  edit->SetText(std::u16string(contents.begin(), contents.end()));
  edit->showFrame = TRUE;
  edit->fitFrameToText = typewriter ? TRUE : FALSE;
  // The frame comes from the inset box, not from the wider extent the window covers, and is
  // converted only after layout and rotation are in place.
  const TB_Rect frame = edit->ContentToWindow(odd ? TB_Rect{0, 0, h10, w10} : TB_Rect{0, 0, w10, h10});
  edit->frameRect = RECT{frame.left, frame.top, frame.right, frame.bottom};
  ::SetFocus(edit->m_hWnd);
  ::ShowWindow(edit->m_hWnd, SW_SHOW);
  return true;
}

// Stores the typed text and normally leaves the editor open; CloseTextBoxEditor puts it away. It
// finds the annotation through the selection, so it must run before the selection is cleared,
// otherwise the text is not stored.
void CLayerAnnotation::CommitTextBoxEdit() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument() || !activeEditor) return;
  const auto selected = Selection();
  if (selected.size() != 1 || selected.front().first->type != kAnnotTypeFreeText) return;
  CTavroAnnotation* annot = selected.front().first;
  const int id = selected.front().second;
  const std::u16string typed = activeEditor->GetText();
  const std::wstring text(typed.begin(), typed.end());
  // A typewriter text left empty is deleted, while an empty text box is kept as an annotation with
  // empty contents.
  if (text.empty() && annot->IsTypewriter()) {
    DeleteSelectedAnnots();
    ClearSelection();
    TB_Edit* edit = activeEditor;
    // Cleared before the window is hidden: hiding sends messages, and a call coming back into the
    // commit or close method then finds no active editor and returns.
    activeEditor = nullptr;
    ::ShowWindow(edit->m_hWnd, SW_HIDE);
    edit->InvalidateArea(10, 10, FALSE, nullptr);
    return;
  }
  // Unchanged text leaves the document unmodified. The PDF annotation remains hidden at this
  // point, and CloseTextBoxEditor shows it.
  if (text == annot->contents) return;
  annot->SetContents(text.c_str());
  annot->ReleaseAppearanceImage(book);
  if (CTalkClient* talks = TalkClient(); talks && !annot->talkId.empty())
    if (CTalk* talk = talks->FindTalk(annot->talkId.c_str())) {
      // The talk follows the annotation: its field takes the new text and its appearance is made
      // from the annotation, whose contents therefore had to be set first.
      talk->SetFieldValue(nullptr, text.c_str());
      talk->SetAppearance(annot->page, annot->ToXmlString());
      talks->modified = TRUE;
    }
  if (annot->viewerDrawn) annot->flags &= ~kEditedInPlace;
  CPDFAnnotEditor* editor = Editor();
  if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
    const int index = editor->FindAnnotByRef(annot->objNum);
    if (index >= 0) {
      editor->SetAnnotHidden(index, false);
      editor->SetAnnotContents(index, text.c_str());
      double r[4];
      // The editor may have changed the rectangles with the contents, so both are read back. The
      // last argument selects between them: false gives the outer box, true the inner one.
      if (editor->GetAnnotRect(index, &r[0], &r[1], &r[2], &r[3], false))
        annot->SetBBox(r[0], r[1], r[2], r[3]);
      if (editor->GetAnnotRect(index, &r[0], &r[1], &r[2], &r[3], true))
        annot->SetInnerRect(r[0], r[1], r[2], r[3]);
      RefreshPopupNote(annot);
    }
    editor->UnlockPage();
  }
  // The editor's changes are flushed before the notice goes out, since its receivers may redraw or
  // save.
  book->FlushAnnotChanges();
  manager->SetModified(true);
  Notify(kBookAnnotsChanged,
         static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, id)), true);
  book->SetModified(true);
}

// Hides the editor and makes the annotation visible again without storing any text, so a commit
// has to come first.
void CLayerAnnotation::CloseTextBoxEditor() {
  if (!activeEditor || !HasDocument()) return;
  const auto selected = Selection();
  if (selected.size() != 1) return;
  // Taken before ClearSelection below, as the selection is the only link from the editor to its
  // annotation.
  CTavroAnnotation* annot = selected.front().first;
  TB_Edit* edit = activeEditor;
  activeEditor = nullptr;
  ::ShowWindow(edit->m_hWnd, SW_HIDE);
  ClearSelection();
  edit->InvalidateArea(10, 10, FALSE, nullptr);
  // Undoes what BeginTextBoxEdit did to hide the text. After a commit with changes this is a
  // repetition without effect; after one with unchanged text it is the step that brings the
  // annotation back.
  if (annot->viewerDrawn) annot->flags &= ~kEditedInPlace;
  CPDFAnnotEditor* editor = Editor();
  if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
    const int index = editor->FindAnnotByRef(annot->objNum);
    if (index >= 0) editor->SetAnnotHidden(index, false);
    editor->UnlockPage();
  }
  book->FlushAnnotChanges();
}

// Draws border and fill while the editor is up. It measures the space the text now takes in
// pixels, turns that back into a page rectangle and draws either the stored box or, if the text
// has outgrown it, the larger one.
void CLayerAnnotation::DrawTextBoxFrame(HDC dc) {
  if (!activeEditor || !dc) return;
  const auto selected = Selection();
  if (selected.size() != 1 || selected.front().first->type != kAnnotTypeFreeText) return;
  CTavroAnnotation* annot = selected.front().first;
  const double lw = annot->GetLineWidth();
  const bool line = lw > 0 && annot->color != -1;
  // Without a visible line and without a fill there is nothing to draw around the text.
  if ((!line && annot->fillColor == -1) || !(activeEditor->showFrame || activeEditor->fitFrameToText)) return;
  const TB_Rect text = activeEditor->GetTextFrameRect();
  // Joined with the frame set at the start of editing, so the area never falls below the original
  // box when the text is short.
  RECT joined = {text.left, text.top, text.right, text.bottom};
  ::UnionRect(&joined, &joined, &activeEditor->frameRect);
  const int w = joined.right - joined.left, h = joined.bottom - joined.top;
  double inner[4];
  annot->GetInnerRect(inner);
  // The same inset as in BeginTextBoxEdit; r2 below adds it again after the way back to page
  // coordinates.
  const double shrunk[4] = {inner[0] + 1.5 * lw, inner[1] + 1.5 * lw, inner[2] - 1.5 * lw,
                            inner[3] - 1.5 * lw};
  const RECT view = NormalizedRect(book->PageToViewRect(annot->page, shrunk));
  int rotation = 0;
  double crop[4];
  book->GetPageBox(annot->page, crop, &rotation);
  const kv::layers::PixelRect sized = kv::layers::ResizeKeepingCorner(
      {view.left, view.top, view.right, view.bottom}, w, h, activeEditor->geometry.quarterTurns * 90);
  int page = annot->page;
  const PageRect back = book->ViewToPageRect(RECT{sized.left, sized.top, sized.right, sized.bottom}, &page);
  // Page and view axes can run in opposite directions or be rotated, so the corners are sorted
  // before the margin is added outwards.
  double r2[4] = {std::fmin(back.x0, back.x1) - 1.5 * lw, std::fmin(back.y0, back.y1) - 1.5 * lw,
                  std::fmax(back.x0, back.x1) + 1.5 * lw, std::fmax(back.y0, back.y1) + 1.5 * lw};
  // Growth in one direction is enough to use the larger rectangle.
  const bool grown = r2[2] - r2[0] > inner[2] - inner[0] || r2[3] - r2[1] > inner[3] - inner[1];
  if (!annot->viewerDrawn) {
    // The PDF annotation is hidden while the editor is up, so its frame and fill are drawn here:
    // around the text as it grows, the line centred on the box's edge.
    const double* frame = grown ? r2 : inner;
    // Moved in by half the line width: with a width of 2 the edge lies 1 inside the frame.
    const double edge[4] = {frame[0] + lw / 2, frame[1] + lw / 2, frame[2] - lw / 2, frame[3] - lw / 2};
    const RECT box = NormalizedRect(book->PageToViewRect(annot->page, edge));
    const int pen = line ? kv::layers::BorderPixels(lw, book->GetViewDpi()) : 0;
    HBRUSH fill =
        annot->fillColor != -1 ? ::CreateSolidBrush(static_cast<COLORREF>(annot->fillColor)) : nullptr;
    HPEN stroke = pen > 0 ? ::CreatePen(PS_INSIDEFRAME, pen, static_cast<COLORREF>(annot->color)) : nullptr;
    // Stock objects stand in for a missing fill or line, so that the brush or pen already in the
    // device context is not used by accident.
    HGDIOBJ oldBrush = ::SelectObject(dc, fill ? static_cast<HGDIOBJ>(fill) : ::GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc, stroke ? static_cast<HGDIOBJ>(stroke) : ::GetStockObject(NULL_PEN));
    ::Rectangle(dc, box.left, box.top, box.right + 1, box.bottom + 1);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    // Deleted only after the old pen and brush are selected back, because GDI objects must not be
    // deleted while selected. The stock objects are not deleted.
    if (stroke) ::DeleteObject(stroke);
    if (fill) ::DeleteObject(fill);
    return;
  }
  if (grown) {
    double box[4];
    annot->GetBBox(box);
    // The larger rectangles are lent to the annotation just for this drawing, the outer one a line
    // width wider on each side, and the stored ones are put back after it. Painting thus does not
    // change the document.
    annot->SetInnerRect(r2[0], r2[1], r2[2], r2[3]);
    annot->SetBBox(r2[0] - lw, r2[1] - lw, r2[2] + lw, r2[3] + lw);
    annot->DrawOnDC(book, dc, nullptr, 0, FALSE);
    annot->SetInnerRect(inner[0], inner[1], inner[2], inner[3]);
    annot->SetBBox(box[0], box[1], box[2], box[3]);
  } else {
    annot->DrawOnDC(book, dc, nullptr, 0, FALSE);
  }
}
