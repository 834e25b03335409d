// The loader's reading of annotations over hostile documents: the program's keys and every
// engine annotation's record in player, clear and neither mode, with the reply chains, on the
// first pages; then the key readers on each dictionary alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "annotations/AnnotKeyReaders.h"
#include "annotations/AnnotLoadRules.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/MediaPlayParams.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "platform/os/Lock.h"

using namespace kv::annot;

namespace {

// With three modes, 4 pages and 32 annotations a page, one input reads at most 384 annotation
// records.
const int maxPages = 4;
const int maxAnnotsPerPage = 32;

// Image sizes from the document itself, as the book answers them.
class Sizes : public AnnotImageSizes {
public:
  explicit Sizes(PdfDocument* doc) : doc(doc) {}
  // Treats num as an object of generation 0 and reads the size from its stream dictionary. The
  // outputs are written only on success, and the depth is reported as 24 whatever the image says.
  bool GetImageInfo(int num, int* w, int* h, int* bits) override {
    ScopedObject obj, width, height;
    doc->lock();
    doc->getXRef()->fetch(num, 0, &obj);
    if (obj.isStream() && obj.getStream()->getDictionary()) {
      obj.getStream()->getDictionary()->lookup("Width", &width);
      obj.getStream()->getDictionary()->lookup("Height", &height);
    }
    doc->unlock();
    // Also catches an object that is no stream: neither lookup ran, so neither value is an
    // integer.
    if (!width.isInt() || !height.isInt()) return false;
    *w = width.getInt(), *h = height.getInt(), *bits = 24;
    return true;
  }
  PdfDocument* doc;
};

// Reads every group of keys from one dictionary, whatever its subtype, and drops the results. The
// kinds run from -1 to 4 to include a negative one.
void readKeys(PdfDict* d) {
  MediaPlaySettings s;
  ReadMediaPlayKeys(d, true, true, &s);
  ToggleLayerInfo t;
  ReadToggleLayerInfo(d, 50, &t);
  for (int kind = -1; kind <= 4; ++kind) {
    DragDropInfo info;
    ReadDragDropInfo(d, kind, &info);
  }
  ReadDragDropKind(d);
  ReadPosterScaleMode(d);
  ReadIconImage(d, "I");
  ReadIconImage(d, "I1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return 0;
  int pages = doc.getNumPages();
  // Nothing is saved here; the session only gives the editor an updater to bind to, and its
  // destructor detaches it.
  FuzzUpdateSession session(input);
  if (!session.ok()) return 0;
  OsLock docLock;
  doc.setLock(&docLock);
  {
    CPDFAnnotEditor editor;
    editor.Bind(&doc, &session.updater());
    Sizes sizes(&doc);
    for (AnnotLoadMode mode : {kLoadPlayer, kLoadClear, kLoadNeither}) {
      for (int page = 1; page <= pages && page <= maxPages; ++page) {
        // A page that could not be locked is skipped before the matching UnlockPage.
        if (editor.LockPage(page) < 0) continue;
        for (int i = 0; i < editor.GetAnnotCount() && i < maxAnnotsPerPage; ++i) {
          PdfAnnotRecord record;
          ReadPdfAnnotRecord(&editor, i, mode, &sizes, &record);
          std::vector<AnnotReplyRecord> replies;
          ReadReplyRecords(&editor, i, &replies);
          // The key readers take no load mode, so running them in one of the three passes covers
          // each annotation once.
          if (mode == kLoadNeither) {
            ScopedObject dict;
            // Held over both the fetch and the key readers, as they work on the document's own
            // objects.
            doc.lock();
            editor.FetchAnnotDict(i, &dict);
            if (dict.isDict()) readKeys(dict.getDict());
            doc.unlock();
          }
        }
        editor.UnlockPage();
      }
    }
    editor.Unbind();
  }
  doc.setLock(nullptr);
  return 0;
}
