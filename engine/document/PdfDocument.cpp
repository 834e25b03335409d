#include "engine/document/PdfDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/interpreter/GfxTableCaches.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/security/DocumentDecryption.h"
#include "engine/core/security/SecurityHandler.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfPage.h"
#include "platform/os/Lock.h"

static const char* supportedPdfVersion = "1.7";
static const double supportedPdfVersionNum = 1.7001;

static PdfOpenOptions withCacheDir(const ByteString* cacheDir, SecurityHandler* handler = nullptr) {
  PdfOpenOptions options;
  options.cacheDir = cacheDir;
  options.securityHandler = handler;
  return options;
}

PdfDocument::PdfDocument(ByteString* fileNameA, const ByteString* cacheDir)
    : PdfDocument(fileNameA, withCacheDir(cacheDir)) {}

PdfDocument::PdfDocument(ByteString* fileNameA, SecurityHandler* handler, const ByteString* cacheDir)
    : PdfDocument(fileNameA, withCacheDir(cacheDir, handler)) {}

PdfDocument::PdfDocument(BaseStream* streamA, const ByteString* cacheDir)
    : PdfDocument(streamA, withCacheDir(cacheDir)) {}

PdfDocument::PdfDocument(ByteString* fileNameA, const PdfOpenOptions& options) {
  init();
  fileName = fileNameA;
  securityHandler = options.securityHandler;
  openFile(options);
}

PdfDocument::PdfDocument(BaseStream* streamA, const PdfOpenOptions& options) {
  init();
  stream = streamA;
  securityHandler = options.securityHandler;
  ByteString* name = stream->getFileName();
  if (name) fileName = name->copy();
  ok = setup(options);
}

void PdfDocument::init() {
  fileName = nullptr;
  stream = nullptr;
  pdfVersion = 0;
  xref = nullptr;
  catalog = nullptr;
  outline = nullptr;
  optContent = nullptr;
  ok = false;
  errorCode = pdfErrNone;
  decryption = decryptionNotNeeded;
  reconstructed = false;
  headerFound = false;
  securityHandler = nullptr;
  id1 = nullptr;
  id2 = nullptr;
  docLock = nullptr;
}

void PdfDocument::openFile(const PdfOpenOptions& options) {
  FILE* file = fileName ? openFileUtf8(fileName->data, "rb") : nullptr;
  if (!file) {
    reportError(errIOError, -1, "Couldn't open file '{0:t}'", fileName);
    errorCode = pdfErrOpenFile;
    return;
  }
  PdfObject none;
  none.makeNull();
  stream = new FileStream(file, fileName->copy(), 0, false, 0, &none);
  ok = setup(options);
}

PdfDocument::~PdfDocument() {
  if (xref && xref->optionalContent == optContent) xref->optionalContent = nullptr;
  delete optContent;
  freeOutline();
  delete catalog;
  delete xref;
  delete stream;
  for (BaseStream* old : retiredStreams) delete old;
  delete fileName;
  delete securityHandler;
  delete id1;
  delete id2;
}

void PdfDocument::lock() {
  if (docLock) docLock->enter();
}

void PdfDocument::unlock() {
  if (docLock) docLock->leave();
}

static int negativeError(int code) { return code > 0 ? -code : code; }

int PdfDocument::preloadPage(int n) {
  int code = stream->getErrorCode();
  if (code) return negativeError(code);
  if (stream->getStreamKind() != streamKindHttp) return 0;
  if (!catalog || n < 1 || n > catalog->getNumPages() || catalog->isPageLoaded(n)) return 0;
  lock();
  int result = catalog->getPage(n) ? 1 : 0;
  code = stream->getErrorCode();
  if (code) result = negativeError(code);
  unlock();
  return result;
}

int PdfDocument::writeBack(int position, Stream* update) {
  if (!stream || !update || !stream->hasFileName()) return 1;
  return stream->rewriteFileRange(position, update) ? 0 : 1;
}

