// The editor's entry accessors: getters read through the engine annotation under the document
// lock; setters write the writable dictionary (stamping /M), rebuild the appearance and record
// the old and the new area.
#include <cstring>
#include <utility>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/EditorObjects.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/AnnotColor.h"
#include "engine/document/annots/AnnotIcon.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"

// Gives index-based access to the entries of the locked page's annotations; the caller must hold
// the page lock, and an index without an annotation ends in a default or 0. Reads go through
// fetchAnnotDict, which sees edits the writer still holds. Simple setters hand their change to
// editEntry as a lambda. Setters whose rebuild depends on the result, the old value or the old
// area lock and call writableDict themselves. In editEntry, refit -1 skips the rebuild, 0
// rebuilds, and 1 rebuilds with refitting; the result is the edit's own answer, or 0 without a
// writable dictionary.
template <class Edit>
int CPDFAnnotEditor::editEntry(int index, int refit, Edit edit) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  // Fetched inside the lock and passed to both the edit and the rebuild, so the new appearance is
  // drawn from the values just written.
  PdfDict* dict = writableDict(a, true);
  int result = 0;
  if (dict) {
    result = edit(a, dict);
    // Runs whatever the edit answered; a setter that must skip the rebuild after a failed edit
    // cannot use this frame, as SetPoints shows.
    if (refit >= 0) RebuildAppearance(a, dict, refit != 0);
  }
  document->unlock();
  return result;
}

// --- getters ---

int CPDFAnnotEditor::GetAnnotRect(int index, double* x0, double* y0, double* x1, double* y1, bool exact) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  *x0 = a->xMin, *y0 = a->yMin, *x1 = a->xMax, *y1 = a->yMax;
  if (!exact) return 1;
  document->lock();
  ScopedObject dict;
  fetchAnnotDict(a, &dict);
  int points = dict.isDict() ? a->getGeometryBounds(dict.getDict(), x0, y0, x1, y1) : 0;
  document->unlock();
  return points;
}

// Copies the name the engine annotation keeps in memory, without reading /NM from the dictionary,
// so a change to the name has to go through setUniqueName to show up here.
ByteString* CPDFAnnotEditor::GetAnnotName(int index) {
  PdfAnnot* a = annotAt(index);
  return a && a->uniqueName ? a->uniqueName->copy() : nullptr;
}

namespace {

// The entry of an annotation's dictionary, resolved (null object when absent).
struct EntryReader {
  ScopedObject dict, value;
};

}  // namespace

// The entry is resolved under the lock, then copied from the reader's own value. An entry of
// another type, a name for instance, answers null just like a missing one.
ByteString* CPDFAnnotEditor::GetAnnotString(int index, const char* key) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return nullptr;
  EntryReader r;
  document->lock();
  fetchAnnotDict(a, &r.dict);
  if (r.dict.isDict()) r.dict.getDict()->lookup(key, &r.value);
  document->unlock();
  return r.value.isString() ? r.value.getString()->copy() : nullptr;
}

// The counterpart of GetAnnotString for entries stored as PDF names: a key that holds a string
// answers null here, so the caller must know which type the key uses.
ByteString* CPDFAnnotEditor::GetAnnotNameEntry(int index, const char* key) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return nullptr;
  EntryReader r;
  document->lock();
  fetchAnnotDict(a, &r.dict);
  if (r.dict.isDict()) r.dict.getDict()->lookup(key, &r.value);
  document->unlock();
  return r.value.isName() ? new ByteString(r.value.getName()) : nullptr;
}

// A missing key and a value that is not an integer both give defaultValue, so the caller cannot
// tell them apart.
int CPDFAnnotEditor::GetAnnotInt(int index, const char* key, int defaultValue) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return defaultValue;
  EntryReader r;
  document->lock();
  fetchAnnotDict(a, &r.dict);
  if (r.dict.isDict()) r.dict.getDict()->lookup(key, &r.value);
  document->unlock();
  return r.value.isInt() ? r.value.getInt() : defaultValue;
}

