/*
 * Stores and reads back a private stream that hangs on the catalog under "AddData". For writing,
 * beginWrite hands out an opened chain, the caller writes its bytes into it, and commitWrite
 * finishes the chain and attaches the resulting stream to a writer object. For reading, openRead
 * finds the value, whether the writer holds it or the file does, and decode deciphers it into a
 * temporary stream. The key is never stored: both directions derive it again from the identifier
 * kept beside the data.
 */
#include "writer/update/AddDataStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "writer/encoders/CBlockCacheWriter.h"
#include "writer/encoders/CFlateEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/security/CAESDecrypter.h"
#include "writer/security/CAESEncrypter.h"
#include "writer/update/XPDUpdater.h"

namespace {

const int kReadBlock = 40960;

// The callers pass arrays of 16 bytes for key. Reading derives from the string as stored, so
// altering the "DID" entry makes the data undecipherable.
void DeriveKey(const char* text, int length, uint8_t* key) { QzEncDeriveKey(text, length, key); }

// The catalog as the writer holds it or the file has it; false when it is not a dictionary.
bool FetchCatalog(PdfDocument* doc, PdfObject* out) {
  // Set first, so that a caller can release out after an early false as well.
  out->makeNull();
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  if (!xref) return false;
  xref->fetch(xref->rootNum, xref->rootGen, out);
  return out->isDict();
}

}  // namespace

void AddDataStore::reset() {
  doc = nullptr;
  updater = nullptr;
  writer = nullptr;
}

// The chain belongs to the caller until it goes to commitWrite, which finishes or aborts it.
CEncoder* AddDataStore::beginWrite() {
  if (!doc || !doc->isOk() || !updater) return nullptr;
  PdfObject dict;
  dict.makeDict(doc->getXRef());
  // 32 hex digits and the terminator; the derivation takes the digits as text, not the 16 bytes
  // they spell.
  char did[33] = {};
  QzEncRandomHex32(did);
  uint8_t key[16];
  DeriveKey(did, 32, key);
  PdfObject value;
  dict.getDict()->set("DID", value.makeString(new ByteString(did, 32)));
  // PDF names are case-sensitive, so these are two separate entries: "Filter" lets a reader
  // inflate the data, while "FILTER" does not take part in decoding a stream.
  dict.getDict()->set("FILTER", value.makeName("BRNX_DATA"));
  dict.getDict()->set("Filter", value.makeName("FlateDecode"));
  CachedBlockStream* stream = updater->createTempStream(&dict, 1);
  // The content is enciphered first, then compressed, and opened once from the head.
  CEncoder* head =
      new CAESEncrypter(new CFlateEncoder(new CBlockCacheWriter(stream), -1), 0, key, 16, nullptr);
  head->open();
  return head;
}

int AddDataStore::commitWrite(CEncoder* chain) {
  if (!doc || !updater || !writer) {
    if (updater) updater->abortStream(chain);
    return 0;
  }
  CrossRefTable* xref = doc->getXRef();
  PdfObject catalog;
  // Checked before the chain is finished, while it can still be aborted as a whole together with
  // its stream.
  if (!FetchCatalog(doc, &catalog)) {
    catalog.release();
    updater->abortStream(chain);
    return 0;
  }
  PdfObject raw;
  // The raw entry keeps a reference as a reference, so the object already linked from the catalog
  // can be given the new value and the link stays as it is.
  catalog.getDict()->lookupRaw("AddData", &raw);
  catalog.release();
  // The chain is gone after this call, whether a stream comes back or not.
  Stream* stream = updater->finishStream(chain);
  int result = 0;
  if (stream) {
    XPDObj* target = nullptr;
    if (raw.isRef()) target = writer->getObject(raw.getRefNum(), raw.getRefGen());
    if (raw.isXPDObj()) target = raw.getXPDObj();
    if (!target) {
      // With neither a reference nor a held object to reuse, a new object is linked from the
      // writer's copy of the catalog. If that is no dictionary, target stays null and the stream
      // is released below.
      XPDObj* root = writer->getObject(xref->rootNum, xref->rootGen);
      if (root && root->value && root->value->isDict()) {
        target = writer->newObject();
        PdfObject link;
        root->value->getDict()->set("AddData", link.makeXPDObj(target));
      }
    }
    PdfObject value;
    value.makeStream(stream);
    if (target) {
      target->setValue(&value);
      result = 1;
    }
    value.release();
  }
  // A chain that failed leaves the catalog as it was: the existing entry holds the book's
  // form data, which a failed write must not lose.
  raw.release();
  return result;
}

