/*
 * Keeps a history of incremental saves as a chain of array records in the file. The constructor
 * looks for the record of the last save, checks it against the trailer and, if it fits, links to
 * it and counts one more. write then prints the record with some figures still unknown and
 * remembers where they start. Once the update's cross-reference table has its place, patchText
 * prints the same fields again at the same width, to go over the first ones.
 */
#include "writer/update/XPDObjPrivateUpdateInfo.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDate.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "writer/incremental/XTavroIncrementalWriter.h"

namespace {

// Items a record may have: the older form's six, or nine and more.
bool recordLength(int n) { return n == 6 || n >= 9; }

// present tells a missing or non-integer entry from a real 0, which the callers treat differently.
int trailerInt(CrossRefTable* table, const char* key, bool* present) {
  PdfObject v;
  int n = 0;
  *present = false;
  if (table->trailer.isDict() && table->trailer.getDict()->lookup(key, &v)->isInt()) {
    n = v.getInt();
    *present = true;
  }
  v.release();
  return n;
}

}  // namespace

// out needs 12 bytes. 42 becomes 0000000042 and -5 becomes -000000005; the largest int,
// 2147483647, has exactly ten digits.
void XPDObjPrivateUpdateInfo::formatNumber(char* out, int value) {
  // Eleven characters would shift every byte after the field.
  if (value < -999999999) value = -999999999;
  snprintf(out, 12, "%010d", value);
}

XPDObjPrivateUpdateInfo::XPDObjPrivateUpdateInfo(XTavroIncrementalWriter* writer) {
  state = xpdObjNew;
  PdfDocument* document = writer ? writer->doc : nullptr;
  CrossRefTable* table = document ? document->getXRef() : nullptr;
  int offset = writer ? findUpdateRecord(writer) : 0;
  if (offset != 0) {
    // A record that does not fit the file as it stands is not linked: prevRecord stays 0 and the
    // chain starts again at 1.
    int chain = checkUpdateRecord(writer, offset);
    if (chain > 0) {
      prevRecord = offset;
      // The count stays at the largest int instead of overflowing.
      chainCount = chain < 0x7FFFFFFF ? chain + 1 : chain;
    }
  }
  if (table) {
    prevXRef = table->lastXRefPos;
    bool present;
    int size = trailerInt(table, "Size", &present);
    // Without "Size" in the trailer, the writer's own count of source objects plus one stands in.
    prevSize = present ? size : writer->sourceCount + 1;
  }
  updateStart = writer ? writer->base : 0;
  date = currentPdfDate();
}

XPDObjPrivateUpdateInfo::~XPDObjPrivateUpdateInfo() { delete date; }

// Takes over dateA, which must not be the string already held, as that one is deleted first. With
// null an empty string is written.
void XPDObjPrivateUpdateInfo::setDate(ByteString* dateA) {
  delete date;
  date = dateA;
}

int XPDObjPrivateUpdateInfo::findUpdateRecord(XTavroIncrementalWriter* writer) {
  PdfDocument* document = writer->doc;
  CrossRefTable* table = document ? document->getXRef() : nullptr;
  if (!table) return 0;
  int offset = 0;
  PdfObject catalog, pieceRaw, piece, entry, privateRaw, record;
  table->fetch(table->rootNum, table->rootGen, &catalog);
  // Read raw because "PieceInfo" has to be a reference; a direct dictionary is passed over. The
  // same holds for "Private" below.
  if (catalog.isDict()) catalog.getDict()->lookupRaw("PieceInfo", &pieceRaw);
  if (pieceRaw.isRef()) pieceRaw.fetch(table, &piece);
  if (piece.isDict()) piece.getDict()->lookup("TavroReader_Update", &entry);
  if (entry.isDict()) entry.getDict()->lookupRaw("Private", &privateRaw);
  if (privateRaw.isRef()) {
    privateRaw.fetch(table, &record);
    // The record is recognised by its file offset, so it must be an object of its own: one inside
    // an object stream has no such offset.
    CrossRefEntry* e = table->getEntry(privateRaw.getRefNum());
    if (record.isArray() && recordLength(record.getArray()->getLength()) && e &&
        e->type == xrefEntryUncompressed && e->offset > 0 && e->offset < table->getDataLength())
      offset = e->offset;
  }
  record.release();
  privateRaw.release();
  entry.release();
  piece.release();
  pieceRaw.release();
  catalog.release();
  return offset;
}

