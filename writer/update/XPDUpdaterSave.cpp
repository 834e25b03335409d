// The update layer's page content, its saves with the update-history record, and the private
// data under the catalog's PieceInfo.
#include <cstdio>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDate.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "platform/os/ExclusiveFile.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"
#include "writer/encoders/CEncoder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDObjPrivateUpdateInfo.h"
#include "writer/update/XPDUpdater.h"

namespace {

// In PDF page content "q" saves the graphics state, "Q" restores it and "%" starts a comment, so
// the tags mark these streams without drawing anything. The two lengths below count the newline
// but not the closing zero byte, and must change together with the texts.
const char saveMarker[] = "q %%TAVRO_SAVE_STATE\n";
const char restoreMarker[] = "Q %%TAVRO_RESTORE_STATE\n";
const int saveMarkerLength = 21;
const int restoreMarkerLength = 24;
const int copyChunk = 40960;
// The update goes to the new file in pieces of this size: few system calls for a large one.
const int fileCopyChunk = 1 << 20;
// Content that grows past this is not a page's: copying it on would only fill the disk.
const long long maxContentCopy = 1LL << 28;

// A stream shorter than the marker gives false. The stream is reset before reading and closed
// after, so whoever reads it next must reset it again.
bool startsWithSaveMarker(const PdfObject& stream) {
  Stream* s = stream.getStream();
  char head[saveMarkerLength];
  s->reset();
  int got = s->readBlock(head, saveMarkerLength);
  s->close();
  return got == saveMarkerLength && memcmp(head, saveMarker, saveMarkerLength) == 0;
}

// The 0 result lets callers write "ok = setFileError()" or "seek || setFileError()" and end up
// with false. When the system reports no error, 5 is stored, so lastFileError is never left at
// zero after a failure.
int setFileError() {
  int e = osLastSystemError();
  lastFileError = e ? e : 5;
  return 0;
}

// An empty write succeeds without touching the file. A short write counts as a failure, and the
// system error is recorded at once, before another call can replace it.
bool writeAll(FILE* f, const char* bytes, int n) {
  if (n <= 0) return true;
  if ((int)osWriteFile(f, bytes, (size_t)n) == n) return true;
  setFileError();
  return false;
}

// The update goes into the new file right behind the book's bytes, gathered into large
// writes: the writer prints it in pieces of a few bytes.
struct FileSink {
  FILE* file;
  char* bytes;
  // Bytes waiting in the buffer, from 0 to fileCopyChunk. They belong in the file before anything
  // written later.
  int used;
  // Stays set after the first failed write, so no later flush writes behind a gap.
  bool failed;
};

// The buffer is emptied even on failure, which keeps the offset used by later copies within
// bounds. The result tells whether every write so far has succeeded.
bool fileSinkFlush(FileSink* sink) {
  if (!sink->failed && sink->used > 0 && !writeAll(sink->file, sink->bytes, sink->used)) sink->failed = true;
  sink->used = 0;
  return !sink->failed;
}

// With 1,048,000 of the 1,048,576 bytes used, a piece of 1,000 does not fit in the remaining 576:
// the buffer is flushed and the piece starts at offset 0. A piece of a full chunk or more skips
// the buffer. Order holds, since anything buffered makes such a piece too long for the free space
// and so forces a flush first.
int fileSinkWrite(void* user, const void* bytes, int length) {
  FileSink* sink = (FileSink*)user;
  if (length > fileCopyChunk - sink->used && !fileSinkFlush(sink)) return 0;
  if (length >= fileCopyChunk) {
    if (!writeAll(sink->file, (const char*)bytes, length)) sink->failed = true;
    return sink->failed ? 0 : length;
  }
  memcpy(sink->bytes + sink->used, bytes, (size_t)length);
  sink->used += length;
  return length;
}

}  // namespace

