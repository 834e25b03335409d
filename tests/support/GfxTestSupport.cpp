/*
 * Turns PDF text held in memory into engine objects and small documents. Single objects are parsed
 * from a copied block, and makeStream gets its dictionary through parseObject. TestDocument
 * collects numbered objects in its fixture; open then writes the file and builds the
 * cross-reference table over those bytes, so objects must be added first.
 */
#include "tests/support/GfxTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/Memory.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/base/RefCountLock.h"

namespace gfxtest {

void ensureEngine() { createRefCountLock(); }

namespace {

char* copyBlock(const std::string& data) {
  // An empty string still gets a one-byte block, while the stream's length stays 0.
  char* block = (char*)memAlloc(data.size() > 0 ? (int)data.size() : 1);
  if (!data.empty()) memcpy(block, data.data(), data.size());
  return block;
}

}  // namespace

PdfObject parseObject(const std::string& text, CrossRefTable* xref) {
  MemStream* stream = new MemStream(copyBlock(text), 0, (int)text.size(), nullptr, true);
  PdfParser parser(xref, new PdfLexer(xref, stream), false);
  PdfObject out;
  parser.getObject(&out);
  return out;
}

PdfObject makeStream(const std::string& dictText, const std::string& data) {
  PdfObject dict = parseObject(dictText);
  PdfObject out;
  out.makeStream(new MemStream(copyBlock(data), 0, (int)data.size(), &dict, true));
  return out;
}

TestDocument::~TestDocument() {
  // The table was built on base, so it goes first; the bytes in data outlive both.
  delete xref;
  delete base;
}

void TestDocument::object(int num, const std::string& body) { pdf.object(num, body); }

void TestDocument::stream(int num, const std::string& dictEntries, const std::string& bytes) {
  pdf.stream(num, dictEntries, bytes);
}

CrossRefTable* TestDocument::open() {
  // Every document needs a catalog; tests number their own objects from 2.
  if (!pdf.offsets.count(1)) pdf.object(1, "<< /Type /Catalog >>");
  data = pdf.finishClassic("/Root 1 0 R");
  // The stream reads data's own buffer, so data must not change while the table is in use.
  base = new MemStream((char*)data.data(), 0, (int)data.size(), nullptr, false);
  xref = new CrossRefTable(base, false, nullptr);
  return xref;
}

}  // namespace gfxtest