CachedBlockStream* AddDataStore::openRead() {
  if (!doc || !doc->isOk() || !updater) return nullptr;
  PdfObject catalog;
  if (!FetchCatalog(doc, &catalog)) {
    catalog.release();
    return nullptr;
  }
  PdfObject value;
  catalog.getDict()->lookup("AddData", &value);
  catalog.release();
  if (value.isXPDObj()) {
    // The pointer is taken out before value is released, because copyTo then fills that same
    // variable.
    XPDObj* held = value.getXPDObj();
    value.release();
    if (held && held->value) held->value->copyTo(&value);
  }
  CachedBlockStream* target = nullptr;
  if (value.isStream() || value.isDict()) {
    target = updater->createTempStream(nullptr, 1);
    target->seek(0);
    // decode answers 0 for a failure and for a value without bytes, so both give null here.
    // Content that was empty when written still counts, as its padding block makes the answer 16.
    if (decode(&value, target) <= 0) {
      delete target;
      target = nullptr;
    } else {
      // Decoding leaves the position behind the last byte written.
      target->seek(0);
    }
  }
  value.release();
  return target;
}

// The answer counts the bytes fed in, not the plain ones: 5 bytes of content are stored as one
// block and answer 16. On failure target may already hold part of the output, so the caller must
// discard it.
int AddDataStore::decode(const PdfObject* value, CachedBlockStream* target) {
  if (!value || !target) return 0;
  if (value->isStream()) {
    Stream* stream = value->getStream();
    PdfDict* dict = stream->getDictionary();
    PdfObject did;
    if (dict) dict->lookup("DID", &did);
    std::unique_ptr<CEncoder> chain;
    // The presence of "DID" alone decides whether a stream is deciphered; without it the bytes are
    // copied as they come.
    if (did.isString()) {
      uint8_t key[16];
      DeriveKey(did.getString()->data, did.getString()->length, key);
      // Deleting the chain leaves target alive; openRead goes on using it.
      chain.reset(new CAESDecrypter(new CBlockCacheWriter(target), key));
      chain->open();
    }
    did.release();
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    stream->reset();
    int total = 0;
    bool failed = false;
    for (;;) {
      // The stream's own filter has already inflated these bytes, so deciphering is the one step
      // left.
      const int got = stream->readBlock(block.get(), kReadBlock);
      if (got <= 0) break;
      const int wrote = chain ? chain->write(block.get(), got) : target->write(block.get(), got);
      if (wrote != got) {
        failed = true;
        break;
      }
      total += got;
    }
    stream->close();
    if (chain) {
      // A chain that ends badly (bad padding) gives nothing usable.
      if (chain->close() == 0 || chain->error != 0) failed = true;
    }
    return failed ? 0 : total;
  }
  // The other form is a plain dictionary with the data as base64 text in "DATA". Here "Filter"
  // itself must be the private name for the data to be deciphered.
  if (value->isDict()) {
    PdfObject data, did, filter;
    value->getDict()->lookup("DATA", &data);
    value->getDict()->lookup("DID", &did);
    value->getDict()->lookup("Filter", &filter);
    int result = 0;
    if (data.isString()) {
      const ByteString* text = data.getString();
      std::string base64(text->data, static_cast<size_t>(text->length));
      int length = 0;
      uint8_t* bytes = QzEncBase64Decode(base64.c_str(), &length);
      if (bytes && length > 0) {
        if (did.isString() && filter.isName("BRNX_DATA")) {
          uint8_t key[16];
          DeriveKey(did.getString()->data, did.getString()->length, key);
          CAESDecrypter chain(new CBlockCacheWriter(target), key);
          chain.open();
          result = chain.write(reinterpret_cast<const char*>(bytes), length);
          // write may have accepted the bytes before the padding was checked, so the result of
          // close can still turn the answer into 0.
          if (chain.close() == 0 || chain.error != 0) result = 0;
        } else {
          result = target->write(reinterpret_cast<const char*>(bytes), length);
        }
      }
      free(bytes);
    }
    filter.release();
    did.release();
    data.release();
    return result;
  }
  return 0;
}