// Takes ownership of content and deletes it on every path; null counts as empty text. The first
// call encloses the page's streams between a save and a restore stream, and later calls extend the
// last one. For example, 5 0 R becomes [A, 5 0 R, B], and the next call rewrites only B. Returns
// the object that holds the new content, or null if nothing was changed.
XPDObj* XPDUpdater::appendPageContent(int pageNum, PdfDict* pageDict, ByteString* content) {
  if (!content) content = new ByteString("");
  if (!writer || !document || !pageDict) {
    delete content;
    return nullptr;
  }
  CrossRefTable* xref = document->getXRef();
  PdfObject contents, raw;
  // The resolved value shows whether this is an array or a stream; the raw one keeps the
  // reference, which is what must go into the new array.
  pageDict->lookup("Contents", &contents);
  pageDict->lookupRaw("Contents", &raw);
  int count = 0;
  bool wrapped = false;
  if (contents.isArray() && contents.getArray()->getLength() > 0) {
    count = contents.getArray()->getLength();
    // Wrapping always leaves at least two streams, even on a page that had none, so a shorter
    // array cannot be wrapped already.
    if (count >= 2) {
      PdfObject first;
      contents.getArray()->get(0, &first);
      wrapped = first.isStream() && startsWithSaveMarker(first);
      first.release();
    }
  } else if (contents.isStream()) {
    count = 1;
  }

  XPDObj* result = nullptr;
  if (!wrapped || count < 2) {
    CEncoder* chainA = beginFlateStream(nullptr, 1);
    CEncoder* chainB = beginFlateStream(nullptr, 1);
    if (chainA) chainA->write(saveMarker, saveMarkerLength);
    if (chainB) {
      // The restore comes before the new content, which therefore starts from the graphics state
      // of the page's beginning, whatever the old streams changed.
      chainB->write(restoreMarker, restoreMarkerLength);
      if (content->length > 0) chainB->write(content->data, content->length);
    }
    Stream* a = finishStream(chainA);
    Stream* b = finishStream(chainB);
    // Both streams are needed: a save without its restore would leave the page's content
    // unbalanced. Nothing on the page has been touched up to here.
    if (!a || !b) {
      delete a;
      delete b;
    } else {
      XPDObj* objA = writer->newObject();
      XPDObj* objB = writer->newObject();
      PdfObject v;
      objA->setValue(v.makeStream(a));
      objB->setValue(v.makeStream(b));
      // A new array: the one read may be shared with the table's caches.
      PdfObject array;
      array.makeArray(xref);
      if (contents.isArray()) {
        for (int i = 0; i < contents.getArray()->getLength(); ++i) {
          PdfObject item;
          // Items are taken raw, so the array keeps pointing at the existing stream objects.
          contents.getArray()->getRaw(i, &item);
          array.getArray()->add(&item);
        }
      } else {
        if (raw.isRef() || raw.isXPDObj()) {
          PdfObject item;
          raw.copyTo(&item);
          array.getArray()->add(&item);
        }
      }
      PdfObject link;
      array.getArray()->insert(0, link.makeXPDObj(objA));
      array.getArray()->add(link.makeXPDObj(objB));
      // The copy is made before the array goes to the dictionary, so that the loaded page object
      // can be given the same contents.
      PdfObject forPage;
      array.copyTo(&forPage);
      pageDict->set("Contents", &array);
      PdfCatalog* catalog = document->getCatalog();
      PdfPage* page = catalog ? catalog->getPage(pageNum) : nullptr;
      if (page) page->setContents(&forPage);
      forPage.release();
      result = objB;
    }
  } else {
    PdfObject last, lastRaw;
    PdfArray* items = contents.getArray();
    items->get(count - 1, &last);
    items->getRaw(count - 1, &lastRaw);
    XPDObj* target = nullptr;
    // Only a last stream that is an object of its own can be replaced through its reference.
    // Otherwise the result stays null and the page is left as it was.
    if (last.isStream() && (lastRaw.isRef() || lastRaw.isXPDObj()))
      target = writer->getObjectForRef(&lastRaw);
    if (target) {
      CEncoder* chain = beginFlateStream(nullptr, 1);
      bool ok = chain != nullptr;
      if (ok) {
        Stream* s = last.getStream();
        char* buffer = new char[copyChunk];
        long long copied = 0;
        s->reset();
        for (;;) {
          int got = s->readBlock(buffer, copyChunk);
          if (got <= 0) break;
          copied += got;
          // The total is checked before the write, so at most 268,435,456 old bytes are copied.
          // Going over, or a short write, gives up the new stream while the target keeps its old
          // value.
          if (copied > maxContentCopy || chain->write(buffer, got) != got) {
            ok = false;
            break;
          }
        }
        s->close();
        delete[] buffer;
        // The newline keeps the old and new text apart: without it, an old ending of "ET" followed
        // by "q" would read as the single word "ETq".
        if (ok) ok = chain->write("\n", 1) == 1;
        if (ok && content->length > 0) ok = chain->write(content->data, content->length) == content->length;
        // A chain ends in exactly one of two ways: aborted here, or finished below.
        if (!ok) abortStream(chain);
      }
      Stream* extended = ok ? finishStream(chain) : nullptr;
      if (extended) {
        PdfObject v;
        target->setValue(v.makeStream(extended));
        result = target;
        PdfCatalog* catalog = document->getCatalog();
        const PdfRef* pageRef = catalog ? catalog->getPageRef(pageNum) : nullptr;
        // The page dictionary still names the same object, so it needs no edit. The cached page
        // object is dropped so that content read before the change is not served again.
        if (pageRef) xref->dropCachedObject(*pageRef);
      }
    }
    last.release();
    lastRaw.release();
  }
  contents.release();
  raw.release();
  delete content;
  return result;
}

