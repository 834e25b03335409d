/*
 * Keeps one writer object for each usable object of an open document and answers lookups of them,
 * by source identity or by provisional number. open() empties the writer, takes over the document
 * and its encryption key, and has collectObjects() fill the list and the indexes. From then on
 * getObject() loads objects for editing, newObject() and removeObject() change the set, and the
 * fetch methods give the engine the edited values. The list owns the objects, while the two
 * indexes and the trailer references hold bare pointers, so list and indexes must change together.
 */
#include "writer/fullsave/XTavroWriter.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/security/StandardSecurityHandler.h"
#include "engine/document/PdfDocument.h"
#include "writer/objects/XPDObj.h"
#include "writer/security/XPDEncrypt.h"

namespace {

// The number fills the high 32 bits and the generation the low ones: (12, 1) gives 12 * 4294967296
// + 1 = 51539607553. The unsigned cast keeps a negative generation from spreading its sign bits
// over the number.
long long sourceKey(int num, int gen) { return ((long long)num << 32) | (unsigned)gen; }

// How the engine reads a value the writer holds, and which document object it stands for.
void fetchXPDObjValue(XPDObj* object, PdfObject* out) {
  // A negative state marks a deleted object; it reads as null, like an object without a value, so
  // out is set on every path.
  if (object && object->state >= 0 && object->value) {
    object->value->copyTo(out);
  } else {
    out->makeNull();
  }
}

bool xpdObjSourceRef(XPDObj* object, PdfRef* ref) {
  if (!object) return false;
  ref->num = object->origNum;
  ref->gen = object->origGen;
  return true;
}

// The caller owns the result. The encoder's buffer is released with free, not delete.
ByteString* hexOf(const ByteString* s) {
  char* hex = QzEncHexEncode((const uint8_t*)s->data, s->length);
  ByteString* text = new ByteString(hex);
  free(hex);
  return text;
}

// 32 hex digits, an identifier of 16 bytes, and the terminator.
ByteString* randomId() {
  char hex[33];
  QzEncRandomHex32(hex);
  return new ByteString(hex);
}

}  // namespace

XTavroWriter::XTavroWriter() {
  objects.growBy = 0;
  xpdObjFetchHook = fetchXPDObjValue;
  xpdObjOrigRefHook = xpdObjSourceRef;
}

// tempPath is a setting of the writer and not of a document: clear(), and with it open(), leaves
// it alone.
XTavroWriter::~XTavroWriter() {
  clear();
  delete tempPath;
}

// Also deletes the output buffer, so setOutput() has to come after open(). The table must let go
// of this overlay before the objects it would ask for are gone.
void XTavroWriter::clear() {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (table && table->writer == this) table->writer = nullptr;
  for (int i = 0; i < objects.length; ++i) delete (XPDObj*)objects.items[i];
  while (objects.length > 0) objects.remove(objects.length - 1);
  sourceIndex.clear();
  newIndex.clear();
  delete out;
  out = nullptr;
  delete doc;
  doc = nullptr;
  delete trailerRefs;
  trailerRefs = nullptr;
  delete encrypt;
  encrypt = nullptr;
  delete id1;
  id1 = nullptr;
  delete id2;
  id2 = nullptr;
  count = 0;
}

// Ownership passes to the caller. The held objects stay in the list and still point to the
// document until clear() or open() removes them.
PdfDocument* XTavroWriter::detachDocument() {
  PdfDocument* d = doc;
  CrossRefTable* table = d ? d->getXRef() : nullptr;
  if (table && table->writer == this) table->writer = nullptr;
  doc = nullptr;
  return d;
}

// The writer owns the document from here on, even when an error code is returned: the next clear()
// deletes it.
int XTavroWriter::open(PdfDocument* document) {
  if (document && document == doc) detachDocument();  // reopening keeps the document alive
  clear();
  doc = document;
  if (!doc) return xtwNoDocument;
  CrossRefTable* table = doc->getXRef();
  if (!doc->isOk() || !table || !table->ok) return xtwNotUsable;
  if (table->encrypted) {
    const DecryptKey& key = table->getDocumentKey();
    // The key travels on as hex text, while setup() wants its size in bits: 16 bytes become 128.
    if (key.length < 1 || key.length > 32) return xtwEncryption;
    char* hex = QzEncHexEncode(key.bytes, key.length);
    encrypt = new XPDEncrypt();
    encrypt->setup(8 * key.length, key.algorithm);
    encrypt->setFileKey(hex);
    free(hex);
  }
  return collectObjects();
}

