/*
 * Connects a writer with the temporary streams, encoders, fonts and catalog objects that an update
 * needs. New stream data follows one path: a temporary stream is made, an encoder chain is opened
 * on it, the caller writes, and finishStream closes the chain and returns a readable stream, or
 * abortStream discards both. Temporary data goes either into a file of its own or into one cache
 * shared by many streams. Fonts, marks and the shared cache depend on the attached writer, so
 * attachWriter drops them and detach must come before the writer goes away.
 */
#include "writer/update/XPDUpdater.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/IntHashMap.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "writer/encoders/CBlockCacheWriter.h"
#include "writer/encoders/CCITT4Encoder.h"
#include "writer/encoders/CFlateEncoder.h"
#include "writer/fonts/AnnotTypesetter.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

const int sharedBlockSize = 1024;
const int tempStreamBlockSize = 10240;
// A JPEG file copied as it is arrives in megabytes and in large pieces: in small blocks its
// copy spends more time on per-block work and on one flushed write of the spill file per
// block than on the bytes themselves. Encoded data (Flate, CCITT) comes in small pieces, each
// of which would read and write a large block again.
const int jpegStreamBlockSize = 262144;

// The direct form of the sink, in use once flushStreamBuffer has removed the gathering record.
int streamSinkWrite(void* user, const void* bytes, int length) {
  return ((CachedBlockStream*)user)->write((const char*)bytes, length);
}

void streamSinkReset(void* user) {
  CachedBlockStream* s = (CachedBlockStream*)user;
  s->setLength(0);
  s->seek(0);
}

// A writer prints its output in pieces of a few bytes, and each write into a block stream
// rewrites a whole block: until the buffer is flushed, the sink gathers the pieces and hands
// the stream whole runs of them.
struct StreamSink {
  static const int size = 65536;
  CachedBlockStream* stream;
  int used = 0;
  // Stays set until a reset, so that a failed write is not hidden by later ones that succeed.
  bool failed = false;
  char bytes[size];
};

// The gathered bytes are dropped even when the write fails; the caller learns of it from the
// answer.
bool heldSinkFlush(StreamSink* sink) {
  if (sink->used > 0 && !sink->failed)
    sink->failed = sink->stream->write(sink->bytes, sink->used) != sink->used;
  sink->used = 0;
  return !sink->failed;
}

int heldSinkWrite(void* user, const void* bytes, int length) {
  StreamSink* sink = (StreamSink*)user;
  // With 65000 bytes held, 1000 more do not fit in the 536 left, so the held ones go out first and
  // the new ones start at 0.
  if (length > StreamSink::size - sink->used && !heldSinkFlush(sink)) return 0;
  if (sink->failed) return 0;
  // A piece as large as the buffer goes straight to the stream. Nothing is held at this point,
  // since anything held would have forced the flush above, so the order of bytes is kept.
  if (length >= StreamSink::size) return sink->stream->write((const char*)bytes, length);
  memcpy(sink->bytes + sink->used, bytes, (size_t)length);
  sink->used += length;
  return length;
}

void heldSinkReset(void* user) {
  StreamSink* sink = (StreamSink*)user;
  sink->used = 0;
  sink->failed = false;
  streamSinkReset(sink->stream);
}

// The chain ends in the writer that knows the stream. Another kind of last encoder gives null, and
// callers then have no stream to return or delete.
CBlockCacheWriter* sinkOf(CEncoder* chain) {
  CEncoder* e = chain;
  while (e && e->next) e = e->next;
  return dynamic_cast<CBlockCacheWriter*>(e);
}

void setName(PdfDict* dict, const char* key, const char* name) {
  PdfObject v;
  v.makeName(name);
  dict->set(key, &v);
}

void setInt(PdfDict* dict, const char* key, int value) {
  PdfObject v;
  v.makeInt(value);
  dict->set(key, &v);
}

}  // namespace