// The third answer, -1, keeps an absent entry apart from a stored false; testing the result as a
// plain truth value would take absent for true.
int CPDFAnnotEditor::GetAnnotBool(int index, const char* key) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return -1;
  EntryReader r;
  document->lock();
  fetchAnnotDict(a, &r.dict);
  if (r.dict.isDict()) r.dict.getDict()->lookup(key, &r.value);
  document->unlock();
  return r.value.isBool() ? (r.value.getBool() ? 1 : 0) : -1;
}

int CPDFAnnotEditor::GetPopupRef(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  EntryReader r;
  document->lock();
  fetchAnnotDict(a, &r.dict);
  // Read unresolved, because the object number is in the link itself; lookup would follow it and
  // hand back the popup's dictionary, which does not carry the number.
  if (r.dict.isDict()) r.dict.getDict()->lookupRaw("Popup", &r.value);
  document->unlock();
  return linkedObjNum(r.value);
}

// Without an /IC array the conversion is not called and r, g and b stay as the caller left them,
// so they may be used only after a result of 1.
int CPDFAnnotEditor::GetInteriorColorEntry(int index, double* r, double* g, double* b) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  EntryReader e;
  document->lock();
  fetchAnnotDict(a, &e.dict);
  if (e.dict.isDict()) e.dict.getDict()->lookup("IC", &e.value);
  document->unlock();
  return e.value.isArray() && colorArrayToRgb(&e.value, r, g, b) > 0 ? 1 : 0;
}

// Has two different fallbacks: 0.0 when the index has no annotation, but 1.0, fully opaque, when
// the annotation has no readable dictionary. That is why it does not use readEngineEntry, which
// would answer 0.0 for the second case too.
double CPDFAnnotEditor::GetOpacity(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0.0;
  ScopedObject dict;
  document->lock();
  fetchAnnotDict(a, &dict);
  double opacity = dict.isDict() ? a->getOpacity(dict.getDict()) : 1.0;
  document->unlock();
  return opacity;
}

// The result type is whatever the passed lambda returns, and without a dictionary a
// value-initialised one is answered: 0, 0.0 or a null pointer. The lambda runs with the document
// lock held and must not keep the dictionary pointer, since the fetched object lives only until
// this method returns.
template <class Read>
auto CPDFAnnotEditor::readEngineEntry(PdfAnnot* a, Read read) -> decltype(read(nullptr)) {
  document->lock();
  ScopedObject dict;
  fetchAnnotDict(a, &dict);
  auto result = dict.isDict() ? read(dict.getDict()) : decltype(read(nullptr))();
  document->unlock();
  return result;
}

// The result is the engine's own answer; the outputs are not touched here when there is no
// annotation or dictionary.
int CPDFAnnotEditor::GetColor(int index, double* r, double* g, double* b) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return a->getColor(d, r, g, b); });
}

int CPDFAnnotEditor::GetFillColor(int index, double* r, double* g, double* b) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return a->getFillColor(d, r, g, b); });
}

int CPDFAnnotEditor::GetTextColor(int index, double* r, double* g, double* b) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return a->getTextColor(d, r, g, b); });
}

ByteString* CPDFAnnotEditor::GetFontName(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return nullptr;
  return readEngineEntry(a, [&](PdfDict* d) -> ByteString* { return d ? a->getFontName(d) : nullptr; });
}

double CPDFAnnotEditor::GetFontSize(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0.0;
  return readEngineEntry(a, [&](PdfDict* d) { return d ? a->getFontSize(d) : 0.0; });
}

int CPDFAnnotEditor::GetAlignment(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return d ? a->getAlignment(d) : 0; });
}

// Subtracts the annotation's own rotation from the page's and brings the difference into 0..359.
int CPDFAnnotEditor::GetRotation(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  int own = readEngineEntry(a, [&](PdfDict* d) { return d ? a->getRotation(d) : 0; });
  // In 64 bits: a stored /Rotate may be any integer.
  long long r = (long long)pageRotation(currentPage) - own;
  // The remainder of a negative number is negative or zero in C++, so this case is folded
  // separately. Page 90 and own 180 give r = -90, then 359 - (89 % 360) = 270. With r = -360 it is
  // 359 - 359 = 0, so whole turns do not come out as 360.
  if (r < 0) return (int)(359 - ((-r - 1) % 360));
  return (int)(r % 360);
}

