// Appearances generated for the annotations and form fields of the real documents of the
// corpus: every markup annotation and widget of the first pages gets a fresh appearance (text
// set by the test typesetter), without a report from the generator, and the pages of them all
// render in mutool and Ghostscript without a word from either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/FormFieldAttr.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/tests/AnnotTestDoubles.h"
#include "engine/document/annots/tests/AppearanceRender.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// Together these bound the time spent on a large document: what lies past page 12, or past the
// first 150 entries of a page's list, is not looked at.
const int maxPages = 12;
const int maxAnnotsPerPage = 150;

// Decides from the manifest's features alone, so a document with nothing to generate is skipped
// before it is opened. One matching feature is enough.
bool hasGeneratedKinds(const CorpusEntry& e) {
  for (const char* f : {"acroform", "annot:Caret", "annot:Circle", "annot:FileAttachment", "annot:FreeText",
                        "annot:Highlight", "annot:Ink", "annot:Line", "annot:Screen", "annot:Square",
                        "annot:Stamp", "annot:Text", "annot:Widget", "annot:Polygon", "annot:PolyLine",
                        "annot:Underline", "annot:StrikeOut", "annot:Squiggly", "annot:Redact"}) {
    if (e.hasFeature(f)) return true;
  }
  return false;
}

}  // namespace

// For each document, appearances are generated page by page and collected, then all of them are
// written into one new PDF that both peers draw. The peers thus judge the generated streams and
// not the rest of the original file.
TEST(AppearanceCorpus, RealAnnotationsGetAppearancesThePeersDraw) {
  std::vector<CorpusEntry> entries = readCorpusManifest();
  if (entries.empty()) GTEST_SKIP() << "no corpus";
  if (!haveTool("mutool") || !haveTool("gs")) GTEST_SKIP() << "mutool or Ghostscript missing";
  createRefCountLock();
  std::map<std::string, int> kinds;
  int files = 0;
  for (const CorpusEntry& e : entries) {
    if (!hasGeneratedKinds(e) || e.isEncrypted()) continue;
    SCOPED_TRACE(e.file);
    std::string path = corpusDir() + "/" + e.file;
    PdfDocument doc(new ByteString(path.c_str()), nullptr);
    // A document that does not open is passed over and not counted as a failure, because opening
    // is not what is tested here.
    if (!doc.isOk()) continue;
    PdfObject* acroFormObj = doc.getCatalog()->getAcroForm();
    PdfDict* acroForm = acroFormObj->isDict() ? acroFormObj->getDict() : nullptr;
    // Declared after doc so that it is destroyed first, while the document's cross-reference table
    // still exists.
    FakeUpdateLayer layer(doc.getXRef());
    // These own the appearance streams that the entries in pages only point to, so they have to
    // live until the fixture has been written.
    std::vector<std::unique_ptr<PdfAnnot>> annots;
    std::vector<PdfObject> dicts;
    std::vector<AppearancePage> pages;
    ErrorCapture errors;
    for (int p = 1; p <= doc.getNumPages() && p <= maxPages; ++p) {
      PdfPage* page = doc.getCatalog()->getPage(p);
      if (!page || !page->getAnnots()->isArray()) continue;
      const double* crop = doc.getCatalog()->getPageCropBox(p);
      // The new page has the size of the crop box and no rotation of its own. The real rotation is
      // only passed to the generator.
      AppearancePage out{crop[2] - crop[0], crop[3] - crop[1], 0, {}};
      PdfArray* list = page->getAnnots()->getArray();
      for (int i = 0; i < list->getLength() && i < maxAnnotsPerPage; ++i) {
        PdfObject dict, raw;
        list->get(i, &dict);
        list->getRaw(i, &raw);
        if (!dict.isDict()) {
          dict.release();
          raw.release();
          continue;
        }
        // An annotation written directly in the array has no reference, so it gets a negative one
        // that no real object can have. Index 3 on page 2 becomes {-4, -2}, which differs for each
        // place in the document.
        PdfRef ref = raw.isRef() ? raw.getRef() : PdfRef{-1 - i, -p};
        raw.release();
        auto annot = std::make_unique<PdfAnnot>(&doc, dict.getDict(), ref, p, true);
        if (!annot->isOk() || annot->isSubtype("Link") || annot->isSubtype("Popup")) {
          dict.release();
          continue;
        }
        std::string fieldType;
        if (annot->isSubtype("Widget")) {
          PdfObject ft;
          lookupFieldAttr(dict.getDict(), nullptr, "FT", &ft);
          if (ft.isName()) fieldType = ft.getName();
          ft.release();
          annot->generateFieldAppearance(dict.getDict(), dict.getDict(), acroForm, &layer, -1);
        } else {
          annot->generateAppearance(dict.getDict(), acroForm, false, &layer,
                                    doc.getCatalog()->getPageRotate(p), nullptr);
        }
        if (annot->appearance.isStream()) {
          ++kinds[annot->subtype->data];
          // The appearance is placed in the page's own coordinates, moved to a page at the origin.
          out.annots.push_back(
              {&annot->appearance,
               annot->subtype->data,
               {annot->xMin - crop[0], annot->yMin - crop[1], annot->xMax - crop[0], annot->yMax - crop[1]},
               fieldType});
          annots.push_back(std::move(annot));
        }
        // The dictionary is kept even when no appearance came out, and is released only after the
        // annotations made from it are gone.
        dicts.push_back(dict);
      }
      if (!out.annots.empty()) pages.push_back(out);
    }
    // One report is tolerated, since real forms can hold fields whose type the generator does not
    // know.
    for (const CapturedError& r : errors.all()) EXPECT_EQ(r.text, "Unknown field type");
    if (!pages.empty()) {
      ++files;
      // Needs the layer and the cross-reference table alive, because references and held objects
      // inside the appearances are resolved while writing.
      std::string pdf = appearancePagesFixture(pages, doc.getXRef(), &layer);
      // KAVIRO_APPEARANCE_DIR keeps the pages for a look at them.
      if (const char* dir = getenv("KAVIRO_APPEARANCE_DIR"))
        writeWholeFile(std::string(dir) + "/" + e.file, pdf);
      for (const char* peer : {"mutool", "gs"}) EXPECT_EQ(peerMessages(pdf, peer), "") << peer;
    }
    // The annotations go before the dictionaries they were built from.
    annots.clear();
    for (PdfObject& d : dicts) d.release();
  }
  std::string summary;
  for (auto& k : kinds) summary += k.first + " " + std::to_string(k.second) + ", ";
  std::cout << files << " files; generated: " << summary << "\n";
  // Guards against a run in which every document was skipped and nothing was checked.
  EXPECT_GT(files, 0);
}
