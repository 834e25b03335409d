// The full save: header, body in source file order, the classic cross-reference table and
// the trailer; the save into a file beside its target; the encrypted temporary streams.
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/security/DecryptStream.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfDocument.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/security/XPDEncrypt.h"

namespace {

int encryptStringHook(void* user, XBuffer* bytes, int num, int gen) {
  return ((XPDEncrypt*)user)->encryptString(bytes, num, gen);
}

Stream* encryptStreamHook(void* user, Stream* source, int num, int gen) {
  return ((XTavroWriter*)user)->makeEncryptedTempStream(source, num, gen);
}

int compareForBody(const void* a, const void* b) {
  const XPDObj* x = *(XPDObj* const*)a;
  const XPDObj* y = *(XPDObj* const*)b;
  bool xNew = x->state == xpdObjNew, yNew = y->state == xpdObjNew;
  if (xNew || yNew) {
    if (xNew != yNew) return xNew ? 1 : -1;
    return x->origNum < y->origNum ? -1 : x->origNum > y->origNum ? 1 : 0;
  }
  unsigned ox = (unsigned)x->offset, oy = (unsigned)y->offset;
  if (ox != oy) return ox < oy ? -1 : 1;
  // Members of one object stream share its number: keep them in number order.
  return x->origNum < y->origNum ? -1 : x->origNum > y->origNum ? 1 : 0;
}

int compareByNum(const void* a, const void* b) {
  unsigned x = (unsigned)(*(XPDObj*const*)a)->num, y = (unsigned)(*(XPDObj*const*)b)->num;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

void XTavroWriter::installHooks() {
  if (!out) return;
  if (encrypt) {
    out->encryptString = encryptStringHook;
    out->encryptStringUser = encrypt;
    out->encryptStream = encryptStreamHook;
    out->encryptStreamUser = this;
  } else {
    out->encryptString = nullptr;
    out->encryptStringUser = nullptr;
    out->encryptStream = nullptr;
    out->encryptStreamUser = nullptr;
  }
}

static_assert(xtwObjectOverBudget == xpdObjErrorOverBudget, "the object's error is the save's result");

int XTavroWriter::save() {
  if (!doc) return xtwNoDocument;
  if (!out) return xtwWriteFailed;
  installHooks();
  int xrefStart = 0;
  int r = writeHeader();
  if (!r) r = writeBody(&xrefStart);
  if (!r) r = writeXRefTable();
  if (!r) r = writeTrailer(xrefStart);
  return r;
}

int XTavroWriter::writeHeader() {
  out->printf("%%PDF-%.1f\n", pdfVersion > 0 ? pdfVersion : 1.4);
  out->putData("%\xE2\xE3\xCF\xD3\r\n", 7);
  return out->error;
}

void XTavroWriter::renumber() {
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  for (int n = 1; table && n < table->size; ++n) {
    table->entries[n].writerData[0] = 0;
    table->entries[n].writerData[1] = 0;
  }
  int next = 0;
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    o->num = ++next;
    o->gen = 0;
    if (table && o->doc == doc && o->origNum >= 1 && o->origNum < table->size) {
      table->entries[o->origNum].writerData[0] = o->num;
      table->entries[o->origNum].writerData[1] = 0;
    }
  }
  count = next;
}

void XTavroWriter::sortObjects() { objects.sort(compareForBody); }

int XTavroWriter::writeBody(int* xrefStart) {
  renumber();
  sortObjects();
  for (int i = 0; i < objects.length; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    if (o->state < 0) continue;
    o->offset = out->length;
    o->write(out);
    if (out->error) return out->error;
    if (out->progress && out->progress(out, out->progressUser, i, objects.length) == 0) return xtwCancelled;
  }
  *xrefStart = out->length;
  return 0;
}

int XTavroWriter::writeXRefTable() {
  xrefOffset = out->length;
  out->printf("xref\n0 %d \n", count + 1);
  out->putString("0000000000 65535 f\r\n");
  objects.sort(compareByNum);
  for (int i = 0; i < objects.length && !out->error; ++i) {
    XPDObj* o = (XPDObj*)objects.items[i];
    if (o->state >= 0) {
      out->printf("%010d 00000 %c\r\n", o->offset, (o->flags & xpdObjNotInUse) ? 'f' : 'n');
    } else {
      out->printf("%010d %05d f\r\n", o->offset, o->origGen);
    }
  }
  return out->error;
}

int XTavroWriter::writeTrailer(int xrefStart) {
  out->printf("trailer\n<</Size %d", count + 1);
  writeTrailerEntries(false);
  out->putString(">>\n");
  out->printf("startxref\n%d\n%%%%EOF\n", xrefStart);
  return out->error;
}

void XTavroWriter::writeTrailerEntries(bool unheldRefs) {
  CrossRefTable* table = doc->getXRef();
  // Trailer values are written as they are, never encrypted.
  int (*stringHook)(void*, XBuffer*, int, int) = out->encryptString;
  out->encryptString = nullptr;
  static const char* const dropped[] = {"ID",          "Size", "Prev", "XRefStm", "Filter",
                                        "DecodeParms", "Type", "W",    "Index",   "Length"};
  PdfDict* trailer = table->trailer.isDict() ? table->trailer.getDict() : nullptr;
  XPDObj bound;
  bound.doc = doc;
  for (int i = 0; trailer && i < trailer->getLength(); ++i) {
    const char* key = trailer->getKey(i);
    if (!key || !*key) continue;
    bool skip = false;
    for (const char* d : dropped) skip = skip || strcmp(key, d) == 0;
    if (skip || (trailerRefs && trailerRefs->lookup(key))) continue;
    PdfObject v;
    trailer->getValueRaw(i, &v);
    bool write = true;
    if (v.isRef()) {
      XPDObj* o = findObject(v.getRefNum(), v.getRefGen(), doc, true);
      write = o ? o->state >= 0 && !(o->flags & xpdObjNotInUse) : unheldRefs;
    }
    if (write) {
      out->putString("/");
      appendWriterName(out, key);
      bound.writeValue(out, &v, true);
    }
    v.release();
  }
  bound.doc = nullptr;
  out->encryptString = stringHook;
  if (trailerRefs) {
    HashIterator* it;
    ByteString* key;
    void* value;
    trailerRefs->startIteration(&it);
    while (trailerRefs->getNext(&it, &key, &value)) {
      XPDObj* o = (XPDObj*)value;
      if (o && o->state >= 0) out->printf("/%s %d %d R", key->data, o->num, o->gen);
    }
  }
  if (trailer) out->printf("/ID[<%s><%s>]", id1->data, id2->data);
}

int XTavroWriter::writeToFile(const char* path) {
  if (!path || !*path) return xtwCannotCreate;
  if (!doc) return xtwNoDocument;
  // The new file is written beside its target and replaces it only when complete, so a save
  // onto the open source, or one that fails halfway, never destroys the old file.
  ByteString* temp = nullptr;
  FILE* f = ::createFileBeside(path, this, &temp);
  if (!f) return xtwCannotCreate;
  setOutput(new XBuffer(f));
  int r = save();
  if (!out->closeFile() && r == 0) r = xtwWriteFailed;
  setOutput(nullptr);
  if (!finishFileBeside(temp, path, r == 0) && r == 0) r = xtwWriteFailed;
  return r;
}

namespace {

// The encrypted bytes of source as they lie in the document's file, when they are already what
// the output needs: the stream was encrypted with the key the output object is encrypted with
// (AES-256 uses the file key for every object; the older ciphers one key per object, the same
// while the object keeps its number). Deciphering and enciphering them again would give the
// same data at the cost of two cipher passes and a temporary file; a gigabyte took minutes.
// Null when the data must be enciphered anew, also when the file does not hold all of it.
Stream* keptCiphertext(PdfDocument* doc, const XPDEncrypt* encrypt, Stream* source, int num, int gen) {
  DecryptStream* decrypt = dynamic_cast<DecryptStream*>(source);
  CrossRefTable* table = doc ? doc->getXRef() : nullptr;
  if (!decrypt || !table || !table->baseStream) return nullptr;
  Stream* below = decrypt->getSource();
  BaseStream* base = below ? below->getBaseStream() : nullptr;
  if (!base || base != below || base->getStreamKind() != table->baseStream->getStreamKind()) return nullptr;
  const DecryptKey& key = decrypt->getFileKey();
  if (!encrypt->sameObjectKey(key, decrypt->getObjNum(), decrypt->getObjGen(), num, gen)) return nullptr;
  long long length = base->getLength();
  long long end = (long long)table->start + table->getDataLength();
  if (length <= 0 || base->getStart() < 0 || base->getStart() + length > end) return nullptr;
  // AES data is its initialisation vector and whole blocks; anything else is read as far as it
  // decrypts and enciphered anew.
  if (key.algorithm != cryptRC4 && (length < 32 || length % 16 != 0)) return nullptr;
  return base->makeSubStream(base->getStart(), true, (int)length, nullptr);
}

}  // namespace

Stream* XTavroWriter::makeEncryptedTempStream(Stream* source, int num, int gen) {
  if (!encrypt) return nullptr;
  if (Stream* kept = keptCiphertext(doc, encrypt, source, num, gen)) return kept;
  ByteString* dir = getTempPath();
  ByteString* name = CFileBlockCache::MakeTempName(dir->data, "_tmpencstm_", this);
  name->appendFormat("_{0:d}_{1:d}", num, gen);
  delete dir;
  CachedBlockStream* target = new CachedBlockStream(0, name->data, nullptr, 1, 102, 10240, nullptr);
  delete name;
  if (!target->isUsable() || encrypt->encryptStream(source, num, gen, target) <= 0) {
    delete target;
    return nullptr;
  }
  return target;
}
