// The page-ordered index of a remote document: every page's object number from object 1's P
// stream, the boxes and rotations from its P2 runs, and the request for exactly one page's
// group of objects before that page is parsed.
#include <cstring>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefEntry.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"

static const double letterBox[4] = {0, 0, 612, 792};

bool PdfCatalog::readPageIndex(int count) {
  if (!xref->sorted || !lazy || count <= 0) return false;
  bool haveRefs = false, haveMediaBoxes = false;
  PdfObject index;
  xref->fetch(1, 0, &index);
  if (index.isDict()) {
    haveRefs = readPageIndexRefs(&index, count);
    PdfObject runs;
    index.getDict()->lookup("P2", &runs);
    if (runs.isDict()) haveMediaBoxes = readPageIndexRuns(runs.getDict(), count);
    runs.release();
  }
  index.release();
  if (haveRefs && haveMediaBoxes) {
    pageOrdered = true;
    return true;
  }
  // Not usable: the document loads like any other remote one.
  xref->sorted = false;
  dropPageIndex();
  return false;
}

void PdfCatalog::dropPageIndex() {
  pageOrdered = false;
  mediaBoxes.clear();
  cropBoxes.clear();
  rotates.clear();
}

bool PdfCatalog::readPageIndexRefs(PdfObject* index, int count) {
  PdfObject p;
  index->getDict()->lookup("P", &p);
  bool result = false;
  if (p.isStream()) {
    PdfObject n;
    PdfDict* dict = p.getStream()->getDictionary();
    if (dict) dict->lookup("N", &n);
    if (n.isNum() && n.getNum() == count) {
      // count is already bounded by the number of objects, so the buffer is too.
      std::vector<unsigned char> bytes;
      bytes.reserve((size_t)count * 4);
      Stream* s = p.getStream();
      s->reset();
      int c;
      while (bytes.size() < (size_t)count * 4 && (c = s->readChar()) >= 0) bytes.push_back((unsigned char)c);
      s->close();
      if (bytes.size() == (size_t)count * 4) {
        result = true;
        std::vector<PdfRef> refs((size_t)count);
        for (int i = 0; i < count && result; ++i) {
          const unsigned char* b = &bytes[(size_t)i * 4];
          unsigned long long num = b[0] | (b[1] << 8) | (b[2] << 16) | ((unsigned long long)b[3] << 24);
          // An index naming objects the table does not have cannot be trusted for any page.
          if (num < 1 || num > (unsigned long long)xref->highestObjNum) result = false;
          refs[i] = PdfRef{(int)num, 0};
        }
        if (result) {
          for (int i = 0; i < count; ++i) pageRefs[i] = refs[i];
        }
      }
    }
    n.release();
  }
  p.release();
  return result;
}

namespace {

// One run of the P2 tables: pages first .. first + count - 1, clipped to 1 .. numPages.
struct Run {
  int from, to;
};

bool readRun(PdfArray* runs, int i, int numPages, Run* run, PdfObject* value) {
  PdfObject first, count;
  runs->getRaw(i, &first);
  runs->getRaw(i + 1, &count);
  runs->getRaw(i + 2, value);
  bool ok = first.isInt() && count.isInt() && count.getInt() > 0;
  if (ok) {
    long long from = first.getInt(), to = from + (long long)count.getInt() - 1;
    run->from = (int)(from < 1 ? 1 : from);
    run->to = (int)(to > numPages ? numPages : to);
    ok = run->from <= run->to;
  }
  first.release();
  count.release();
  return ok;
}

// A box value: exactly four items (numbers; anything else counts as 0) with a positive size.
bool readRunBox(PdfObject* value, double* box) {
  if (!value->isArray() || value->getArray()->getLength() != 4) return false;
  for (int k = 0; k < 4; ++k) {
    PdfObject item;
    value->getArray()->getRaw(k, &item);
    box[k] = item.isNum() ? item.getNum() : 0;
    item.release();
  }
  return box[2] > box[0] && box[3] > box[1];
}

}  // namespace

bool PdfCatalog::readPageIndexRuns(PdfDict* runs, int count) {
  PdfObject table;
  runs->lookupRaw("Rotate", &table);
  if (table.isArray()) {
    rotates.assign((size_t)count, 0);
    PdfArray* a = table.getArray();
    for (int i = 0; i + 2 < a->getLength(); i += 3) {
      Run run;
      PdfObject value;
      if (readRun(a, i, count, &run, &value) && value.isInt()) {
        int r = value.getInt() % 360;
        if (r < 0) r += 360;
        for (int pg = run.from; pg <= run.to; ++pg) rotates[pg - 1] = r;
      }
      value.release();
    }
  }
  table.release();

  bool haveMediaBoxes = false;
  for (int which = 0; which < 2; ++which) {
    std::vector<std::unique_ptr<double[]>>& boxes = which == 0 ? mediaBoxes : cropBoxes;
    runs->lookupRaw(which == 0 ? "MediaBox" : "CropBox", &table);
    if (table.isArray()) {
      if (which == 0) haveMediaBoxes = true;
      boxes.clear();
      boxes.resize((size_t)count);
      PdfArray* a = table.getArray();
      for (int i = 0; i + 2 < a->getLength(); i += 3) {
        Run run;
        PdfObject value;
        double box[4];
        if (readRun(a, i, count, &run, &value) && readRunBox(&value, box)) {
          for (int pg = run.from; pg <= run.to; ++pg) {
            boxes[pg - 1].reset(new double[4]);
            memcpy(boxes[pg - 1].get(), box, sizeof(box));
          }
        }
        value.release();
      }
      if (which == 0) {
        for (auto& box : boxes) {
          if (box) continue;
          box.reset(new double[4]);
          memcpy(box.get(), letterBox, sizeof(letterBox));
        }
      }
    }
    table.release();
  }
  return haveMediaBoxes;
}

int PdfCatalog::knownPage(int num, int gen) const {
  for (int n = 1; n <= numPages && n <= (int)pageRefs.size(); ++n) {
    if (pageRefs[n - 1].num == num && pageRefs[n - 1].gen == gen) return n;
  }
  return 0;
}

int PdfCatalog::requestPageBytes(int n) {
  if (n < 2 || n > numPages || n > (int)pageRefs.size() || pages[n - 1] || !xref->sorted || !pageOrdered)
    return 0;
  BaseStream* base = xref->baseStream;
  if (!base || base->getStreamKind() != streamKindHttp) return 0;
  CachedBlockStream* blocks = dynamic_cast<CachedBlockStream*>(base);
  if (!blocks) return 0;
  // Page n's group runs from the object after page n-1's page object to page n's page object.
  CrossRefEntry* first = xref->getEntry(pageRefs[n - 2].num + 1);
  CrossRefEntry* next = xref->getEntry(pageRefs[n - 1].num + 1);
  // The last page's group runs to the end of the file, so its page object may well be the
  // highest object of the table.
  if (!first || (!next && n != numPages)) return 0;
  if (first->type != xrefEntryUncompressed || first->offset < 0) return 0;
  long long from = (long long)xref->start + first->offset;
  long long to;
  if (n == numPages) {
    to = (long long)base->getLength() - 1;
  } else {
    if (next->type != xrefEntryUncompressed || next->offset < 0) return 0;
    to = (long long)xref->start + next->offset - 1;
  }
  if (from > to || to > 0x7FFFFFFF) return 0;
  return blocks->prefetchRange((int)from, (int)to);
}
