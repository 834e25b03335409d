/*
 * Replaces a page's content stream in memory with the bytes of a file. The file is read and the
 * page's stream object found before the writer opens the document, so those failures leave the
 * document untouched. The writer is then hooked into the cross-reference table and the object gets
 * its new stream.
 */
#include "tools/kvtool/ContentOverlay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "writer/objects/XPDObj.h"

ContentOverlay::~ContentOverlay() {
  if (attached) writer.detachDocument();
}

bool ContentOverlay::replace(PdfDocument* doc, int page, const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "kvtool: cannot read %s\n", path);
    return false;
  }
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (64u << 20)) bytes.append(buf, n);
  fclose(f);
  // Pages count from 1, and the range is checked before the catalog is asked.
  PdfPage* p = page >= 1 && page <= doc->getNumPages() ? doc->getCatalog()->getPage(page) : nullptr;
  PdfRef ref;
  if (!p || !p->getContents()->getSourceRef(&ref)) {
    fprintf(stderr, "kvtool: page %d has no content stream object\n", page);
    return false;
  }
  // Set before open, so the destructor detaches even when open fails.
  attached = true;
  if (writer.open(doc) != 0) {
    fprintf(stderr, "kvtool: the writer does not take the document\n");
    return false;
  }
  doc->getXRef()->writer = &writer;
  XPDObj* object = writer.getObject(ref.num, ref.gen);
  if (!object) {
    fprintf(stderr, "kvtool: object %d %d cannot be edited\n", ref.num, ref.gen);
    return false;
  }
  PdfObject dict, length, stream;
  dict.makeDict(doc->getXRef());
  // Length must equal the byte count handed to the stream below.
  dict.getDict()->set("Length", length.makeInt((int)bytes.size()));
  // The extra byte keeps the request above zero for an empty file.
  char* block = (char*)malloc(bytes.size() + 1);
  bytes.copy(block, bytes.size());
  stream.makeStream(new MemStream(block, 0, (int)bytes.size(), &dict, true));
  object->setValue(&stream);
  return true;
}
