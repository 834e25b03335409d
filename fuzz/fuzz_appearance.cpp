// Appearance generation and annotation editing from hostile documents: every annotation of
// the first pages generates its appearance (normal and overlay, with and without a stand-in
// update layer that typesets with fixed advances, at each page rotation), widgets their field
// appearances in every state, and each is moved, fitted, measured and restyled. The bytes
// after a NUL, when present, are DA and DS strings (one a line) read and rewritten.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/appearance/DefaultAppearance.h"
#include "engine/document/appearance/DefaultStyle.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

// Sets text as a run of fixed-width characters and bounds what it writes.
class FuzzEmbedder : public AnnotFontEmbedder {
public:
  int loadDefaultFonts() override { return 1; }
  void setPreferredCollection(const char*) override {}
  void selectFont(GfxFontDict*, const char*) override { selectedFont = 0; }
  double drawText(PdfDict*, ByteString* out, const wchar_t*, int length, int, double* usedWidth,
                  double* usedHeight, double* fontSizeInOut, int, double x0, double y0, double,
                  double) override {
    // A missing, zero, negative or NaN size falls back to 10.
    double size = fontSizeInOut && *fontSizeInOut > 0 ? *fontSizeInOut : 10;
    if (usedWidth) *usedWidth = length * size * 0.5;
    if (usedHeight) *usedHeight = size * 1.2;
    // Past 1 MiB nothing more is appended, but the measures are still reported, so layout goes on
    // as before.
    if (out && out->length < (1 << 20))
      out->appendFormat("BT {0:.3f} {1:.3f} Td ({0:d}) Tj ET\n", x0, y0, length);
    return size;
  }
};

// Owns its embedder, if any. A layer built with false returns null from getFontEmbedder, which
// tries the generators' road without typesetting.
class FuzzLayer : public AnnotUpdateLayer {
public:
  explicit FuzzLayer(bool withEmbedder) : embedder(withEmbedder ? new FuzzEmbedder() : nullptr) {}
  ~FuzzLayer() override { delete embedder; }
  AnnotFontEmbedder* getFontEmbedder() override { return embedder; }
  // The stream gets its own copy of data, so the caller's buffer may go once this returns. One
  // extra byte keeps the request above zero for an empty stream.
  bool makeStream(PdfDict* dict, const char* data, int length, bool, PdfObject* out) override {
    char* copy = (char*)malloc(length + 1);
    memcpy(copy, data, length);
    PdfObject d;
    d.type = pdfDictionary;
    d.dict = dict;
    out->makeStream(new MemStream(copy, 0, length, &d, true));
    return true;
  }
  bool makeHeldObject(PdfObject* value, PdfObject* out) override {
    // No writer here: the object stands for itself.
    *out = *value;
    // The contents have moved to out; emptying value keeps them from being released twice.
    value->type = pdfNone;
    return true;
  }
  // makeHeldObject stores nothing, so there is never anything to remove.
  bool removeHeldObject(const PdfObject*) override { return false; }

private:
  FuzzEmbedder* embedder;
};

// Parses each line both as DA and as DS, reads it, changes it and writes it out again.
void strings(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text. Empty lines are parsed too: "a",
    // two newlines and "b" give three lines, the middle one empty.
    if (end == std::string::npos) end = text.size();
    ByteString line(text.data() + start, (int)(end - start));
    DefaultAppearance da(&line);
    double r, g, b;
    da.getFillColor(&r, &g, &b);
    da.getStrokeColor(&r, &g, &b);
    delete da.getFontName();
    da.setFontSize(da.getFontSize() + 1);
    da.setFillColor(0.5, 1, 0);
    da.setStrokeColor(0, 0, 0);
    da.setFontName("F9");
    delete da.toString();
    DefaultStyle ds(&line);
    ds.getColor(&r, &g, &b);
    delete ds.getFontFamily();
    ds.getFontSize();
    ds.getTextAlign();
    ds.setColor(r, g, b);
    ds.setFontSize(9.5);
    delete ds.toString();
    start = end + 1;
  }
}