int XPDUpdater::isDocumentFile(const char* path) {
  ByteString* name = document ? document->getFileName() : nullptr;
  if (!path || !*path || !name || name->length == 0) return 0;
  return osSameFile(path, name->data) ? 1 : 0;
}

// Expects f to stand at updateStart, right behind the copied bytes. On success with patchRecord,
// the file position is put back at the end of the update.
bool XPDUpdater::writeUpdate(FILE* f, long long updateStart, bool patchRecord) {
  XTavroIncrementalWriter* iw = incrementalWriter();
  FileSink sink{f, new char[fileCopyChunk], 0, false};
  iw->setOutput(new XBuffer(new XBufferSink{fileSinkWrite, nullptr, &sink}));
  int r = iw->save();
  // The last partial buffer must reach the file before the record is patched, because patching
  // seeks back into bytes already written. An earlier error from save is kept.
  if (!fileSinkFlush(&sink) && r == 0) r = xtwWriteFailed;
  int length = iw->out->length;
  // The sink lives on this stack frame, so the writer must let go of it before the function
  // returns. The length is read first, while the output still exists.
  iw->setOutput(nullptr);
  delete[] sink.bytes;
  if (r != 0) return false;
  if (!patchRecord) return true;
  // The record's figures are known only now: they are written over their places in the update.
  XBuffer text(64, 64);
  updateInfo->patchText(iw, length, &text);
  // The patch position counts from the start of the update: with a base of 10,000 and a position
  // of 300, the text goes to offset 10,300.
  bool ok = osSeekFile64(f, updateStart + updateInfo->patchPosition) || setFileError();
  ok = ok && writeAll(f, (const char*)text.data, text.length);
  return ok && (osSeekFile64(f, updateStart + length) || setFileError());
}

