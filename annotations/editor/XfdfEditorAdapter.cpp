/*
 * Passes annotation calls on to a CPDFAnnotEditor and converts between the caller's types and the
 * editor's. Standard strings become C strings or ByteString objects on the way in, and the
 * editor's results are copied into standard strings on the way out, so the caller frees nothing.
 * Integer switches become bools, and a few results are renumbered or given a default. The only
 * state used is the editor pointer, which is not tested for null, so it must be set before any
 * call. Most methods are plain forwards; the border, dash, string and pop-up ones do some work of
 * their own.
 */
#include "annotations/editor/XfdfEditorAdapter.h"

#include <memory>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"

namespace {

// Takes ownership of s and deletes it after copying, so it must only get strings that the caller
// has to free. Copying by length keeps zero bytes, and null gives an empty string.
std::string takeText(ByteString* s) {
  std::string out = s ? std::string(s->data, (size_t)s->length) : std::string();
  delete s;
  return out;
}

}  // namespace

// The editor reports success with any value from 0 up, so its 0 has to become 1 here and a
// negative result 0.
int XfdfEditorAdapter::LockPage(int page) { return editor->LockPage(page) >= 0 ? 1 : 0; }

void XfdfEditorAdapter::UnlockPage() { editor->UnlockPage(); }

int XfdfEditorAdapter::GetAnnotCount() { return editor->GetAnnotCount(); }

std::string XfdfEditorAdapter::GetAnnotSubtype(int index) {
  // The string is copied but not deleted, unlike the one in GetAnnotNameEntry. Do not route it
  // through takeText, which would free it.
  ByteString* s = editor->GetAnnotSubtype(index);
  return s ? std::string(s->data, (size_t)s->length) : std::string();
}

int XfdfEditorAdapter::GetAnnotFlags(int index) { return editor->GetAnnotFlags(index); }

// The outputs are zeroed first, so they hold a defined, empty rectangle even if the editor writes
// nothing to them.
void XfdfEditorAdapter::GetAnnotRect(int index, double* x1, double* y1, double* x2, double* y2) {
  *x1 = *y1 = *x2 = *y2 = 0;
  editor->GetAnnotRect(index, x1, y1, x2, y2, false);
}

void XfdfEditorAdapter::GetAnnotBorder(int index, double* width, int* style) {
  *width = editor->GetBorderWidth(index);
  // The editor's styles are shifted down by one: 1 becomes 0 and 3 becomes 2. Zero or a negative
  // value also becomes 0, so an unset style reads the same as the first one.
  int s = editor->GetBorderStyle(index);
  *style = s > 0 ? s - 1 : 0;
}

// Decided by the page-drawn flag, not by the subtype. An index without an annotation gives false.
bool XfdfEditorAdapter::IsLinkLike(int index) {
  PdfAnnot* a = editor->GetAnnot(index);
  return a && (a->flags & annotFlagPageDrawn);
}

bool XfdfEditorAdapter::HasAnnotEntry(int index, const char* key) {
  return editor->HasAnnotEntry(index, key);
}

// The return value separates a missing entry (false) from one that is present but empty (true);
// out is empty in both cases.
bool XfdfEditorAdapter::GetAnnotString(int index, const char* key, std::wstring& out) {
  out.clear();
  ByteString* s = editor->GetAnnotString(index, key);
  if (!s) return false;
  // The conversion takes over s, so only the wide buffer is freed here. Deleting s as well would
  // free it twice.
  wchar_t* wide = pdfTextToNewWideTaking(s);
  out = wide;
  delete[] wide;
  return true;
}

std::string XfdfEditorAdapter::GetAnnotNameEntry(int index, const char* key) {
  return takeText(editor->GetAnnotNameEntry(index, key));
}

int XfdfEditorAdapter::GetAnnotBool(int index, const char* key) { return editor->GetAnnotBool(index, key); }

int XfdfEditorAdapter::GetPopupRef(int index) { return editor->GetPopupRef(index); }

int XfdfEditorAdapter::FindAnnotByRef(int objNum) { return editor->FindAnnotByRef(objNum); }

int XfdfEditorAdapter::FindAnnotByName(const std::string& name, int lock) {
  return editor->FindAnnotByName(name.c_str(), lock != 0);
}

double XfdfEditorAdapter::GetOpacity(int index) { return editor->GetOpacity(index); }

int XfdfEditorAdapter::GetColor(int index, double* r, double* g, double* b) {
  return editor->GetColor(index, r, g, b);
}

int XfdfEditorAdapter::GetFillColor(int index, double* r, double* g, double* b) {
  return editor->GetFillColor(index, r, g, b);
}

