/*
 * Ties a writer's object to its entry in the source's cross-reference table. Loading takes
 * generation, offset and, on request, the value from that entry; marking records a hold or
 * deletion in both the object and the entry's flags. The object owns its value, so replacing it
 * releases the old one.
 */
#include "writer/objects/XPDObj.h"

#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/XBuffer.h"
#include "engine/document/PdfDocument.h"

XPDObj::XPDObj() = default;

XPDObj::~XPDObj() {
  delete rawData;
  if (value) {
    value->release();
    delete value;
  }
}

CrossRefTable* XPDObj::getTable() const { return doc ? doc->getXRef() : nullptr; }

void XPDObj::setValue(PdfObject* v) {
  if (value) {
    value->release();
    delete value;
    value = nullptr;
  }
  if (v) {
    value = new PdfObject(*v);
    // The payload now belongs here; the caller's object is left without one.
    v->type = pdfNone;
    v->real = 0;
  }
}

void XPDObj::markHeld() {
  if (state != xpdObjDeleted) state = xpdObjHeld;
  CrossRefTable* table = getTable();
  if (table && origNum >= 1 && origNum < table->size) {
    CrossRefEntry& e = table->entries[origNum];
    if (!(e.flags & xrefFlagWriterDeleted)) e.flags |= xrefFlagWriterHeld;
  }
}

void XPDObj::markOriginalDeleted() {
  state = xpdObjDeleted;
  CrossRefTable* table = getTable();
  if (table && origNum >= 1 && origNum < table->size) {
    CrossRefEntry& e = table->entries[origNum];
    // Held is cleared as deleted is set, and markHeld skips deleted entries, so these two methods
    // never leave both flags on.
    e.flags = (e.flags & ~xrefFlagWriterHeld) | xrefFlagWriterDeleted;
  }
}

void XPDObj::load(bool fetch) {
  CrossRefTable* table = getTable();
  // State stays as it was, so a new object remains new.
  if (!table || origNum == 0) {
    offset = INT_MAX;
    flags &= ~xpdObjNotInUse;
    return;
  }
  // With a table of size 11, number 11 is only flagged, while a free entry 5 also has its
  // writerData zeroed.
  if (origNum < 0 || origNum >= table->size || table->entries[origNum].type == xrefEntryFree) {
    if (origNum > 0 && origNum < table->size) {
      table->entries[origNum].writerData[0] = 0;
      table->entries[origNum].writerData[1] = 0;
    }
    state = xpdObjUnchanged;
    flags |= xpdObjNotInUse;
    return;
  }
  CrossRefEntry& e = table->entries[origNum];
  // Members of object streams have generation 0 by the format.
  origGen = e.type == xrefEntryCompressed ? 0 : e.gen;
  offset = e.offset;
  if (fetch) {
    PdfObject fetched;
    table->fetch(origNum, origGen, &fetched);
    // Recognising an object stream takes its value, so without fetch it loads like other objects.
    if (fetched.isStream() && fetched.getStream()->getDictionary() &&
        fetched.getStream()->getDictionary()->hasType("ObjStm")) {
      fetched.release();
      e.writerData[0] = 0;
      e.writerData[1] = 0;
      state = xpdObjUnchanged;
      flags |= xpdObjNotInUse;
      return;
    }
    setValue(&fetched);
  }
  state = xpdObjUnchanged;
  flags &= ~xpdObjNotInUse;
}
