#pragma once
// A document opened for editing the way the book sets it up: an incremental writer over the
// file's length made the table's overlay, and an update layer bound to it.
#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/TestTempDir.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

struct EditSession {
  std::unique_ptr<XTavroIncrementalWriter> writer;
  std::unique_ptr<XPDUpdater> updater;
  PdfDocument* doc = nullptr;  // the writer's

  // objectBudget: the bytes one parse may build (0: the table's default).
  explicit EditSession(const std::string& path, const char* password = nullptr, long long objectBudget = 0) {
    createRefCountLock();
    PdfOpenOptions options;
    options.password = password;
    options.objectBudget = objectBudget;
    doc = new PdfDocument(new ByteString(path.c_str()), options);
    writer.reset(new XTavroIncrementalWriter((int)readWholeFile(path).size()));
    opened = writer->open(doc);
    doc->getXRef()->writer = writer.get();
    ByteString prefix(testTempDir().c_str());
    updater.reset(new XPDUpdater(&prefix));
    updater->attachWriter(writer.get(), 0);
  }
  ~EditSession() {
    updater->detach();
    doc->getXRef()->writer = nullptr;
  }
  int opened = -1;

  CrossRefTable* table() { return doc->getXRef(); }
  PdfObject fetch(int num, int gen = 0) {
    PdfObject v;
    table()->fetch(num, gen, &v);
    return v;
  }
  // Page n's dictionary (as read now) and its reference.
  PdfObject page(int n, PdfRef* ref) {
    *ref = *doc->getCatalog()->getPageRef(n);
    return fetch(ref->num, ref->gen);
  }
  // Appends content to page n and stores the page dictionary, as the annotation editor does.
  XPDObj* append(int n, const std::string& content) {
    PdfRef ref;
    PdfObject dict = page(n, &ref);
    XPDObj* last =
        updater->appendPageContent(n, dict.getDict(), new ByteString(content.data(), (int)content.size()));
    if (last) writer->getObject(ref.num, ref.gen)->setValue(&dict);
    dict.release();
    return last;
  }
};

// Everything a stream delivers, decoded.
inline std::string decoded(Stream* s) {
  std::string out;
  char buffer[4096];
  s->reset();
  int n;
  while ((n = s->readBlock(buffer, sizeof buffer)) > 0) out.append(buffer, (size_t)n);
  s->close();
  return out;
}

// One page of 100 x 100 whose content (object 4) is given, plus extra objects from 5 on.
std::string pageWithContent(const std::string& content, const std::vector<std::string>& extra = {},
                            const std::string& pageEntries = "/Contents 4 0 R",
                            const std::string& catalogEntries = "");