int XTavroWriter::collectObjects() {
  CrossRefTable* table = doc->getXRef();
  pdfVersion = doc->getPdfVersion();
  // Stays -1, which matches no object, when the trailer has no Encrypt entry or holds the
  // dictionary directly.
  int encryptNum = -1;
  PdfObject enc;
  if (table->trailer.isDict()) table->trailer.getDict()->lookupRaw("Encrypt", &enc);
  if (enc.isRef()) encryptNum = enc.getRefNum();
  enc.release();
  int highest = table->size - 1;
  for (int n = 1; n <= highest; ++n) {
    XPDObj* o = new XPDObj();
    o->origNum = n;
    o->doc = doc;
    table->entries[n].writerData[0] = 0;
    table->entries[n].writerData[1] = 0;
    o->load(false);
    // Without an offset there is nothing in the file to write, except for a member of an object
    // stream, which has no offset of its own.
    if (o->offset == 0 && table->entries[n].type != xrefEntryCompressed) {
      delete o;
      continue;
    }
    o->state = xpdObjUnchanged;
    // The encryption dictionary goes out as the source has it: the output keeps the
    // source's encryption, and its strings are not encrypted.
    if (n == encryptNum) o->flags |= xpdObjWriteInClear;
    objects.append(o);
    indexObject(o);
  }
  count = objects.length;
  delete trailerRefs;
  trailerRefs = new StringHashMap(true, 7);
  readTrailerId();
  // Provisional numbers start well above the source's: a table of size 50 gives 1050 first.
  // renumber() assigns the ones that are written.
  nextNewNumber = table->size + 1000;
  return 0;
}

// The first identifier is kept whenever it is a string. The second is kept only under the standard
// security handler, where a missing one copies the first: [<AA>] gives AA and AA. Otherwise
// [<AA><BB>] gives AA and a random one. Without a usable first string, both are the same random
// value.
void XTavroWriter::readTrailerId() {
  CrossRefTable* table = doc->getXRef();
  delete id1;
  delete id2;
  id1 = id2 = nullptr;
  PdfObject idRaw, id;
  if (table->trailer.isDict()) table->trailer.getDict()->lookupRaw("ID", &idRaw);
  idRaw.fetch(table, &id);
  idRaw.release();
  if (id.isArray() && id.getArray()->getLength() > 0) {
    PdfObject first;
    id.getArray()->get(0, &first);
    if (first.isString()) {
      id1 = hexOf(first.getString());
      bool standard = table->encrypted && dynamic_cast<StandardSecurityHandler*>(doc->getSecurityHandler());
      if (standard) {
        PdfObject second;
        if (id.getArray()->getLength() >= 2) id.getArray()->get(1, &second);
        id2 = second.isString() ? hexOf(second.getString()) : new ByteString(id1);
        second.release();
      }
    }
    first.release();
  }
  id.release();
  if (!id1 && !id2) {
    id1 = randomId();
    id2 = new ByteString(id1);
  }
  if (!id1) id1 = randomId();
  if (!id2) id2 = randomId();
}

// An object of some other document goes into neither index; findObject() scans the list for it.
void XTavroWriter::indexObject(XPDObj* o) {
  if (o->doc == doc && doc) {
    sourceIndex[sourceKey(o->origNum, o->origGen)] = o;
  } else if (!o->doc) {
    newIndex[o->origNum] = o;
  }
}

// Call this before the object's number, generation or document changes, since the key is computed
// from them. The pointer comparison spares an entry that another object has since taken over under
// the same key.
void XTavroWriter::unindexObject(XPDObj* o) {
  if (o->doc == doc && doc) {
    auto it = sourceIndex.find(sourceKey(o->origNum, o->origGen));
    if (it != sourceIndex.end() && it->second == o) sourceIndex.erase(it);
  } else if (!o->doc) {
    auto it = newIndex.find(o->origNum);
    if (it != newIndex.end() && it->second == o) newIndex.erase(it);
  }
}

int XTavroWriter::indexOf(XPDObj* o) const {
  for (int i = objects.length - 1; i >= 0; --i) {
    if (objects.items[i] == o) return i;
  }
  return -1;
}

// A null document means the new objects. Deleted objects are returned only with anyState, which
// the trailer uses to tell a deleted object from one not held.
XPDObj* XTavroWriter::findObject(int num, int gen, PdfDocument* document, bool anyState) {
  XPDObj* o = nullptr;
  if (document == doc && doc) {
    auto it = sourceIndex.find(sourceKey(num, gen));
    if (it != sourceIndex.end()) o = it->second;
  } else if (!document) {
    auto it = newIndex.find(num);
    // Any negative generation matches any other; one of zero or more must be equal.
    if (it != newIndex.end() && (gen < 0 ? it->second->origGen < 0 : it->second->origGen == gen))
      o = it->second;
  } else {
    for (int i = 0; i < objects.length; ++i) {
      XPDObj* c = (XPDObj*)objects.items[i];
      if (c->origNum == num && c->origGen == gen && c->doc == document) {
        o = c;
        break;
      }
    }
  }
  if (o && !anyState && o->state < 0) return nullptr;
  return o;
}

// The list takes ownership. Number, generation and document must be set beforehand, because they
// decide the index and the key.
void XTavroWriter::addObject(XPDObj* object) {
  object->state = xpdObjNew;
  objects.append(object);
  indexObject(object);
}

void XTavroWriter::removeObjectEntry(XPDObj* object) {
  int i = indexOf(object);
  if (i >= 0) objects.remove(i);
  unindexObject(object);
  delete object;
}

XPDObj* XTavroWriter::getObjectForRef(const PdfObject* v) {
  if (v->isXPDObj()) return v->getXPDObj();
  if (v->isRef()) return getObject(v->getRefNum(), v->getRefGen());
  return nullptr;
}