// The engine counts styles from 0 and the editor from 1, which leaves 0 free to mean that there is
// no border style. SetBorder subtracts the same 1: dashed is 2 here and 1 in the engine.
int CPDFAnnotEditor::GetBorderStyle(int index) {
  PdfAnnot* a = annotAt(index);
  return a && a->borderStyle ? a->borderStyle->style + 1 : 0;
}

double CPDFAnnotEditor::GetBorderWidth(int index) {
  PdfAnnot* a = annotAt(index);
  return a && a->borderStyle ? a->borderStyle->width : 0.0;
}

// Writes the whole dash array without asking for the buffer's size. Call it with a null dash first
// to learn the count, then with room for that many doubles.
int CPDFAnnotEditor::GetBorderDash(int index, double* dash) {
  PdfAnnot* a = annotAt(index);
  if (!a || !a->borderStyle) return 0;
  int count = a->borderStyle->dashCount;
  if (dash && count > 0 && a->borderStyle->dash)
    memcpy(dash, a->borderStyle->dash, sizeof(double) * (size_t)count);
  return count;
}

int CPDFAnnotEditor::GetPathCount(int index) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return d ? a->getPathCount(d) : 0; });
}

// Writes into points without being told its size, so the caller must provide enough room for the
// path it asks for.
int CPDFAnnotEditor::GetPoints(int index, int path, double* points) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  return readEngineEntry(a, [&](PdfDict* d) { return d ? a->getPathPoints(d, path, points) : 0; });
}

// The engine knows the main action by the trigger "/", so a null or empty trigger is translated to
// it.
LinkAction* CPDFAnnotEditor::GetAnnotAction(int index, const char* trigger) {
  PdfAnnot* a = annotAt(index);
  if (!a) return nullptr;
  return a->getAction(trigger && *trigger ? trigger : "/");
}

// --- setters with appearance rebuild ---

int CPDFAnnotEditor::SetColor(int index, double r, double g, double b) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) { return a->setColor(d, r, g, b); });
}

int CPDFAnnotEditor::SetFillColor(int index, double r, double g, double b) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) { return a->setFillColor(d, r, g, b); });
}

int CPDFAnnotEditor::SetTextColor(int index, double r, double g, double b) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) {
    a->setTextColor(d, r, g, b);
    return 1;
  });
}

// A null name is passed on as a null pointer, leaving its meaning to the engine's setter.
int CPDFAnnotEditor::SetFontName(int index, const ByteString* name) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) {
    a->setFontName(d, name ? name->data : nullptr);
    return 1;
  });
}

int CPDFAnnotEditor::SetFontSize(int index, double size) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) {
    a->setFontSize(d, size);
    return 1;
  });
}

int CPDFAnnotEditor::SetAlignment(int index, int alignment) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) {
    a->setAlignment(d, alignment);
    return 1;
  });
}

int CPDFAnnotEditor::SetLineEndings(int index, const char* start, const char* end) {
  return editEntry(index, 0, [&](PdfAnnot* a, PdfDict* d) { return a->setLineEndings(d, start, end); });
}

int CPDFAnnotEditor::SetBorder(int index, int style, const double* dash, int dashCount, double width) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  // Only a new width changes what the drawing needs around it.
  bool newWidth = a->borderStyle && a->borderStyle->width != width;
  return editEntry(index, newWidth ? 1 : 0, [&](PdfAnnot* an, PdfDict* d) {
    return an->setBorderStyle(d, style - 1, dash, dashCount, width);
  });
}

// Null points are accepted only with a count of zero or less. The appearance is rebuilt, with
// refitting, only when the engine reports a positive result, so a rejected path leaves the drawing
// as it was.
int CPDFAnnotEditor::SetPoints(int index, const double* points, int count, bool replace) {
  PdfAnnot* a = annotAt(index);
  if (!a || (count > 0 && !points)) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  int result = 0;
  if (dict) {
    result = a->setPathPoints(dict, points, count, replace);
    if (result > 0) RebuildAppearance(a, dict, true);
  }
  document->unlock();
  return result;
}