XPDUpdater::XPDUpdater(const ByteString* tempPrefixA) {
  if (tempPrefixA) tempPrefix = new ByteString(tempPrefixA);
  pending = new IntHashMap();
  // With no writer this sets the starting values of the temporary cache and leaves the fonts
  // unset.
  attachWriter(nullptr, 0);
}

XPDUpdater::~XPDUpdater() {
  detach();
  clearCopyMarks();
  if (tempCache) tempCache->Release();
  delete pending;  // parked items belong to whoever parked them
  delete tempPrefix;
}

int XPDUpdater::attachWriter(XTavroWriter* writerA, int tempCipherModeA) {
  writer = writerA;
  document = writerA ? writerA->doc : nullptr;
  clearCopyMarks();  // marks name objects of the former writer
  tempMemoryMB = 1;
  tempCipherMode = tempCipherModeA;
  // The cache was built with the former cipher mode; the next getTempCache call makes one with the
  // new mode.
  if (tempCache) tempCache->Release();
  tempCache = nullptr;
  updateInfo = nullptr;
  // Fonts, faces and font objects belong to one writer and its document.
  delete fonts;
  // The typesetter was built on the embedder, so it has to be deleted before it.
  delete fontEmbedder;
  fontEmbedder = writerA ? new FontEmbedder(this) : nullptr;
  fonts = fontEmbedder ? new AnnotTypesetter(fontEmbedder) : nullptr;
  return 1;
}

// The shared cache and the parked items stay; a later attachWriter or the destructor deals with
// the cache.
void XPDUpdater::detach() {
  delete fonts;
  fonts = nullptr;
  delete fontEmbedder;
  fontEmbedder = nullptr;
  writer = nullptr;
  document = nullptr;
  updateInfo = nullptr;
}

// Null when there is no writer or it is of another kind.
XTavroIncrementalWriter* XPDUpdater::incrementalWriter() {
  return dynamic_cast<XTavroIncrementalWriter*>(writer);
}

// A new string in both cases, which the caller deletes.
ByteString* XPDUpdater::getTempPrefix() {
  if (tempPrefix) return new ByteString(tempPrefix);
  return new ByteString(tempDirPath);
}

// Made on first use, so an updater that needs no shared stream creates no cache. One megabyte in
// blocks of 1024 bytes keeps up to 1024 blocks in memory.
CFileBlockCache* XPDUpdater::getTempCache() {
  if (!tempCache) {
    ByteString* dir = getTempPrefix();
    ByteString* name = CFileBlockCache::MakeTempName(dir->data, "_tmpstm_", this);
    tempCache = new CFileBlockCache(name->data, 0, tempMemoryMB * 1048576 / sharedBlockSize, tempCipherMode,
                                    sharedBlockSize);
    delete name;
    delete dir;
  }
  return tempCache;
}

// Unlike beginFlateStream, which uses the shared cache, this gives the stream a file name of its
// own. A null dict becomes an empty dictionary, or a null object when there is no document to make
// one for.
CachedBlockStream* XPDUpdater::createTempStream(PdfObject* dict, int memoryMB, int blockSize) {
  PdfObject empty;
  if (!dict) {
    if (document) {
      empty.makeDict(document->getXRef());
    } else {
      empty.makeNull();
    }
    dict = &empty;
  }
  ByteString* dir = getTempPrefix();
  ByteString* name = CFileBlockCache::MakeTempName(dir->data, "_tmpstrm_", this);
  // The running number keeps the names of one updater's streams apart.
  name->appendFormat("_{0:d}", tempCounter++);
  // The bounds keep the product below within an int: at worst 1024 * 1048576 = 1073741824.
  if (memoryMB < 0) memoryMB = 0;
  if (memoryMB > 1024) memoryMB = 1024;
  if (blockSize <= 0 || blockSize > 1048576) blockSize = tempStreamBlockSize;
  // A stream written once from front to back hardly reads a block back, and memory the cache
  // has never used costs a page fault per page on first touch (under Wine far more than writing
  // the block to its file): such a stream keeps a single block in memory.
  int memoryBlocks = memoryMB == 0 ? 1 : memoryMB * (1048576 / blockSize);
  // The division rounds down: at the default 10240 bytes a megabyte holds 102 blocks, so four
  // megabytes make 408.
  CachedBlockStream* s =
      new CachedBlockStream(0, name->data, dict, tempCipherMode, memoryBlocks, blockSize, nullptr);
  delete name;
  delete dir;
  return s;
}