// Loads a source object on its first request and marks it held; later calls return the same object
// without reloading, so edits survive.
XPDObj* XTavroWriter::getObject(int num, int gen) {
  XPDObj* o = findObject(num, gen, gen < 0 ? nullptr : doc, false);
  if (o && o->state == xpdObjHeld) return o;
  if (gen < 0) return o;  // a new object, or a provisional number nobody holds
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (!table || num < 1 || num >= table->size || (table->entries[num].flags & xrefFlagWriterDeleted))
    return nullptr;
  if (!o) {
    o = new XPDObj();
    o->origNum = num;
    o->origGen = gen;
    o->doc = doc;
    o->state = xpdObjUnchanged;
    objects.append(o);
  }
  if (o->state != xpdObjHeld) {
    // Taken out under the old key and indexed again afterwards, so that an identity changed by the
    // load leaves no stale entry.
    unindexObject(o);
    o->load(true);
    indexObject(o);
    o->markHeld();
  }
  return o;
}

XPDObj* XTavroWriter::newObject() {
  XPDObj* o = new XPDObj();
  o->origNum = nextNewNumber++;
  o->origGen = -1;
  addObject(o);
  return o;
}

// A new object is destroyed at once, and pointers to it become invalid. One from the source stays
// in the list without its value. Returns 1 when something was removed, else 0.
int XTavroWriter::removeObject(const PdfObject* v) {
  if (v->isXPDObj()) {
    XPDObj* o = v->getXPDObj();
    if (!o) return 0;
    if (o->state == xpdObjNew) {
      removeObjectEntry(o);
    } else {
      o->setValue(nullptr);
      o->markOriginalDeleted();
    }
    return 1;
  }
  if (v->isRef()) return removeObject(v->getRefNum(), v->getRefGen());
  return 0;
}

int XTavroWriter::removeObject(int num, int gen) {
  XPDObj* o = findObject(num, gen, gen < 0 ? nullptr : doc, false);
  if (!o) return 0;
  PdfObject v;
  v.makeXPDObj(o);
  return removeObject(&v);
}

// A key registered here replaces the source trailer's own Info entry, which writeTrailerEntries()
// then skips. The object is still owned by the list.
void XTavroWriter::setInfoRef(XPDObj* object) {
  if (!trailerRefs) trailerRefs = new StringHashMap(true, 7);
  trailerRefs->remove("Info");
  trailerRefs->add(new ByteString("Info"), object);
}

// Turning (5, 0) of the document into (1050, -1) with a null document moves the object from
// sourceIndex to newIndex.
void XTavroWriter::reidentify(XPDObj* object, int num, int gen, PdfDocument* document) {
  unindexObject(object);
  object->origNum = num;
  object->origGen = gen;
  object->doc = document;
  indexObject(object);
}

// Takes ownership and deletes the previous buffer, unless the same one is set again; null just
// drops it.
void XTavroWriter::setOutput(XBuffer* buffer) {
  if (out != buffer) delete out;
  out = buffer;
}

void XTavroWriter::setTempPath(const char* path) {
  delete tempPath;
  tempPath = path ? new ByteString(path) : nullptr;
}

// The caller deletes the result. A path that was set comes first, then the table's cache
// directory, then the engine's temporary directory.
ByteString* XTavroWriter::getTempPath() {
  if (tempPath) return new ByteString(tempPath);
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (table) return table->getCacheDir();
  return new ByteString(tempDirPath);
}

// Clears the assigned numbers both in the table's entries and in the objects, since renumber()
// stores them in both places.
void XTavroWriter::resetWalkMarks() {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  for (int n = 1; table && n < table->size; ++n) {
    table->entries[n].flags &= ~xrefFlagWriterUse;
    table->entries[n].writerData[0] = 0;
    table->entries[n].writerData[1] = 0;
  }
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    o->flags &= ~xpdObjVisited;
    o->num = 0;
    o->gen = 0;
  }
}

// Without a document, a generation of zero or more gives null; passing the null document on would
// search the new objects instead.
void XTavroWriter::fetchHeldObject(int num, int gen, PdfObject* out) {
  XPDObj* o = nullptr;
  if (gen < 0) {
    o = findObject(num, gen, nullptr, false);
  } else if (doc) {
    o = findObject(num, gen, doc, false);
  }
  fetchXPDObjValue(o, out);
}

void XTavroWriter::makeHeldRef(int num, int gen, PdfObject* out) {
  XPDObj* o = findObject(num, gen, gen < 0 ? nullptr : doc, false);
  if (o) {
    out->makeXPDObj(o);
  } else {
    out->makeNull();
  }
}

// With a table of size 50, number 50 is free and 49 only if the writer deleted it. A provisional
// number is free unless a new object holds it.
bool XTavroWriter::isObjectFree(int num, int gen) {
  if (gen < 0) {
    XPDObj* o = findObject(num, gen, nullptr, false);
    return !(o && o->state == xpdObjNew);
  }
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  return !table || num < 0 || num >= table->size || (table->entries[num].flags & xrefFlagWriterDeleted);
}