// Paths of one file differ at most in letter case on the systems the viewer runs on.
static bool samePath(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

int PdfDocument::reopenAs(const char* utf8Path) {
  if (!utf8Path || !*utf8Path || !stream) return 0;
  if (fileName && samePath(fileName->data, utf8Path)) return 0;
  FILE* file = openFileUtf8(utf8Path, "rb");
  if (!file) return 1;
  // A copy saved from a stream begins at the PDF header, the original may have bytes before
  // it: the offsets of the table count from the header in both.
  char head[1025];
  size_t got = fread(head, 1, 1024, file);
  memset(head + got, 0xff, 1024 - got);
  head[1024] = '\0';
  int found = headerOffset(head);
  int newStart = found < 0 ? 0 : found;
  rewind(file);

  delete fileName;
  fileName = new ByteString(utf8Path);
  FileStream* fileStream = dynamic_cast<FileStream*>(stream);
  if (fileStream && fileStream->getStart() == newStart) {
    // Every clone and sub-stream shares the file record, so all of them move to the new file.
    int position = stream->getPos();
    fileStream->replaceFile(file, new ByteString(utf8Path));
    stream->setPos(position);
    return 0;
  }
  PdfObject none;
  none.makeNull();
  FileStream* fresh = new FileStream(file, new ByteString(utf8Path), 0, false, 0, &none);
  fresh->moveStart(newStart);
  fresh->reset();
  retiredStreams.push_back(stream);
  stream = fresh;
  if (xref) {
    xref->baseStream = fresh;
    xref->start = newStart;
  }
  return 0;
}

int PdfDocument::getNumPages() const { return catalog ? catalog->getNumPages() : 0; }

bool PdfDocument::setup(const PdfOpenOptions& options) {
  // Tables made from here on hold their caches of parsed graphics objects from the start.
  CrossRefTable::contentCacheMaker.store(&makeGfxTableCaches, std::memory_order_release);
  stream->reset();
  checkHeader();
  if (!readStructure(false, options)) {
    // No reconstruction over the network: it would read the whole file. A failed decryption
    // is not retried on a rebuilt table.
    bool rebuild = stream->getStreamKind() != streamKindHttp &&
                   (errorCode == pdfErrDamaged || errorCode == pdfErrBadCatalog);
    if (rebuild) {
      reportError(errSyntaxWarning, -1, "PDF file is damaged - attempting to reconstruct xref table...");
      reconstructed = true;
      rebuild = readStructure(true, options);
    }
    if (!rebuild) return false;
  }
  if (options.objectsOnly) return true;
  readOutline();
  optContent = new OptionalContent(xref);
  xref->optionalContent = optContent;
  setUpOpListCache();
  return true;
}

// The page-image pipeline keeps recorded operator lists per document: a book of more than 20
// pages bounds them to 128 MiB, a short document keeps every list.
void PdfDocument::setUpOpListCache() {
  if (!xref->opListCache) xref->opListCache = new XRefObjectCache(&GfxOpList::cacheOps);
  xref->opListCache->maxBytes = opListCacheLimit(getNumPages());
  xref->opListCache->maxCount = 0;
}

int PdfDocument::opListCacheLimit(int numPages) { return numPages > 20 ? 0x8000000 : 0; }

int PdfDocument::headerOffset(const char* buffer) {
  for (int i = 0; i <= 1018; ++i) {
    if (!memcmp(buffer + i, "%PDF-", 5)) return i;
  }
  return -1;
}

void PdfDocument::checkHeader() {
  char buffer[1025];
  // In one read: past the end of a short file every single-byte read would try the file again.
  int got = stream->readBlock(buffer, 1024);
  if (got < 0) got = 0;
  memset(buffer + got, 0xff, (size_t)(1024 - got));
  buffer[1024] = '\0';
  int found = headerOffset(buffer);
  const char* token = nullptr;
  int tokenLength = 0;
  if (found >= 0) {
    const char* p = buffer + found + 5;
    const char* end = buffer + 1024;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    const char* q = p;
    while (q < end && *q && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
    if (q > p) {
      token = p;
      tokenLength = (int)(q - p);
    }
  }
  if (!token) {
    reportError(errSyntaxWarning, -1, "May not be a PDF file (continuing anyway)");
    pdfVersion = 0;
    return;
  }
  headerFound = true;
  stream->moveStart(found);
  ByteString version(token, tokenLength);
  pdfVersion = atof(version.data);
  char first = buffer[found + 5];
  if (!(first >= '0' && first <= '9') || pdfVersion > supportedPdfVersionNum) {
    reportError(errSyntaxWarning, -1, "PDF version {0:s} -- ovix supports version {1:s} (continuing anyway)",
                version.data, supportedPdfVersion);
  }
}

bool PdfDocument::readStructure(bool reconstruct, const PdfOpenOptions& options) {
  delete xref;
  xref = new CrossRefTable(stream, reconstruct, options.cacheDir ? options.cacheDir->data : nullptr);
  if (options.objectBudget > 0) xref->setObjectBudget(options.objectBudget);
  if (!xref->ok) {
    reportError(errSyntaxError, -1, "Couldn't read xref table");
    errorCode = xref->errCode ? xref->errCode : pdfErrDamaged;
    // A tool that inspects objects still sees what was read.
    if (!options.objectsOnly) {
      delete xref;
      xref = nullptr;
    }
    return false;
  }
  if (!setUpSecurity(options)) {
    errorCode = pdfErrEncrypted;
    // Nothing of a document that could not be decrypted is handed out; a tool keeps the
    // table's entries, but fetches nothing from it.
    if (options.objectsOnly) {
      xref->ok = false;
    } else {
      delete xref;
      xref = nullptr;
    }
    return false;
  }
  readIds();
  if (!catalogReadable(options)) {
    errorCode = pdfErrBadCatalog;
    if (!options.objectsOnly) {
      delete xref;
      xref = nullptr;
    }
    return false;
  }
  return true;
}

bool PdfDocument::catalogReadable(const PdfOpenOptions& options) {
  if (options.objectsOnly) {
    PdfObject root;
    xref->fetch(xref->rootNum, xref->rootGen, &root);
    bool good = root.isDict();
    root.release();
    return good;
  }
  catalog = new PdfCatalog(this);
  if (catalog->isOk()) return true;
  reportError(errSyntaxError, -1, "Couldn't read page catalog");
  delete catalog;
  catalog = nullptr;
  return false;
}

// The first reading makes the handler from the trailer's encryption dictionary and
// authenticates it; a handler given by the caller, or kept from a first reading before a
// rebuild, is authorised already and only hands its key to the table.
bool PdfDocument::setUpSecurity(const PdfOpenOptions& options) {
  if (!securityHandler) {
    decryption = setUpDecryption(xref, options.password, &securityHandler);
    return decryption == decryptionNotNeeded || decryption == decryptionReady;
  }
  PdfObject encrypt;
  if (xref->trailer.isDict()) xref->trailer.getDict()->lookup("Encrypt", &encrypt);
  bool encrypted = encrypt.isDict();
  encrypt.release();
  if (encrypted && !securityHandler->needsNoDecryption()) {
    applyDecryptionState(xref, securityHandler);
    decryption = decryptionReady;
  }
  return true;
}

void PdfDocument::readIds() {
  PdfObject ids;
  if (xref->trailer.isDict()) xref->trailer.getDict()->lookup("ID", &ids);
  if (ids.isArray()) {
    PdfObject item;
    if (ids.getArray()->getLength() > 0 && ids.getArray()->get(0, &item)->isString()) {
      delete id1;
      id1 = item.getString()->copy();
    }
    item.release();
    if (ids.getArray()->getLength() > 1 && ids.getArray()->get(1, &item)->isString()) {
      delete id2;
      id2 = item.getString()->copy();
    }
    item.release();
  }
  ids.release();
}

const char* PdfDocument::getErrorText() const {
  switch (errorCode) {
    case pdfErrNone:
      return "no error";
    case pdfErrOpenFile:
      return "the file cannot be opened";
    case pdfErrBadCatalog:
      return "the catalog cannot be read";
    case pdfErrDamaged:
      return isNotPdf() ? "not a PDF file" : "the file is damaged";
    case pdfErrEncrypted:
      return decryptionSetUpText(decryption);
  }
  return "unknown error";
}