// Builds the whole file under a temporary name and leaves the target alone until the outcome is
// known. Without withUpdate the result is a plain copy of the first baseLength bytes.
bool XPDUpdater::writeUpdatedFile(const char* target, int baseLength, bool withUpdate, bool patchRecord) {
  BaseStream* source = document->getBaseStream();
  if (!source || baseLength < 0) return false;
  // Through a link, the file it names is replaced and the link kept.
  char linked[4096];
  if (osLinkTarget(target, linked, (int)sizeof linked)) target = linked;
  ByteString* temp = nullptr;
  FILE* f = ::createFileBeside(target, this, &temp);
  if (!f) return false;
  // The book's bytes, then the update: one copy of the book, and the update written once.
  bool ok = source->copyHeadToFile(baseLength, f);
  if (ok && withUpdate) ok = writeUpdate(f, baseLength, patchRecord);
  // Buffered bytes can still fail to reach the disk at flush or close, so both results count. Only
  // the first error is recorded, and the file is closed before it is finished.
  if (fflush(f) != 0 && ok) ok = setFileError();
  if (fclose(f) != 0 && ok) ok = setFileError();
  return finishFileBeside(temp, target, ok);
}

// Returns 1 on success, also when there was nothing to write, and 0 on failure. A null path, or
// one that leads to the open document, saves over the document's own file.
int XPDUpdater::saveUpdateInfo(const char* path, int recordHistory) {
  XTavroIncrementalWriter* iw = incrementalWriter();
  if (!document || !document->isOk() || !iw || iw->doc != document) return 0;
  int baseLength = iw->base;
  if (path && isDocumentFile(path)) path = nullptr;
  ByteString* ownName = document->getFileName();
  if (!path && (!ownName || ownName->length == 0)) return 0;

  if (enabled && recordHistory == 1) {
    if (!updateInfo) {
      int before = iw->countChangedObjects();
      XPDObjPrivateUpdateInfo* record = new XPDObjPrivateUpdateInfo(iw);
      if (setPrivateData("TavroReader_Update", record)) {
        updateInfo = record;
        // Counts the objects changed only by adding the record. If that makes 4 and the user
        // edited nothing, 4 > 4 is false and no update is written; with one edited object
        // beforehand, 5 > 4 is true.
        updateInfo->bookkeepingCount = iw->countChangedObjects() - before;
      } else {
        // A null result from setPrivateData always comes before the value is given to the writer,
        // so the record is still owned here.
        delete record;
      }
    } else {
      updateInfo->setDate(currentPdfDate());
    }
  }
  int bookkeeping = updateInfo ? updateInfo->bookkeepingCount : 0;
  bool withUpdate = iw->countChangedObjects() > bookkeeping;
  if (!path && !withUpdate) return 1;  // nothing to add to the open file
  bool patchRecord = withUpdate && enabled && recordHistory == 1 && updateInfo;
  return writeUpdatedFile(path ? path : ownName->data, baseLength, withUpdate, patchRecord) ? 1 : 0;
}