int CPDFAnnotEditor::SetAnnotContents(int index, const wchar_t* text) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  // Only free text shows its contents; every other kind keeps its appearance.
  bool shows = a->isSubtype("FreeText");
  return editEntry(index, shows ? 1 : -1, [&](PdfAnnot* an, PdfDict* d) {
    // The new string is handed over to setContents and must not be deleted here, whereas
    // setOverlayText leaves its string to the caller. Mixing up the two would free a string twice
    // or leak it.
    an->setContents(d, text ? makePdfTextString(text, nullptr) : nullptr);
    return 1;
  });
}

int CPDFAnnotEditor::SetOverlayText(int index, const wchar_t* text) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  bool shows = a->isSubtype("Redact");
  return editEntry(index, shows ? 1 : -1, [&](PdfAnnot* an, PdfDict* d) {
    ByteString* s = text ? makePdfTextString(text, nullptr) : nullptr;
    an->setOverlayText(d, s);
    delete s;
    return 1;
  });
}

// Compares with the stored value before asking for the writable dictionary, because that call
// alone would stamp /M. An unchanged value answers 0 and leaves the annotation unmodified; a
// missing /Repeat counts as different even from false, so it is written.
int CPDFAnnotEditor::SetOverlayRepeat(int index, bool repeat) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  ScopedObject current;
  {
    ScopedObject dict;
    fetchAnnotDict(a, &dict);
    if (dict.isDict()) dict.getDict()->lookup("Repeat", &current);
  }
  int result = 0;
  if (!(current.isBool() && current.getBool() == repeat)) {
    if (PdfDict* dict = writableDict(a, true)) {
      PdfObject v;
      dict->set("Repeat", v.makeBool(repeat));
      if (a->isSubtype("Redact")) RebuildAppearance(a, dict, true);
      result = 1;
    }
  }
  document->unlock();
  return result;
}

int CPDFAnnotEditor::SetInteriorColorEntry(int index, double r, double g, double b) {
  return editEntry(index, 0, [&](PdfAnnot*, PdfDict* d) {
    d->remove("IC");
    // One negative component is enough to leave /IC out: (1, 0.5, 0) stores three numbers, while
    // (-1, 0, 0) only removes the old array. The values are stored as given, without clamping.
    if (r >= 0 && g >= 0 && b >= 0) {
      double c[3] = {r, g, b};
      ScopedObject ic;
      makeRealArray(&ic, c, 3);
      d->set("IC", &ic);
    }
    return 1;
  });
}

int CPDFAnnotEditor::SetOpacity(int index, double opacity) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (!dict) {
    document->unlock();
    return 0;
  }
  // Has to be read before /CA is overwritten; otherwise old would equal the new opacity and a
  // crossing of zero could not be noticed.
  double old = a->getOpacity(dict);
  PdfObject v;
  dict->set("CA", v.makeReal(opacity));
  bool swapped = false;
  // True only when exactly one of the two values is zero or below: 1.0 to 0 crosses, 0.5 to 0.2
  // does not and takes the normal rebuild.
  if ((a->flags & annotFlagToggleLayer) && ((old <= 0) != (opacity <= 0))) {
    // A toggle layer keeps both of its states: crossing zero shows the other one.
    ScopedObject ap, n, n0, n1;
    dict->lookup("AP", &ap);
    if (ap.isDict()) {
      // Read unresolved, because the check below compares which objects the entries point at, not
      // the streams behind them.
      ap.getDict()->lookupRaw("N", &n);
      ap.getDict()->lookupRaw("N0", &n0);
      ap.getDict()->lookupRaw("N1", &n1);
    }
    // The swap is made only when both states are stored streams and /N is the one that belongs to
    // the old opacity. Going from 1.0 to 0, /N must match /N1, and /N0 is shown next. If anything
    // differs, the appearance is rebuilt instead.
    if (isObjectLink(n) && namesStream(document->getXRef(), n0) && namesStream(document->getXRef(), n1) &&
        sameLinkedObject(n, old <= 0 ? n0 : n1)) {
      PdfObject& shown = opacity <= 0 ? n0 : n1;
      PdfObject link;
      shown.copyTo(&link);
      ap.getDict()->set("N", &link);
      // The engine annotation still holds the form and appearance of the old state. Both are
      // dropped and the link replaced, so that drawing follows the new /N.
      a->dropCachedForm();
      a->appearance.release();
      shown.copyTo(&a->appearance);
      PdfObject apCopy;
      ap.copyTo(&apCopy);
      dict->set("AP", &apCopy);
      RecordAnnotChange(a, false);
      swapped = true;
    }
  }
  if (!swapped) RebuildAppearance(a, dict, false);
  document->unlock();
  return 1;
}