// The stream lacks the last gathered bytes until flushStreamBuffer has run, and that call is also
// what deletes the gathering record.
XBuffer* XPDUpdater::makeStreamBuffer(CachedBlockStream* stream) {
  StreamSink* held = new StreamSink;
  held->stream = stream;
  return new XBuffer(new XBufferSink{heldSinkWrite, heldSinkReset, held});
}

bool XPDUpdater::flushStreamBuffer(XBuffer* buffer) {
  XBufferSink* sink = buffer ? buffer->sink : nullptr;
  // A buffer with another sink, or one flushed before, has nothing gathered, so a second call just
  // reports the error state.
  if (!sink || sink->write != heldSinkWrite) return buffer && buffer->error == 0;
  // From here on the buffer writes straight into the stream, and the gathering record goes.
  StreamSink* held = (StreamSink*)sink->user;
  // The flush uses the stream inside held, so it comes before the sink is redirected and held is
  // deleted.
  bool ok = heldSinkFlush(held);
  sink->write = streamSinkWrite;
  sink->reset = streamSinkReset;
  sink->user = held->stream;
  delete held;
  // An error the buffer already has is kept, as it came first.
  if (!ok && buffer->error == 0) buffer->error = 10;
  return ok && buffer->error == 0;
}

// Bytes pass through Flate first and then into the stream. "Filter" is recorded on the stream's
// dictionary because finishStream reads it there to make the result readable.
CEncoder* XPDUpdater::makeStreamEncoder(CachedBlockStream* stream, int flate) {
  CEncoder* chain = new CBlockCacheWriter(stream);
  if (flate) {
    chain = new CFlateEncoder(chain, -1);
    PdfDict* dict = stream->getDictionary();
    if (dict) setName(dict, "Filter", "FlateDecode");
  }
  chain->open();
  return chain;
}

// Takes over dict. A value that is not a dictionary is released and replaced by an empty one.
CEncoder* XPDUpdater::beginFlateStream(PdfObject* dict, int flate) {
  PdfObject empty;
  if (!dict || !dict->isDict()) {
    empty.makeDict(document ? document->getXRef() : nullptr);
    if (dict) dict->release();
    dict = &empty;
  }
  CachedBlockStream* s = new CachedBlockStream(getTempCache(), dict);
  // No chain exists yet, so the stream is deleted here directly.
  if (!s->isUsable() || s->getErrorCode() != 0) {
    delete s;
    return nullptr;
  }
  return makeStreamEncoder(s, flate);
}

// Deletes the chain whatever happens. On failure the stream goes too, and the caller has nothing
// left to free.
Stream* XPDUpdater::finishStream(CEncoder* chain) {
  if (!chain) return nullptr;
  CBlockCacheWriter* sink = sinkOf(chain);
  // Fetched first, because the sink that knows the stream is deleted with the chain.
  CachedBlockStream* s = sink ? sink->getStream() : nullptr;
  // close comes before the error checks, since it writes out what the encoders still hold and can
  // fail in doing so.
  bool closed = chain->close() != 0;
  for (CEncoder* e = chain; e; e = e->next) closed = closed && e->error == 0;
  delete chain;
  if (!s) return nullptr;
  if (!closed || s->getErrorCode() != 0) {
    delete s;
    return nullptr;
  }
  PdfDict* dict = s->getDictionary();
  if (!dict) return s;
  // The length after encoding, which is final only now that the chain is closed.
  setInt(dict, "Length", s->getLength());
  PdfObject filter;
  dict->lookup("Filter", &filter);
  // Data stored without a filter can be read as it is.
  if (filter.isNull() || filter.isNone()) return s;
  PdfObject filters;
  // The filters are applied from a small dictionary of their own, with nothing but "Filter" and,
  // if present, "DecodeParms". The returned stream decodes the data that was just encoded.
  filters.makeDict(document ? document->getXRef() : nullptr);
  filters.getDict()->set("Filter", &filter);
  PdfObject params;
  dict->lookup("DecodeParms", &params);
  if (!params.isNull() && !params.isNone()) filters.getDict()->set("DecodeParms", &params);
  params.release();
  filter.release();
  Stream* decoded = s->applyFilters(filters.getDict(), 0);
  filters.release();
  return decoded;
}

