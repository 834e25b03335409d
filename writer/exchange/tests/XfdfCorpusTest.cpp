// The annotations of a real document, read through the engine into the editor double, go
// through an export, an import into an empty copy and a second export.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "tests/support/CorpusManifest.h"
#include "writer/exchange/XfdfDocument.h"
#include "writer/exchange/tests/XfdfTestEditor.h"
#include "writer/exchange/tests/XfdfTestRecords.h"
#include "writer/exchange/tests/XfdfTestTree.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

namespace {

// Copies what the exchange reads of each annotation of the document into the double.
void seedFromDocument(PdfDocument& doc, MemoryEditor& editor) {
  // Pages count from 1. A page that is missing or has no list leaves list null, and the loop
  // condition then skips it.
  for (int p = 1; p <= doc.getNumPages(); ++p) {
    PdfPage* page = doc.getCatalog()->getPage(p);
    PdfAnnotList* list = page ? page->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* annot = list->getAnnot(i);
      PdfObject obj;
      // The dictionary is fetched by object number, so an annotation without one is left out, as
      // is one whose object is no dictionary. obj is released on this path as well as at the end
      // of the loop body.
      if (!annot || !annot->subtype || annot->ref.num <= 0 ||
          !doc.getXRef()->fetch(annot->ref.num, annot->ref.gen, &obj)->isDict()) {
        obj.release();
        continue;
      }
      PdfDict* dict = obj.getDict();
      MemAnnot& a = editor.add(p, annot->subtype->data);
      // Replaces the number that add gave, so that popupRef, taken from the document below, can
      // match an annotation's objNum.
      a.objNum = annot->ref.num;
      a.flags = annot->flags & 0xFFFF;
      a.linkLike = annot->isLinkLike();
      a.rect[0] = annot->xMin, a.rect[1] = annot->yMin, a.rect[2] = annot->xMax, a.rect[3] = annot->yMax;
      if (annot->borderStyle) {
        a.width = annot->borderStyle->width;
        a.style = annot->borderStyle->style;
        a.dash.assign(annot->borderStyle->dash, annot->borderStyle->dash + annot->borderStyle->dashCount);
      }
      a.hasColor = annot->getColor(dict, &a.color[0], &a.color[1], &a.color[2]);
      a.hasFill = annot->getFillColor(dict, &a.fill[0], &a.fill[1], &a.fill[2]);
      a.opacity = annot->getOpacity(dict);
      for (const char* key : {"T", "Contents", "Subj", "CreationDate", "M", "DS", "DA", "State", "NM"}) {
        PdfObject v;
        if (dict->lookup(key, &v)->isString()) {
          std::unique_ptr<wchar_t[]> text(pdfTextToNewWide(v.getString()));
          // The double keeps NM in its own narrow string, from which GetAnnotString serves it; the
          // other keys go into strings.
          if (std::string(key) == "NM") {
            for (const wchar_t* c = text.get(); *c; ++c) a.nm += static_cast<char>(*c);
          } else {
            a.strings[key] = text.get();
          }
        }
        v.release();
      }
      PdfObject v;
      if (dict->lookup("IT", &v)->isName()) a.names["IT"] = v.getName();
      v.release();
      if (dict->lookupRaw("IRT", &v)) a.strings["IRT"] = L"ref";
      v.release();
      // lookupRaw keeps the reference unresolved, which is needed because its object number is
      // what popupRef stores.
      if (dict->lookupRaw("Popup", &v)->isRef()) a.popupRef = v.getRefNum();
      v.release();
      if (dict->lookup("Open", &v)->isBool()) a.bools["Open"] = v.getBool();
      v.release();
      for (int path = 0; path < annot->getPathCount(dict); ++path) {
        // The first call, without a buffer, gives the number of points; the second fills two
        // doubles for each. A path with no points is still added, empty, so path numbers stay the
        // same.
        const int n = annot->getPathPoints(dict, path, nullptr);
        std::vector<double> xy(n > 0 ? static_cast<size_t>(n) * 2 : 0);
        if (n > 0) annot->getPathPoints(dict, path, xy.data());
        a.paths.push_back(xy);
      }
      obj.release();
    }
  }
}

}  // namespace

TEST(XfdfAnnotEditing, PdfmarkAnnotationsRoundTripCorpus) {
  const std::string path = corpusDir() + "/gen-pdfmark-a.pdf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing";
  createRefCountLock();
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  MemoryEditor source(doc.getNumPages());
  seedFromDocument(doc, source);
  XfdfDocument first;
  const int count = first.collectAnnots(source, doc.getNumPages());
  // Squares, circles, lines, highlights, free texts and notes; the links stay out.
  EXPECT_GE(count, 12);
  for (const auto& a : *first.annots) EXPECT_NE(a->type, 0);
  // The copy needs as many pages as the source, since LockPage refuses a page number beyond them.
  MemoryEditor copy(doc.getNumPages());
  for (auto& a : *first.annots) {
    // FindAnnotByName in the double finds nothing for an empty name, so a record cannot be matched
    // by name to an annotation already in the copy. The clearing also changes first, so the
    // comparison at the end sees its records without names.
    a->name.clear();
    EXPECT_GE(a->apply(copy), 0);
  }
  XfdfDocument second;
  EXPECT_EQ(second.collectAnnots(copy, doc.getNumPages()), count);
  EXPECT_EQ(importedAttributes(second, true), importedAttributes(first, true));
}
