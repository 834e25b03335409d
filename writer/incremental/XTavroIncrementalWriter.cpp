/*
 * Saves a document as an incremental update: the changed objects, a cross-reference section and a
 * trailer are put after the source's bytes. collectObjects() measures the source, and getObject()
 * and removeObject() then gather edits in the shared objects list. save() runs copySource(),
 * writeBody(), writeXRefTable() and writeTrailer() in that order, because writeBody() fixes the
 * numbers and offsets the last two write down. When usesXRefStream() holds, writeXRefTable() does
 * nothing and writeTrailer() writes table and trailer as one stream object.
 */
#include "writer/incremental/XTavroIncrementalWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfDocument.h"
#include "writer/encoders/CFlateEncoder.h"
#include "writer/encoders/CXBufferWriter.h"
#include "writer/objects/XPDObj.h"

namespace {
const int incrementalCopyChunk = 4096;
}  // namespace

// Turns a position in out into an offset for the file. With base above 0, out holds the update
// alone and lands at base, while the table counts from its start: base 5000 and start 20 put
// output byte 1 at 4981. Otherwise out begins with a copy of the source, and its positions need no
// shift.
int XTavroIncrementalWriter::offsetShift() const {
  if (base <= 0) return 0;
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  return base - (table ? table->start : 0);
}

// True when there is no usable earlier section for /Prev to name: the table was rebuilt, is
// missing or has no position. The update must then list the source's unchanged objects too, or
// readers would not find them.
bool XTavroIncrementalWriter::listsWholeTable() const {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  return doc && (doc->wasReconstructed() || !table || table->lastXRefPos <= 0);
}

bool XTavroIncrementalWriter::usesXRefStream() const {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (!table) return false;
  // An update keeps the source's kind of section. The remaining tests matter for a table that must
  // be listed whole; otherwise a classic source gets a classic update.
  if (table->hasXRefStream) return true;
  if (!listsWholeTable()) return false;
  // A rebuilt table lists objects of object streams too, which only a stream can say.
  for (int n = 1; n <= sourceCount && n < table->size; ++n) {
    if (table->entries[n].type == xrefEntryCompressed) return true;
  }
  return table->trailerFromXRefStream;
}

int XTavroIncrementalWriter::collectObjects() {
  CrossRefTable* table = doc->getXRef();
  pdfVersion = doc->getPdfVersion();
  int highest = 0;
  // Finds the highest number in use from the top down; free entries and zero offsets do not count.
  // With size 10 and entries 8 and 9 free, the result is 7. No object is loaded here; getObject()
  // does that on demand.
  for (int n = table->size - 1; n >= 1; --n) {
    const CrossRefEntry& e = table->entries[n];
    if (e.offset != 0 && e.type != xrefEntryFree) {
      highest = n;
      break;
    }
  }
  count = highest;
  delete trailerRefs;
  trailerRefs = new StringHashMap(true, 7);
  readTrailerId();
  // count grows while a save hands out numbers, but sourceCount stays as the limit of what came
  // from the source.
  sourceCount = highest;
  // Temporary numbers start well clear of the source's: size 12 gives 1012. The numbers that reach
  // the file are chosen in writeBody().
  nextNewNumber = table->size + 1000;
  return 0;
}

XPDObj* XTavroIncrementalWriter::getObject(int num, int gen) {
  // A negative generation names a new object, which belongs to no document. If such an object is
  // not held there is nothing to load, and a held but deleted one answers null rather than being
  // read from the source again.
  XPDObj* held = findObject(num, gen, gen < 0 ? nullptr : doc, false);
  if (held || gen < 0) return held && held->state >= 0 ? held : nullptr;
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (!table || num < 1 || num >= table->size) return nullptr;
  const CrossRefEntry& e = table->entries[num];
  if (e.offset == 0 || e.type == xrefEntryFree || (e.flags & xrefFlagWriterDeleted)) return nullptr;
  XPDObj* o = XTavroWriter::getObject(num, gen);
  if (o && (o->flags & xpdObjNotInUse)) {
    // An object stream of the source is not an object an update can carry.
    removeObjectEntry(o);
    // The held flag is cleared along with the entry, or the table would go on saying that the
    // writer has this object.
    table->entries[num].flags &= ~xrefFlagWriterHeld;
    return nullptr;
  }
  return o;
}