// Returns the full length of the pattern, even when fewer values fit. With four dashes and a
// capacity of 2, two are written and 4 is returned, so a caller must not read past its own
// capacity.
int XfdfEditorAdapter::GetBorderDash(int index, double* dash, int capacity) {
  int count = editor->GetBorderDash(index, nullptr);
  if (dash && capacity > 0 && count > 0) {
    // The editor's call takes no capacity and could overrun a short buffer, so the whole pattern
    // is read into a vector of the right size first.
    std::vector<double> all((size_t)count);
    editor->GetBorderDash(index, all.data());
    for (int i = 0; i < count && i < capacity; ++i) dash[i] = all[(size_t)i];
  }
  return count;
}

// The result is the editor's number of paths, not of coordinates; GetPoints then reads one path at
// a time.
int XfdfEditorAdapter::GetPointCount(int index) { return editor->GetPathCount(index); }

// No capacity is passed along, so the buffer must already be large enough for the chosen path.
int XfdfEditorAdapter::GetPoints(int index, int path, double* buffer) {
  return editor->GetPoints(index, path, buffer);
}

int XfdfEditorAdapter::CreateTextAnnot(int r, int g, int b, const std::wstring& contents,
                                       const std::wstring& subject, double x, double y, double opacity) {
  return editor->CreateTextAnnot(r, g, b, contents.c_str(), subject.c_str(), x, y, opacity);
}

int XfdfEditorAdapter::CreateMarkupAnnot(const char* subtype, int r, int g, int b,
                                         const std::wstring& contents, const std::wstring& subject, double x1,
                                         double y1, double x2, double y2, double opacity) {
  return editor->CreateMarkupAnnot(subtype, r, g, b, contents.c_str(), subject.c_str(), x1, y1, x2, y2,
                                   opacity);
}

int XfdfEditorAdapter::SetPoints(int index, const double* points, int count, int replace) {
  return editor->SetPoints(index, points, count, replace != 0);
}

int XfdfEditorAdapter::SetAnnotRect(int index, int flag, double x1, double y1, double x2, double y2) {
  return editor->SetAnnotRect(index, flag != 0, x1, y1, x2, y2);
}

void XfdfEditorAdapter::SetTextColor(int index, double r, double g, double b) {
  editor->SetTextColor(index, r, g, b);
}

void XfdfEditorAdapter::SetColor(int index, double r, double g, double b) {
  editor->SetColor(index, r, g, b);
}

void XfdfEditorAdapter::SetFillColor(int index, double r, double g, double b) {
  editor->SetFillColor(index, r, g, b);
}

void XfdfEditorAdapter::SetAlignment(int index, int alignment) { editor->SetAlignment(index, alignment); }

void XfdfEditorAdapter::SetFontSize(int index, double size) { editor->SetFontSize(index, size); }

void XfdfEditorAdapter::SetFontName(int index, const std::wstring& family) {
  // The UTF-8 copy belongs to this function and is freed on return; the editor is only lent the
  // pointer for the call.
  std::unique_ptr<ByteString> name(wideToUtf8(family.c_str()));
  editor->SetFontName(index, name.get());
}

void XfdfEditorAdapter::SetBorder(int index, int style, const double* dash, int dashCount, double width) {
  editor->SetBorder(index, style, dash, dashCount, width);
}

void XfdfEditorAdapter::SetAnnotString(int index, const char* key, const std::wstring& value) {
  editor->SetAnnotStringW(index, key, value.c_str());
}

void XfdfEditorAdapter::SetAnnotName(int index, const std::string& ansiName) {
  // An empty name is handed on as null, not as a zero-length string. SetAnnotIcon makes no such
  // change and passes an empty name as it is.
  editor->SetAnnotName(index, ansiName.empty() ? nullptr : ansiName.c_str());
}

void XfdfEditorAdapter::SetAnnotIcon(int index, const char* key, const std::string& name) {
  editor->SetAnnotIcon(index, key, name.c_str());
}

void XfdfEditorAdapter::SetAnnotContents(int index, const std::wstring& contents) {
  editor->SetAnnotContents(index, contents.c_str());
}

// The unnamed third parameter is ignored.
int XfdfEditorAdapter::CreatePopup(int index, int open, int, double x1, double y1, double x2, double y2) {
  // An annotation that already has its pop-up (imported a second time, or into a copy that
  // holds it) gets that one moved and opened, not a second one beside it.
  const int existingRef = editor->GetPopupRef(index);
  // The reference is an object number, while the setters below need an index, hence the search. If
  // it finds nothing, the code goes on to create a new pop-up.
  const int existing = existingRef > 0 ? editor->FindAnnotByRef(existingRef) : -1;
  // The second test covers an annotation whose pop-up entry leads back to itself: without it, the
  // annotation would be moved to the pop-up's rectangle.
  if (existing >= 0 && existing != index) {
    editor->SetAnnotRect(existing, false, x1, y1, x2, y2);
    // Written for both values, so a pop-up that was open is closed when open is 0.
    editor->SetAnnotBool(existing, "Open", open != 0);
    return existingRef;
  }
  return editor->CreatePopup(index, open, x1, y1, x2, y2);
}