// Accepts the corners in any order. With useGeometry the target is meant for the bounds of the
// drawn geometry and not for /Rect; an annotation without such bounds falls back to the plain
// rectangle.
int CPDFAnnotEditor::SetAnnotRect(int index, bool useGeometry, double x0, double y0, double x1, double y1) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (!dict) {
    document->unlock();
    return 0;
  }
  double old[4] = {a->xMin, a->yMin, a->xMax, a->yMax};
  if (useGeometry) {
    double g[4];
    if (a->getGeometryBounds(dict, &g[0], &g[1], &g[2], &g[3]) > 0)
      memcpy(old, g, sizeof old);
    else
      useGeometry = false;
  }
  // Recorded before the rectangle changes, since the record takes the annotation's current area;
  // without it the old place would not be repainted. The record after the change covers the new
  // place.
  RecordAnnotChange(a, false);
  // Measured against the geometry bounds when those are in use, else against the old rectangle.
  // Moving 10,10,60,30 to 20,15,70,35 keeps the size of 50 by 20, so without geometry or path
  // points it is a pure move with dx 10 and dy 5.
  bool sameSize = (x1 - x0) == (old[2] - old[0]) && (y1 - y0) == (old[3] - old[1]);
  if (!sameSize) {
    if (useGeometry)
      a->fitGeometryToRect(dict, x0, y0, x1, y1);
    else
      a->setRect(dict, x0, y0, x1, y1);
  } else if (useGeometry) {
    a->fitGeometryToRect(dict, x0, y0, x1, y1);
  } else if (a->getPathCount(dict) <= 0) {
    // A pure move of a drawing that has no points of its own: the stored appearance moves with
    // the rectangle unchanged.
    double dx = x0 - old[0], dy = y0 - old[1];
    a->setRect(dict, old[0] + dx, old[1] + dy, old[2] + dx, old[3] + dy);
    RecordAnnotChange(a, false);
    document->unlock();
    return 1;
  } else {
    // The size is the same, but the annotation has path points, so it does not take the early
    // return above and its appearance is rebuilt below.
    a->setRect(dict, x0, y0, x1, y1);
  }
  RebuildAppearance(a, dict, false);
  RecordAnnotChange(a, false);
  document->unlock();
  return 1;
}

// Records the area before and after the move so that both places repaint. Only an annotation with
// path points is rebuilt; for the others the stored appearance goes along with the rectangle.
int CPDFAnnotEditor::MoveAnnot(int index, double dx, double dy) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  int result = 0;
  if (dict) {
    RecordAnnotChange(a, false);
    result = a->moveBy(dict, dx, dy);
    if (a->getPathCount(dict) > 0) RebuildAppearance(a, dict, false);
    RecordAnnotChange(a, false);
  }
  document->unlock();
  return result;
}