// Answers 1 when something was removed and 0 when there was nothing to remove. The object loses
// its value but stays in objects, because the update still has to declare its number deleted.
int XTavroIncrementalWriter::removeObject(const PdfObject* v) {
  if (v->isXPDObj()) {
    XPDObj* o = v->getXPDObj();
    if (!o || o->state == xpdObjDeleted) return 0;
    o->setValue(nullptr);
    o->markOriginalDeleted();
    return 1;
  }
  if (v->isRef()) return removeObject(v->getRefNum(), v->getRefGen());
  return 0;
}

int XTavroIncrementalWriter::removeObject(int num, int gen) {
  XPDObj* held = findObject(num, gen, gen < 0 ? nullptr : doc, true);
  if (held) {
    // A held object goes through the other overload, so both ways of naming it end in the same
    // steps.
    PdfObject v;
    v.makeXPDObj(held);
    return removeObject(&v);
  }
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (gen < 0 || !table || num < 1 || num >= table->size) return 0;
  CrossRefEntry& e = table->entries[num];
  if (e.type == xrefEntryFree || (e.flags & xrefFlagWriterDeleted)) return 0;
  // The object was never loaded, so a bare record marked deleted stands in for it, without reading
  // the source.
  XPDObj* o = new XPDObj();
  o->origNum = num;
  // For an object inside an object stream, the entry's gen holds its index in that stream, not a
  // generation; such objects have generation 0.
  o->origGen = e.type == xrefEntryCompressed ? 0 : e.gen;
  o->doc = doc;
  o->state = xpdObjDeleted;
  objects.append(o);
  indexObject(o);
  // Held and deleted exclude each other. The deleted flag is what makes getObject() refuse this
  // number from now on.
  e.flags = (e.flags & ~xrefFlagWriterHeld) | xrefFlagWriterDeleted;
  return 1;
}

// Decides what the update's section mentions. A live object counts unless marked not in use; a
// deleted one counts if this source had its number. A new object deleted again is left out, as the
// file never knew it.
bool XTavroIncrementalWriter::isListed(const XPDObj* o) const {
  if (o->state >= 0) return !(o->flags & xpdObjNotInUse);
  return o->doc && o->doc == doc && o->origGen >= 0 && o->origNum >= 1 && o->origNum <= sourceCount;
}

bool XTavroIncrementalWriter::deletedFromObjectStream(const XPDObj* o) const {
  if (o->state >= 0 || !isListed(o) || !usesXRefStream()) return false;
  // doc needs no test here: isListed() accepts a deleted object only when it has a document, and
  // that document is doc.
  CrossRefTable* table = doc->getXRef();
  return o->origNum < table->size && table->entries[o->origNum].type == xrefEntryCompressed;
}

// Uses the same test as the section itself, so an object created and deleted again counts as no
// change.
int XTavroIncrementalWriter::countChangedObjects() {
  int n = 0;
  for (int i = 0; i < objects.length; ++i) {
    if (isListed((XPDObj*)objects.items[i])) ++n;
  }
  return n;
}

int XTavroIncrementalWriter::copySource() {
  if (base <= 0) {
    BaseStream* source = doc ? doc->getBaseStream() : nullptr;
    if (!source) return 1;
    // A window of its own, so that the document's readers keep their position.
    BaseStream* all = source->makeSubStream(source->getStart(), false, 0, nullptr);
    if (!all) return 1;
    char buffer[incrementalCopyChunk];
    all->reset();
    for (;;) {
      int got = all->readBlock(buffer, incrementalCopyChunk);
      if (got <= 0) break;
      // Failed writes are not tested in the loop; save() looks at out->error once at the end.
      out->putData(buffer, got);
    }
    all->close();
    delete all;
  }
  // Written with or without the copy, because a source may end without a line break and the first
  // object must not run into its last line.
  out->putString("\n");
  return 0;
}