// The items follow the order of write: previous cross-reference offset and Size, start, length,
// new cross-reference offset and Size, previous record, chain count, date.
int XPDObjPrivateUpdateInfo::checkUpdateRecord(XTavroIncrementalWriter* writer, int offset) {
  CrossRefTable* table = writer->doc->getXRef();
  if (offset <= 0 || offset >= table->getDataLength()) return 0;
  PdfObject record;
  table->fetchAtOffset(offset, &record);
  int chain = 0;
  if (record.isArray() && recordLength(record.getArray()->getLength())) {
    PdfArray* a = record.getArray();
    // Items that are not integers, such as the date, count as 0. The wide type keeps the sum of
    // start and length from overflowing.
    long long item[9] = {0};
    for (int i = 0; i < 9 && i < a->getLength(); ++i) {
      PdfObject v;
      if (a->get(i, &v)->isInt()) item[i] = v.getInt();
      v.release();
    }
    bool prevPresent, sizePresent;
    int prev = trailerInt(table, "Prev", &prevPresent);
    int size = trailerInt(table, "Size", &sizePresent);
    bool longForm = a->getLength() >= 9;
    // The record must describe the last update: start 1000 and length 500 fit a base of 1500, with
    // the record behind 1000 and its predecessor before it. "Prev" and "Size" are compared if the
    // trailer has them and they are not 0.
    bool accepted = item[4] == table->lastXRefPos && item[2] + item[3] == (long long)writer->base &&
                    item[2] < offset && (!longForm || item[6] < item[2]) &&
                    (!prevPresent || prev == 0 || prev == item[0]) &&
                    (!sizePresent || size == 0 || size == item[5]);
    // The six-item form has no count and stands for a chain of 1, as does a count below 2. A
    // stored 3 answers 3, and the new record becomes the fourth.
    if (accepted) chain = !longForm ? 1 : item[7] >= 2 ? (int)item[7] : 1;
  }
  record.release();
  return chain;
}

void XPDObjPrivateUpdateInfo::write(XBuffer* buffer) {
  if (!buffer) return;
  char a[12], b[12], c[12];
  buffer->printf("%d %d obj\n", num, gen);
  formatNumber(a, prevXRef);
  formatNumber(b, prevSize);
  formatNumber(c, updateStart);
  buffer->printf("[%s %s %s ", a, b, c);
  // From here five fields of ten characters, each with a space, take 55 bytes. patchText must
  // print exactly as many, or it would run into the date. The position counts from the start of
  // the buffer.
  patchPosition = (unsigned)buffer->getLength();
  formatNumber(a, updateLength);
  formatNumber(b, newXRef);
  formatNumber(c, newSize);
  buffer->printf("%s %s %s", a, b, c);
  formatNumber(a, prevRecord);
  formatNumber(b, chainCount);
  buffer->printf(" %s %s ", a, b);
  PdfObject text;
  text.makeString(date ? new ByteString(date) : new ByteString(""));
  writeValue(buffer, &text, false);
  text.release();
  buffer->putString("]\n");
  buffer->putString("endobj\n");
}

// Call it when the writer's xrefOffset and count are final. prevRecord and chainCount are printed
// again unchanged, because they lie within the same run of bytes.
void XPDObjPrivateUpdateInfo::patchText(XTavroIncrementalWriter* writer, int updateLengthA, XBuffer* text) {
  updateLength = updateLengthA;
  newXRef = writer->xrefOffset;
  newSize = writer->count + 1;
  char a[12], b[12], c[12], d[12], e[12];
  formatNumber(a, updateLength);
  formatNumber(b, newXRef);
  formatNumber(c, newSize);
  formatNumber(d, prevRecord);
  formatNumber(e, chainCount);
  text->printf("%s %s %s %s %s ", a, b, c, d, e);
}