// Stores value as the Private entry under name in the catalog's PieceInfo and returns it. An
// existing object is reused where possible, so that the dictionaries above it need not be written
// again.
XPDObj* XPDUpdater::setPrivateData(const char* name, XPDObj* value) {
  if (!enabled || !writer || !document || !name || !value) return nullptr;
  CrossRefTable* xref = document->getXRef();
  PdfObject pieceRaw, piece, entry, privateRaw;
  if (!catalogEntry("PieceInfo", &pieceRaw)) return nullptr;
  pieceRaw.fetch(xref, &piece);
  writer->addObject(value);
  bool changed = false;
  // A PieceInfo held directly in the catalog has no object of its own to update, so it is moved
  // into one below.
  if (!pieceRaw.isRef() && !pieceRaw.isXPDObj()) changed = true;
  if (!piece.isDict()) {
    piece.release();
    piece.makeDict(xref);
    changed = true;
  }
  piece.getDict()->lookup(name, &entry);
  if (!entry.isDict()) {
    entry.release();
    entry.makeDict(xref);
    PdfObject date;
    date.makeString(currentPdfDate());
    entry.getDict()->set("LastModified", &date);
    changed = true;
  }
  entry.getDict()->lookupRaw("Private", &privateRaw);
  if (privateRaw.isRef() && privateRaw.getRefNum() > 0 && privateRaw.getRefNum() < xref->size &&
      xref->entries[privateRaw.getRefNum()].type != xrefEntryFree) {
    // The old record's object is written anew in place.
    int num = privateRaw.getRefNum();
    // Objects kept in an object stream have generation 0 by the PDF standard, so the table's gen
    // field is not used for them.
    int gen = xref->entries[num].type == xrefEntryCompressed ? 0 : xref->entries[num].gen;
    XPDObj* old = writer->findObject(num, gen, document, true);
    // The writer must not hold two objects under one number, so a loaded copy of the old record
    // leaves before value takes its identity.
    if (old) writer->removeObjectEntry(old);
    xref->entries[num].flags &= ~xrefFlagWriterDeleted;
    writer->reidentify(value, num, gen, document);
    value->state = xpdObjHeld;
    value->markHeld();
  } else {
    writer->reidentify(value, 0x7FFFFFFE, -1, nullptr);
    PdfObject link;
    // With no object to reuse, the entry gets a new link, so PieceInfo has to be stored again as
    // well.
    entry.getDict()->set("Private", link.makeXPDObj(value));
    changed = true;
  }
  privateRaw.release();

  if (changed) {
    piece.getDict()->set(name, &entry);
    XPDObj* pieceObj = nullptr;
    if (pieceRaw.isXPDObj()) pieceObj = pieceRaw.getXPDObj();
    // An existing PieceInfo object is updated under its own number; otherwise a new one is made
    // and linked from the catalog.
    if (pieceRaw.isRef()) pieceObj = writer->getObject(pieceRaw.getRefNum(), pieceRaw.getRefGen());
    if (pieceObj) {
      pieceObj->setValue(&piece);
    } else {
      XPDObj* root = writer->getObject(xref->rootNum, xref->rootGen);
      if (root && root->value && root->value->isDict()) {
        pieceObj = writer->newObject();
        pieceObj->setValue(&piece);
        PdfObject link;
        root->value->getDict()->set("PieceInfo", link.makeXPDObj(pieceObj));
      }
    }
    // An Info object already held by the writer is left alone. Otherwise the old dictionary is
    // carried over with a new ModDate, under its old number if it had one.
    bool infoHeld = writer->trailerRefs && writer->trailerRefs->lookup("Info");
    if (!infoHeld) {
      PdfObject infoRaw, info;
      if (xref->trailer.isDict()) xref->trailer.getDict()->lookupRaw("Info", &infoRaw);
      infoRaw.fetch(xref, &info);
      XPDObj* infoObj =
          infoRaw.isRef() ? writer->getObject(infoRaw.getRefNum(), infoRaw.getRefGen()) : nullptr;
      if (!infoObj) infoObj = writer->newObject();
      if (!info.isDict()) {
        info.release();
        info.makeDict(xref);
      }
      PdfObject date;
      date.makeString(currentPdfDate());
      info.getDict()->set("ModDate", &date);
      infoObj->setValue(&info);
      writer->setInfoRef(infoObj);
      infoRaw.release();
    }
  }
  entry.release();
  piece.release();
  pieceRaw.release();
  return value;
}

// Reads a key only from the Private dictionary of the "TavroPlayer" entry, so the update record
// stored under "TavroReader_Update" is not seen here. A missing level or one that is not a
// dictionary leaves out null; the function itself returns null only when out is null.
PdfObject* XPDUpdater::getPrivateData(const char* key, PdfObject* out) {
  if (!out) return nullptr;
  out->makeNull();
  if (!document || !document->isOk() || !key) return out;
  CrossRefTable* xref = document->getXRef();
  PdfObject catalog, piece, player, data;
  fetchCatalog(&catalog);
  if (catalog.isDict()) catalog.getDict()->lookup("PieceInfo", &piece);
  if (piece.isDict()) piece.getDict()->lookup("TavroPlayer", &player);
  if (player.isDict()) player.getDict()->lookup("Private", &data);
  if (data.isDict()) data.getDict()->lookup(key, out);
  (void)xref;
  data.release();
  player.release();
  piece.release();
  catalog.release();
  return out;
}