int XTavroIncrementalWriter::save() {
  if (!doc) return xtwNoDocument;
  if (!out) return xtwWriteFailed;
  // An update always holds at least one object.
  XPDObj* placeholder = nullptr;
  if (countChangedObjects() == 0) {
    // A null object serves as the one change. It is taken out again after the steps, even when one
    // failed, so the next save does not find a leftover edit.
    placeholder = newObject();
    PdfObject null;
    null.makeNull();
    placeholder->setValue(&null);
  }
  installHooks();
  int xrefStart = 0;
  int r = copySource();
  if (!r) r = writeBody(&xrefStart);
  if (!r) r = writeXRefTable();
  if (!r) r = writeTrailer(xrefStart);
  if (placeholder) removeObjectEntry(placeholder);
  // A short write anywhere leaves an update that must not reach the file.
  if (!r && out->error) r = xtwWriteFailed;
  return r;
}

// Finds the number after which new ones may start. Existing objects are not enough: a reference to
// a missing object reads as null, and a new object given that number would suddenly answer it.
// With 7 as the last object and a reference to 9, new objects start at 10.
int XTavroIncrementalWriter::highestNamedNumber() {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  int highest = sourceCount;
  if (!table) return highest;
  auto consider = [&](long long n) {
    // Numbers beyond the format's limit are ignored, so one absurd reference does not use up the
    // whole range.
    if (n > highest && n <= CrossRefTable::maxObjectNumber) highest = (int)n;
  };
  consider(table->highestObjNum);
  consider(table->getHighestReferenced());
  if (table->trailer.isDict()) {
    // The trailer was read without noting its references.
    PdfDict* trailer = table->trailer.getDict();
    for (int i = 0; i < trailer->getLength(); ++i) {
      PdfObject v;
      // Read raw, since following a reference would lose its number. Arrays are searched one level
      // deep, and a Size of 12 speaks for object 11.
      trailer->getValueRaw(i, &v);
      if (v.isRef()) consider(v.getRefNum());
      if (v.isInt() && strcmp(trailer->getKey(i), "Size") == 0) consider((long long)v.getInt() - 1);
      if (v.isArray()) {
        for (int k = 0; k < v.getArray()->getLength(); ++k) {
          PdfObject item;
          if (v.getArray()->getRaw(k, &item)->isRef()) consider(item.getRefNum());
          item.release();
        }
      }
      v.release();
    }
  }
  return highest;
}

int XTavroIncrementalWriter::writeBody(int* xrefStart) {
  CrossRefTable* table = doc->getXRef();
  // New objects (and a cross-reference stream) take numbers after every number in use.
  int created = usesXRefStream() ? 1 : 0;
  for (int i = 0; i < objects.length; ++i) {
    if (((XPDObj*)objects.items[i])->state == xpdObjNew) ++created;
  }
  count = highestNamedNumber();
  // The sum is made in long long so that it cannot overflow, and the check comes before any number
  // is handed out.
  if ((long long)count + created > CrossRefTable::maxObjectNumber) {
    reportError(errIOError, -1, "No object numbers left for {0:d} new objects after object {1:d}", created,
                count);
    return xtwNoObjectNumber;
  }
  // An update does not renumber, so each source entry first maps to its own number; the next loop
  // then enters the changed objects.
  for (int n = 1; n <= count && n < table->size; ++n) {
    CrossRefEntry& e = table->entries[n];
    e.writerData[0] = n;
    if (e.type == xrefEntryUncompressed) e.writerData[1] = e.gen;
    if (e.type == xrefEntryCompressed) e.writerData[1] = 0;
  }
  // All numbers are settled before the first object is written, because an object may refer to one
  // that comes later in the list.
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    if (o->state == xpdObjNew) {
      o->num = ++count;
      o->gen = 0;
    } else if (o->doc == doc && doc) {
      o->num = o->origNum;
      o->gen = o->origGen;
      if (o->origNum >= 1 && o->origNum < table->size) {
        table->entries[o->origNum].writerData[0] = o->num;
        table->entries[o->origNum].writerData[1] = o->gen;
      }
    } else {
      o->num = 0;  // a new object deleted again takes no number
      o->gen = 0;
    }
  }
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    if (deletedFromObjectStream(o)) {
      // The object stream that held it stays in use and still holds its copy. Some readers that
      // meet a free entry for a member of a stream they open keep a broken entry for it, so the
      // update gives the number a null object: a reference to it reads as to a deleted one.
      o->offset = out->length;
      out->printf("%d %d obj\nnull\nendobj\n", o->num, o->gen);
      continue;
    }
    if (o->state < 0 || (o->flags & xpdObjNotInUse)) continue;
    // Taken before writing, as the position of the object's first byte in out; collectListed()
    // adds the shift for the file.
    o->offset = out->length;
    o->write(out);
    // A progress callback that answers 0 cancels the save, and save() then skips the section and
    // the trailer.
    if (out->progress && out->progress(out, out->progressUser, i, objects.length) == 0) return xtwCancelled;
  }
  *xrefStart = out->length;
  return 0;
}