// Handles two cases. The /Name of a Text or FileAttachment annotation selects a drawn icon, so the
// rectangle and appearance follow it. Any other key or subtype only has its name entry replaced,
// with no rebuild or record here. A null or empty icon removes the entry.
int CPDFAnnotEditor::SetAnnotIcon(int index, const char* key, const char* icon) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (!dict) {
    document->unlock();
    return 0;
  }
  bool named = !strcmp(key, "Name");
  bool hasIcon = icon && *icon;
  PdfObject v;
  if (named && (a->isSubtype("Text") || a->isSubtype("FileAttachment"))) {
    bool note = a->isSubtype("Text");
    // For an attachment without an icon name, the box of "PushPin" gives the size although no
    // /Name is written.
    const AnnotIcon* box = findAnnotIcon(hasIcon ? icon : note ? nullptr : "PushPin");
    RecordAnnotChange(a, false);
    dict->remove("Name");
    if (hasIcon) dict->set("Name", v.makeName(icon));
    // An icon the program draws itself keeps the rectangle it was given.
    if (note || !(hasIcon && strstr(icon, "TAVRO_"))) {
      double x0 = a->xMin, y1 = a->yMax;
      // Keeps the upper left corner and takes the size from the icon's box: with the corner at
      // (100, 700), a box 20 wide and 24 high gives the rectangle 100, 676, 120, 700.
      a->setRect(dict, x0, y1 - (box->bboxY1 - box->bboxY0), x0 + (box->bboxX1 - box->bboxX0), y1);
    }
    ScopedObject acroFormHolder;
    a->generateAppearance(dict, acroFormDict(&acroFormHolder), true, updater, pageRotation(a->pageNum),
                          nullptr);
    UpdateWidgetAppearance(a, dict, true);
    RecordAnnotChange(a, false);
  } else {
    dict->remove(key);
    if (hasIcon) dict->set(key, v.makeName(icon));
    if (named && hasIcon && a->isSubtype("Stamp") && !strncmp(icon, "Tavro_", 6) &&
        strcmp(icon, "Tavro_Image_Stamp") != 0) {
      ScopedObject mk;
      dict->lookup("MK", &mk);
      // These stamps get an /MK dictionary if they have none; an existing one is kept with its
      // entries.
      if (!mk.isDict()) dict->set("MK", v.makeDict(document->getXRef()));
      // Changes only the engine annotation's flags in memory; this bit is not part of /F and is
      // not written to the document.
      if (!strcmp(icon, "Tavro_Link_Background")) a->flags |= annotFlagPageDrawn;
    }
  }
  document->unlock();
  return 1;
}

// --- setters without rebuild or record ---

int CPDFAnnotEditor::SetAnnotName(int index, const char* name) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (dict) {
    ByteString text(name ? name : "");
    a->setUniqueName(dict, name ? &text : nullptr);
  }
  document->unlock();
  return dict ? 1 : 0;
}

int CPDFAnnotEditor::SetAnnotNameW(int index, const wchar_t* name) {
  PdfAnnot* a = annotAt(index);
  if (!a) return 0;
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (dict) {
    ByteString* text = name && *name ? makePdfTextString(name, nullptr) : nullptr;
    a->setUniqueName(dict, text);
    delete text;
  }
  document->unlock();
  return dict ? 1 : 0;
}

// Owns value on every path, including the early return, so the caller must not use or delete it
// afterwards.
int CPDFAnnotEditor::SetAnnotString(int index, const char* key, ByteString* value) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) {
    delete value;
    return 0;
  }
  document->lock();
  PdfDict* dict = writableDict(a, true);
  if (dict) {
    dict->remove(key);
    if (value && value->length > 0) {
      PdfObject v;
      dict->set(key, v.makeString(value));
      // The dictionary entry now owns the string; clearing the pointer turns the delete at the end
      // into a no-op. An empty string is not stored and is freed there.
      value = nullptr;
    }
  }
  document->unlock();
  delete value;
  return dict ? 1 : 0;
}

// A null text becomes a null value, which removes the key. The converted string is passed on
// without a check of index or key, because SetAnnotString frees it even when it refuses them.
int CPDFAnnotEditor::SetAnnotStringW(int index, const char* key, const wchar_t* text) {
  return SetAnnotString(index, key, text ? makePdfTextString(text, nullptr) : nullptr);
}

// Follows the same order as SetOverlayRepeat: the stored value is compared first, so that setting
// the same value neither stamps /M nor makes a change to save. The result 0 therefore means either
// unchanged or not writable.
int CPDFAnnotEditor::SetAnnotBool(int index, const char* key, bool value) {
  PdfAnnot* a = annotAt(index);
  if (!a || !key) return 0;
  document->lock();
  ScopedObject current;
  {
    ScopedObject dict;
    fetchAnnotDict(a, &dict);
    if (dict.isDict()) dict.getDict()->lookup(key, &current);
  }
  int result = 0;
  if (!(current.isBool() && current.getBool() == value)) {
    if (PdfDict* dict = writableDict(a, true)) {
      PdfObject v;
      dict->set(key, v.makeBool(value));
      result = 1;
    }
  }
  document->unlock();
  return result;
}