// The chain is closed before it is deleted, with the result ignored, and the stream goes last
// because closing may still write into it.
int XPDUpdater::abortStream(CEncoder* chain) {
  if (!chain) return 1;
  CBlockCacheWriter* sink = sinkOf(chain);
  CachedBlockStream* s = sink ? sink->getStream() : nullptr;
  chain->close();
  delete chain;
  delete s;
  return 1;
}

// The updater does not own the item. takeEncoder removes the entry, so a handle serves once, and
// an item never taken stays with whoever registered it.
int XPDUpdater::registerEncoder(void* item) {
  int handle = nextHandle++;
  pending->add(handle, item);
  return handle;
}

void* XPDUpdater::takeEncoder(int handle) { return pending->remove(handle); }

// Returns an opened chain for the pixel rows or the JPEG bytes; the caller ends it with
// finishStream or abortStream. The data is stored as it is for a JPEG, in CCITT form for one bit
// per pixel and with Flate otherwise.
CEncoder* XPDUpdater::addImage(int width, int height, int bitsPerPixel, int jpeg,
                               const unsigned char* palette, int paletteCount, int softMaskObjNum) {
  if (!writer || !document) return nullptr;
  if (width < 1 || height < 1) return nullptr;
  bool lowDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
  bool indexed = lowDepth && palette && paletteCount > 0;
  // A palette may not have more colours than a pixel can name: 16 at 4 bits, 256 at 8.
  if (paletteCount > 256 || (lowDepth && paletteCount > (1 << bitsPerPixel))) return nullptr;
  // Depths other than 1, 4 and 8 count as 24 bits. Rows are padded to whole bytes: 10 pixels take
  // 2 bytes at 1 bit and 30 at 24. The wide type lets the check below see a size beyond an int.
  long long rowBits = (long long)width * (lowDepth ? bitsPerPixel : 24);
  long long rowBytes = (rowBits + 7) / 8;
  if (rowBytes > INT_MAX || rowBytes * height > (long long)INT_MAX) return nullptr;

  CrossRefTable* xref = document->getXRef();
  // A one-bit or palette image is handled as rows even when jpeg is 1.
  const bool dct = jpeg == 1 && bitsPerPixel != 1 && !indexed;
  // A JPEG is copied in whole: one block of memory; rows are compressed into four megabytes.
  CachedBlockStream* s = createTempStream(nullptr, dct ? 0 : 4, dct ? jpegStreamBlockSize : 0);
  PdfDict* dict = s->getDictionary();
  if (!dict || !s->isUsable()) {
    delete s;
    return nullptr;
  }
  setName(dict, "Type", "XObject");
  setName(dict, "Subtype", "Image");
  setInt(dict, "Width", width);
  setInt(dict, "Height", height);
  setInt(dict, "BitsPerComponent", lowDepth ? bitsPerPixel : 8);
  PdfObject space;
  if (indexed) {
    space.makeArray(xref);
    PdfObject item;
    space.getArray()->add(item.makeName("Indexed"));
    space.getArray()->add(item.makeName("DeviceRGB"));
    // The space takes the highest index, not the count: 16 colours give 15 and a string of 48
    // bytes.
    space.getArray()->add(item.makeInt(paletteCount - 1));
    space.getArray()->add(item.makeString(new ByteString((const char*)palette, paletteCount * 3)));
  } else {
    space.makeName(lowDepth ? "DeviceGray" : "DeviceRGB");
  }
  dict->set("ColorSpace", &space);
  if (softMaskObjNum > 0) {
    PdfObject mask;
    xref->makeRef(softMaskObjNum, -1, &mask);
    // A number that yields no reference leaves the image without a mask.
    if (!mask.isNull()) dict->set("SMask", &mask);
    mask.release();
  }
  CEncoder* chain = new CBlockCacheWriter(s);
  if (dct) {
    setName(dict, "Filter", "DCTDecode");
  } else if (bitsPerPixel == 1) {
    setName(dict, "Filter", "CCITTFaxDecode");
    PdfObject params;
    params.makeDict(xref);
    // A negative K means Group 4 coding. Columns must be given, as a reader would otherwise assume
    // 1728.
    setInt(params.getDict(), "K", -1);
    setInt(params.getDict(), "Columns", width);
    dict->set("DecodeParms", &params);
    PdfObject decode, item;
    decode.makeArray(xref);
    // The reversed range swaps the two sample values, so that in DeviceGray 0 shows as white and 1
    // as black.
    decode.getArray()->add(item.makeInt(1));
    decode.getArray()->add(item.makeInt(0));
    dict->set("Decode", &decode);
    chain = new CCITT4Encoder(chain, width, height, 0);
  } else {
    setName(dict, "Filter", "FlateDecode");
    chain = new CFlateEncoder(chain, -1);
  }
  chain->open();
  return chain;
}