void XTavroIncrementalWriter::collectListed(std::vector<Listed>* listed, XPDObj* xrefObject) {
  int shift = offsetShift();
  std::vector<XPDObj*> changed;
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    if (isListed(o)) changed.push_back(o);
  }
  if (xrefObject) changed.push_back(xrefObject);
  // Ascending order lets the source's entries be merged in and neighbouring numbers be grouped
  // into runs.
  std::sort(changed.begin(), changed.end(),
            [](const XPDObj* a, const XPDObj* b) { return (unsigned)a->num < (unsigned)b->num; });
  CrossRefTable* table = doc->getXRef();
  size_t next = 0;
  int lastFree = 0;
  // The rest of the table goes in between, when it is listed whole.
  int sourceNext = listsWholeTable() ? 1 : sourceCount + 1;
  auto flushSource = [&](int below) {
    for (; sourceNext < below && sourceNext <= sourceCount && sourceNext < table->size; ++sourceNext) {
      const CrossRefEntry& e = table->entries[sourceNext];
      // Source entries already hold file offsets and take no shift. For a compressed one, the two
      // fields are the object stream's number and the index within it.
      if (e.type == xrefEntryUncompressed && e.offset != 0) {
        listed->push_back({sourceNext, 1, (long long)e.offset, e.gen});
      } else if (e.type == xrefEntryCompressed) {
        listed->push_back({sourceNext, 2, (long long)e.offset, e.gen});
      }
    }
  };
  // When the table is listed whole with sourceCount 5 and objects 3 and 8 changed, this gives 1,
  // 2, the new 3, 4, 5 and the new 8. Stepping sourceNext past a changed number keeps its old
  // entry from being listed as well.
  for (; next < changed.size(); ++next) {
    XPDObj* o = changed[next];
    flushSource(o->num);
    if (sourceNext == o->num) ++sourceNext;
    if (o->state >= 0 || deletedFromObjectStream(o)) {
      listed->push_back({o->num, 1, (long long)o->offset + shift, o->gen});
    } else {
      // A freed number goes up one generation so that old references no longer match it; 65535 is
      // the highest generation the format has.
      int gen = o->gen + 1 > 65535 ? 65535 : o->gen + 1;
      listed->push_back({o->num, 0, (long long)lastFree, gen});
      lastFree = o->num;
    }
  }
  flushSource(sourceCount + 1);
}

// Groups the listed objects into runs of consecutive numbers. For 1, 2 and 5 the headers are "0 3"
// and "5 1", the first counting object 0; for 4 and 5 they are "0 1" and "4 2".
int XTavroIncrementalWriter::writeXRefTable() {
  if (usesXRefStream()) return 0;
  std::vector<Listed> listed;
  collectListed(&listed, nullptr);
  out->putString("xref\n");
  // Object 0 heads the first subsection when the first run starts at 1, else stands alone.
  bool joined = !listed.empty() && listed[0].num == 1;
  if (!joined) out->printf("%d %d \n", 0, 1);
  for (size_t i = 0; i < listed.size();) {
    size_t end = i;
    while (end + 1 < listed.size() && listed[end + 1].num == listed[end].num + 1) ++end;
    int runLength = (int)(end - i + 1);
    if (i == 0 && joined) {
      out->printf("%d %d \n", 0, runLength + 1);
      out->putString("0000000000 65535 f\r\n");
    } else {
      if (i == 0) out->putString("0000000000 65535 f\r\n");
      out->printf("%d %d \n", listed[i].num, runLength);
    }
    for (; i <= end; ++i) {
      const Listed& l = listed[i];
      // Every line must be exactly 20 bytes, 10 + 1 + 5 + 1 + 1 + 2, because readers compute where
      // an entry lies.
      out->printf("%010lld %05d %c\r\n", l.field, l.gen, l.type == 0 ? 'f' : 'n');
    }
  }
  // Nothing entered the loop, so the "0 1" header still needs its line.
  if (listed.empty()) out->putString("0000000000 65535 f\r\n");
  return 0;
}

