#pragma once
// One annotation of a small document, ready for appearance generation and editing: the
// document (page 1 is 300 x 300 unless said otherwise), the annotation's dictionary as fetched,
// the engine annotation over it, and what its current appearance holds.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/tests/AnnotTestDoubles.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/PdfObjectText.h"
#include "tests/support/TestTempDir.h"

class AnnotUnderTest {
public:
  // The annotation is object 4; extra objects are 10, 11, ...; catalogExtra goes into the
  // catalog (an AcroForm, say). Its actions are read only when displayOnly is false.
  explicit AnnotUnderTest(const std::string& annotText, const std::vector<std::string>& extra = {},
                          const std::string& catalogExtra = "", const std::string& pageExtra = "",
                          bool displayOnly = true) {
    createRefCountLock();
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    // An extra page object, given first among the extras, becomes page 2.
    bool secondPage = !extra.empty() && extra[0].rfind("<< /Type /Page ", 0) == 0;
    pdf.object(2, secondPage ? "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>"
                             : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] " + pageExtra + " /Annots [4 0 R] >>");
    pdf.object(4, annotText);
    for (size_t i = 0; i < extra.size(); ++i) pdf.object(10 + (int)i, extra[i]);
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    xref = doc->getXRef();
    xref->fetch(4, 0, &dictObj);
    annot.reset(new PdfAnnot(doc.get(), dictObj.getDict(), PdfRef{4, 0}, 1, displayOnly));
  }
  ~AnnotUnderTest() {
    annot.reset();
    layer.reset();
    dictObj.release();
  }

  PdfDict* dict() { return dictObj.getDict(); }
  PdfDict* acroForm() {
    PdfObject* a = doc->getCatalog()->getAcroForm();
    return a->isDict() ? a->getDict() : nullptr;
  }
  // A writer stand-in (with or without a typesetter), made on first use.
  FakeUpdateLayer* updateLayer(bool withEmbedder = true) {
    if (!layer) layer.reset(new FakeUpdateLayer(xref, withEmbedder));
    return layer.get();
  }

  void generate(bool fitBounds = false, int pageRotation = 0, const char* key = nullptr,
                bool withLayer = false) {
    annot->generateAppearance(dict(), acroForm(), fitBounds, withLayer ? updateLayer() : nullptr,
                              pageRotation, key);
  }
  void generateField(int state = -1, bool withLayer = false) {
    annot->generateFieldAppearance(dict(), dict(), acroForm(), withLayer ? updateLayer() : nullptr, state);
  }

  // The decoded content of an appearance slot ("" when it holds no stream).
  std::string content(const PdfObject& slot) const { return streamObjectText(slot); }
  std::string content() const { return content(annot->appearance); }
  // An entry of the appearance stream's dictionary as text.
  std::string formEntry(const char* key, const PdfObject* slot = nullptr) {
    const PdfObject& s = slot ? *slot : annot->appearance;
    if (!s.isStream()) return "(no stream)";
    PdfObject v;
    s.getStream()->getDictionary()->lookup(key, &v);
    std::string text = objectText(&v);
    v.release();
    return text;
  }
  std::string entry(const char* key) {
    PdfObject v;
    dict()->lookup(key, &v);
    std::string text = objectText(&v);
    v.release();
    return text;
  }

  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  CrossRefTable* xref;
  PdfObject dictObj;
  std::unique_ptr<PdfAnnot> annot;
  std::unique_ptr<FakeUpdateLayer> layer;
};

// Whether text contains piece.
inline bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}