void XPDUpdater::fetchCatalog(PdfObject* out) {
  // Without a document the caller finds a null object, which its isDict test turns away.
  out->makeNull();
  CrossRefTable* xref = document ? document->getXRef() : nullptr;
  if (!xref) return;
  xref->fetch(xref->rootNum, xref->rootGen, out);
}

// True means the catalog is a dictionary, not that the key exists; the caller has to look at raw
// for that.
bool XPDUpdater::catalogEntry(const char* key, PdfObject* raw) {
  PdfObject catalog;
  fetchCatalog(&catalog);
  bool isDict = catalog.isDict();
  if (isDict) catalog.getDict()->lookupRaw(key, raw);
  catalog.release();
  return isDict;
}

// The form is returned as a writer object in all cases. One that is held or referenced is used
// directly, a direct dictionary is moved into a new object, and otherwise an empty form is made.
XPDObj* XPDUpdater::getAcroForm() {
  if (!writer || !document) return nullptr;
  CrossRefTable* xref = document->getXRef();
  PdfObject raw;
  if (!catalogEntry("AcroForm", &raw)) return nullptr;
  XPDObj* form = nullptr;
  if (raw.isXPDObj()) {
    form = raw.getXPDObj();
  } else if (raw.isRef()) {
    form = writer->getObject(raw.getRefNum(), raw.getRefGen());
  }
  if (form) {
    raw.release();
    return form;
  }
  // The catalog is needed as the writer's object, because the new link has to go into the
  // dictionary that will be saved.
  XPDObj* root = writer->getObject(xref->rootNum, xref->rootGen);
  if (!root || !root->value || !root->value->isDict()) {
    raw.release();
    return nullptr;
  }
  PdfObject value;
  if (raw.isDict()) {
    value = raw;  // the direct dictionary moves into the new object
    raw.type = pdfNone;
  } else {
    raw.release();
    value.makeDict(xref);
    // A form needs a "Fields" array even when it has no fields yet.
    PdfObject fields;
    fields.makeArray(xref);
    value.getDict()->set("Fields", &fields);
  }
  form = writer->newObject();
  form->setValue(&value);
  PdfObject link;
  link.makeXPDObj(form);
  // With the link in place the next call finds the held object and returns it instead of making
  // another.
  root->value->getDict()->set("AcroForm", &link);
  return form;
}

