#pragma once
// Shared by the document fuzz targets: the engine set up once, with error reports silenced;
// the input opened as a document; a walk over the table's objects; and the budget that keeps
// a page's drawing short.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"

// Called first for every input.
inline void startDocumentInput() {
  static bool once = [] {
    createRefCountLock();
    return true;
  }();
  (void)once;
  errorCallback = nullptr;
}

// The input opened as a document read from memory. Making one starts the input as
// startDocumentInput does.
class FuzzDocument {
public:
  FuzzDocument(const uint8_t* data, size_t size)
      : bytes(started(data, size)), doc(new MemStream(bytes.data(), 0, length(), nullptr), nullptr) {}
  PdfDocument& document() { return doc; }
  // The input's bytes, followed by a NUL.
  char* data() { return bytes.data(); }
  int length() const { return (int)bytes.size() - 1; }

private:
  std::vector<char> bytes;  // before the document, which reads them while it lives
  PdfDocument doc;

  static std::vector<char> started(const uint8_t* data, size_t size) {
    startDocumentInput();
    std::vector<char> copy(data, data + size);
    copy.push_back('\0');
    return copy;
  }
};

// Calls visit(ref, object, dict) for each object of the table below limit (a table may claim
// millions of entries) that is a dictionary or a stream; dict is its dictionary.
template <class Visit>
void forEachDictObject(CrossRefTable* xref, int limit, Visit visit) {
  int last = xref->size < limit ? xref->size : limit;
  for (int num = 1; num < last; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->type == xrefEntryFree) continue;
    PdfObject ref;
    ref.makeRef(num, e->type == xrefEntryCompressed ? 0 : e->gen);
    PdfObject obj;
    ref.fetch(xref, &obj);
    PdfDict* dict = obj.isDict()     ? obj.getDict()
                    : obj.isStream() ? obj.getStream()->getDictionary()
                                     : nullptr;
    if (dict) visit(&ref, &obj, dict);
    obj.release();
  }
}

// Bounds the operators of one page (the interpreter polls its abort callback about once an
// operator): startPageBudget before each page, stopWhenPageBudgetSpent as the abort callback.
inline int pageBudgetPolls = 0;
inline int pageBudgetLimit = 0;

inline void startPageBudget(int limit) {
  pageBudgetPolls = 0;
  pageBudgetLimit = limit;
}
inline int stopWhenPageBudgetSpent(void*) { return ++pageBudgetPolls > pageBudgetLimit; }
// The page ran to its end within the budget.
inline bool pageBudgetKept() { return pageBudgetPolls <= pageBudgetLimit; }