int XTavroIncrementalWriter::writeTrailer(int xrefStart) {
  CrossRefTable* table = doc->getXRef();
  int shift = offsetShift();
  xrefOffset = xrefStart + shift;
  bool stream = usesXRefStream();
  XPDObj* xrefObject = nullptr;
  if (stream) {
    // The stream is itself an object and must appear in its own list, with the section's start as
    // its offset. It is kept out of objects and deleted once its rows are written.
    xrefObject = new XPDObj();
    xrefObject->num = ++count;
    xrefObject->gen = 0;
    xrefObject->offset = xrefStart;
    xrefObject->state = xpdObjNew;
    out->printf("%d 0 obj\n", xrefObject->num);
  } else {
    out->putString("trailer\n");
  }
  // count already includes the stream's number here, so Size lies one above the highest number
  // used.
  out->printf("<</Size %d", count + 1);
  // A missing table makes listsWholeTable() true, so table is not null where it is read.
  if (!listsWholeTable()) out->printf("/Prev %d", table->lastXRefPos);
  writeTrailerEntries(true);
  if (stream) {
    std::vector<Listed> listed;
    collectListed(&listed, xrefObject);
    // The third field takes one byte up to 255 and two above that, whether it is a generation or
    // an index in an object stream.
    int genWidth = 1;
    for (const Listed& l : listed) {
      if (l.gen > 255) genWidth = 2;
    }
    out->printf("/W[1 4 %d]/Index[", genWidth);
    for (size_t i = 0; i < listed.size();) {
      size_t end = i;
      while (end + 1 < listed.size() && listed[end + 1].num == listed[end].num + 1) ++end;
      // Pairs of first number and run length: 3, 4 and 9 give "3 2 9 1".
      out->printf(i ? " %d %d" : "%d %d", listed[i].num, (int)(end - i + 1));
      i = end + 1;
    }
    out->putString("]");
    XBuffer packed(1024, 4096);
    CFlateEncoder* chain = new CFlateEncoder(new CXBufferWriter(&packed), -1);
    bool ok = chain->open() == 1;
    for (const Listed& l : listed) {
      // Seven bytes fit the widest row: one for the type, four for the field and two for the
      // generation. The field goes high byte first, so 4660 is stored as 0, 0, 18, 52.
      unsigned char row[7];
      unsigned long long f = (unsigned long long)l.field;
      row[0] = (unsigned char)l.type;
      row[1] = (unsigned char)(f >> 24);
      row[2] = (unsigned char)(f >> 16);
      row[3] = (unsigned char)(f >> 8);
      row[4] = (unsigned char)f;
      int n = 5;
      if (genWidth == 2) row[n++] = (unsigned char)(l.gen >> 8);
      row[n++] = (unsigned char)l.gen;
      if (ok && chain->write((const char*)row, n) != n) ok = false;
    }
    // The encoder may hold data back until it is closed, so packed.length is final only after
    // this.
    if (!chain->close()) ok = false;
    delete chain;
    delete xrefObject;
    // The method itself answers 0; a failed compression is passed on through out->error, which
    // save() turns into xtwWriteFailed.
    if (!ok || packed.error) out->error = xtwWriteFailed;
    out->printf("/Filter/FlateDecode/Length %d/Type/XRef>>\nstream\r\n", packed.length);
    out->putData(packed.data, packed.length);
    out->putString("\r\nendstream\nendobj\n");
  } else {
    out->putString(">>\n");
  }
  // Readers start from this number, so it carries the shift: a section at 300 in out, with base
  // 5000 and start 0, gives 5300.
  out->printf("startxref\n%d\n%%%%EOF\n", xrefOffset);
  return 0;
}