// Width and height are written just when the entry is an integer, so the caller should set them
// beforehand. 0 means that the object is no image.
int XPDUpdater::getImageInfo(int objNum, int* width, int* height, int* bitsPerPixel) {
  CrossRefTable* xref = document ? document->getXRef() : nullptr;
  if (!xref) return 0;
  PdfObject ref, image;
  xref->makeRef(objNum, -1, &ref);
  ref.fetch(xref, &image);
  ref.release();
  PdfDict* dict = image.isStream() ? image.getStream()->getDictionary() : nullptr;
  PdfObject v;
  if (!dict || !dict->lookup("Subtype", &v)->isName("Image")) {
    v.release();
    image.release();
    return 0;
  }
  v.release();
  if (dict->lookup("Width", &v)->isInt() && width) *width = v.getInt();
  v.release();
  if (dict->lookup("Height", &v)->isInt() && height) *height = v.getInt();
  v.release();
  if (bitsPerPixel) {
    int bits = 0;
    if (dict->lookup("BitsPerComponent", &v)->isInt()) bits = v.getInt();
    v.release();
    PdfObject spaceObj;
    dict->lookup("ColorSpace", &spaceObj);
    // Depths other than 1 and 8 answer 0. Otherwise the bits are multiplied by the components: 8
    // gives 24 for RGB and 32 for CMYK, while an indexed space keeps 8. Other spaces, DeviceGray
    // among them, give 0.
    if (!(bits == 1 || bits == 8)) {
      bits = 0;
    } else if (!spaceObj.isNull() && !spaceObj.isNone()) {
      GfxColorSpace* space = GfxColorSpace::parse(&spaceObj, xref, 0);
      GfxColorSpace* kindOf = space;
      // An ICC profile is judged by its alternate space.
      if (kindOf && kindOf->getKind() == gfxColorSpaceICCBased)
        kindOf = ((GfxICCBasedColorSpace*)kindOf)->alt;
      int kind = kindOf ? kindOf->getKind() : -1;
      if (kind == gfxColorSpaceDeviceRGB || kind == gfxColorSpaceCalRGB) {
        bits *= 3;
      } else if (kind == gfxColorSpaceDeviceCMYK) {
        bits *= 4;
      } else if (kind != gfxColorSpaceIndexed) {
        bits = 0;
      }
      // The reference is given back on space and not on kindOf, which may be the alternate that
      // belongs to it.
      if (space) sharedDecRef(space);
    }
    spaceObj.release();
    *bitsPerPixel = bits;
  }
  image.release();
  return 1;
}

// Gives the typesetter, not the embedder member. It is null without a writer, and the pointer is
// good only until the next attachWriter or detach.
AnnotFontEmbedder* XPDUpdater::getFontEmbedder() { return fonts; }

bool XPDUpdater::makeStream(PdfDict* dict, const char* data, int length, bool compress, PdfObject* out) {
  if (!dict) return false;
  // The caller's reference to the dictionary is taken over, made or not.
  if (length < 0 || (length > 0 && !data)) {
    dict->decRef();
    return false;
  }
  // The wrapper adds no reference: the caller's own one passes on to beginFlateStream.
  PdfObject d;
  d.type = pdfDictionary;
  d.dict = dict;
  CEncoder* chain = beginFlateStream(&d, compress ? 1 : 0);
  if (!chain) return false;
  // An empty stream is valid: nothing is written, and closing the chain completes it.
  if (length > 0 && chain->write(data, length) != length) {
    abortStream(chain);
    return false;
  }
  Stream* s = finishStream(chain);
  if (!s) return false;
  out->makeStream(s);
  return true;
}

// On success the value belongs to the new object and the caller's variable is left null, so
// releasing it does no harm. On false it stays with the caller.
bool XPDUpdater::makeHeldObject(PdfObject* value, PdfObject* out) {
  if (!writer || !value) return false;
  XPDObj* o = writer->newObject();
  if (!o) return false;
  o->setValue(value);
  value->makeNull();
  out->makeXPDObj(o);
  return true;
}

bool XPDUpdater::removeHeldObject(const PdfObject* object) {
  return writer && object && writer->removeObject(object) != 0;
}