// Generates from the document's own entries first, then reads, then edits, and generates once more
// so that the changed entries are drawn too. The order matters: edits made earlier would hide the
// hostile values from the first calls.
void exercise(PdfAnnot* a, PdfDict* dict, PdfDict* acroForm, FuzzLayer* withText, FuzzLayer* bare) {
  // Rotation 0 runs with the third argument false and the bare layer, 90 with it true and the
  // typesetting layer, -90 with it true and the bare layer.
  for (int rotation : {0, 90, -90}) {
    a->generateAppearance(dict, acroForm, rotation != 0, rotation == 90 ? withText : bare, rotation, nullptr);
  }
  a->generateAppearance(dict, acroForm, false, withText, 0, "R");
  // Cleared so that the next call, which passes no layer, does not find an earlier one still in
  // the annotation.
  a->updater = nullptr;
  a->generateAppearance(dict, acroForm, true, nullptr, 180, "N");
  // The dictionary stands for both the widget and its field, and only state 1 gets a layer.
  for (int state : {-1, 0, 1})
    a->generateFieldAppearance(dict, dict, acroForm, state == 1 ? withText : nullptr, state);
  double r, g, b, x0, y0, x1, y1;
  a->getColor(dict, &r, &g, &b);
  a->getFillColor(dict, &r, &g, &b);
  a->getTextColor(dict, &r, &g, &b);
  delete a->getFontName(dict);
  a->getFontSize(dict);
  a->getAlignment(dict);
  a->getRotation(dict);
  a->getGeometryBounds(dict, &x0, &y0, &x1, &y1);
  int paths = a->getPathCount(dict);
  for (int i = 0; i < paths && i < 4; ++i) {
    int n = a->getPathPoints(dict, i, nullptr);
    // The count comes from hostile entries, so it is bounded before two doubles for each point are
    // allocated.
    if (n > 0 && n < 100000) {
      std::vector<double> points(2 * (size_t)n);
      a->getPathPoints(dict, i, points.data());
      a->setPathPoints(dict, points.data(), n, i == 0);
    }
  }
  a->moveBy(dict, 3, -4);
  a->fitGeometryToRect(dict, 10, 10, 200, 120);
  a->setFontSize(dict, 11.5);
  a->setTextColor(dict, 0, 0.5, 1);
  a->setAlignment(dict, 1);
  a->setColor(dict, 1, 0, 0);
  // A negative component, outside the range of 0 to 1 that PDF colours have.
  a->setFillColor(dict, -1, 0, 0);
  a->setState(dict, "Off");
  a->getCheckStyle();
  a->getCaptionPosition();
  a->generateAppearance(dict, acroForm, true, withText, 0, nullptr);
  a->updater = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  startDocumentInput();
  // The whole input is still opened as a document, so the strings after the first NUL are also
  // part of the file's bytes. A document with binary streams reaches this road by itself.
  const char* nul = (const char*)memchr(data, 0, size);
  if (nul) strings(std::string(nul + 1, (const char*)data + size));
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  PdfObject* acroFormObj = doc.getCatalog()->getAcroForm();
  // An entry that is no dictionary is passed on as null, so the generators also run without a
  // form.
  PdfDict* acroForm = acroFormObj->isDict() ? acroFormObj->getDict() : nullptr;
  // Built once for all pages, so that both layers outlive every annotation that is handed them.
  FuzzLayer withText(true), bare(false);
  int pages = doc.getNumPages();
  for (int p = 1; p <= pages && p <= 3; ++p) {
    PdfPage* page = doc.getCatalog()->getPage(p);
    if (!page) continue;
    PdfObject* annots = page->getAnnots();
    if (!annots->isArray()) continue;
    // The length is asked on each turn, since exercise may change the objects the array refers to.
    for (int i = 0; i < annots->getArray()->getLength() && i < 32; ++i) {
      PdfObject dict;
      annots->getArray()->get(i, &dict);
      if (dict.isDict()) {
        PdfObject raw;
        annots->getArray()->getRaw(i, &raw);
        // A direct annotation has no object number, so it gets a negative reference built from its
        // place: index 2 on page 3 gives {-3, -3}. It differs for each place and cannot match a
        // real object.
        PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{-1 - i, -p};
        raw.release();
        PdfAnnot annot(&doc, dict.getDict(), ref, p, true);
        exercise(&annot, dict.getDict(), acroForm, &withText, &bare);
      }
      // Released only after annot's scope has closed, because annot works on this dictionary.
      dict.release();
    }
  }
  return 0;
}
