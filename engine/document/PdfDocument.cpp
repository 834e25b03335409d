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
#include "engine/core/security/SecurityHandler.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfPage.h"
#include "platform/os/Lock.h"

static const char* supportedPdfVersion = "1.7";
static const double supportedPdfVersionNum = 1.7001;

PdfDocument::PdfDocument(ByteString* fileNameA, const ByteString* cacheDir)
    : PdfDocument(fileNameA, (SecurityHandler*)nullptr, cacheDir) {}

PdfDocument::PdfDocument(ByteString* fileNameA, SecurityHandler* handler, const ByteString* cacheDir)
    : fileName(fileNameA),
      stream(nullptr),
      pdfVersion(0),
      xref(nullptr),
      catalog(nullptr),
      outline(nullptr),
      optContent(nullptr),
      ok(false),
      errorCode(pdfErrNone),
      securityHandler(handler),
      id1(nullptr),
      id2(nullptr),
      docLock(nullptr) {
  openFile(cacheDir);
}

PdfDocument::PdfDocument(BaseStream* streamA, const ByteString* cacheDir)
    : fileName(nullptr),
      stream(streamA),
      pdfVersion(0),
      xref(nullptr),
      catalog(nullptr),
      outline(nullptr),
      optContent(nullptr),
      ok(false),
      errorCode(pdfErrNone),
      securityHandler(nullptr),
      id1(nullptr),
      id2(nullptr),
      docLock(nullptr) {
  ByteString* name = stream->getFileName();
  if (name) fileName = name->copy();
  ok = setup(cacheDir);
}

void PdfDocument::openFile(const ByteString* cacheDir) {
  FILE* file = fileName ? openFileUtf8(fileName->data, "rb") : nullptr;
  if (!file) {
    reportError(errIOError, -1, "Couldn't open file '{0:t}'", fileName);
    errorCode = pdfErrOpenFile;
    return;
  }
  PdfObject none;
  none.makeNull();
  stream = new FileStream(file, fileName->copy(), 0, false, 0, &none);
  ok = setup(cacheDir);
}

PdfDocument::~PdfDocument() {
  if (xref && xref->optionalContent == optContent) xref->optionalContent = nullptr;
  delete optContent;
  freeOutline();
  delete catalog;
  delete xref;
  delete stream;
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

int PdfDocument::getNumPages() const { return catalog ? catalog->getNumPages() : 0; }

bool PdfDocument::setup(const ByteString* cacheDir) {
  // Tables made from here on hold their caches of parsed graphics objects from the start.
  CrossRefTable::contentCacheMaker.store(&makeGfxTableCaches, std::memory_order_release);
  stream->reset();
  checkHeader();
  if (!readStructure(false, cacheDir)) {
    // No reconstruction over the network: it would read the whole file.
    if (stream->getStreamKind() == streamKindHttp) return false;
    if (errorCode != pdfErrDamaged && errorCode != pdfErrBadCatalog) return false;
    reportError(errSyntaxWarning, -1, "PDF file is damaged - attempting to reconstruct xref table...");
    if (!readStructure(true, cacheDir)) return false;
  }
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

void PdfDocument::checkHeader() {
  char buffer[1025];
  for (int i = 0; i < 1024; ++i) {
    int c = stream->readChar();
    buffer[i] = (char)(c < 0 ? 0xff : c);
  }
  buffer[1024] = '\0';
  int found = -1;
  for (int i = 0; i <= 1018; ++i) {
    if (!memcmp(buffer + i, "%PDF-", 5)) {
      found = i;
      break;
    }
  }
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
  stream->moveStart(found);
  ByteString version(token, tokenLength);
  pdfVersion = atof(version.data);
  char first = buffer[found + 5];
  if (!(first >= '0' && first <= '9') || pdfVersion > supportedPdfVersionNum) {
    reportError(errSyntaxWarning, -1, "PDF version {0:s} -- ovix supports version {1:s} (continuing anyway)",
                version.data, supportedPdfVersion);
  }
}

bool PdfDocument::readStructure(bool reconstruct, const ByteString* cacheDir) {
  xref = new CrossRefTable(stream, reconstruct, cacheDir ? cacheDir->data : nullptr);
  if (!xref->ok) {
    reportError(errSyntaxError, -1, "Couldn't read xref table");
    errorCode = xref->errCode ? xref->errCode : pdfErrDamaged;
    delete xref;
    xref = nullptr;
    return false;
  }
  if (!checkEncryption()) {
    errorCode = pdfErrEncrypted;
    delete xref;
    xref = nullptr;
    return false;
  }
  catalog = new PdfCatalog(this);
  if (!catalog->isOk()) {
    reportError(errSyntaxError, -1, "Couldn't read page catalog");
    errorCode = pdfErrBadCatalog;
    delete catalog;
    catalog = nullptr;
    delete xref;
    xref = nullptr;
    return false;
  }
  return true;
}

bool PdfDocument::checkEncryption() {
  bool result = true;
  PdfObject encrypt;
  if (xref->trailer.isDict()) xref->trailer.getDict()->lookup("Encrypt", &encrypt);
  SecurityHandler* handler = nullptr;
  if (encrypt.isDict()) {
    if (securityHandler) {
      // A handler given by the caller, or kept from a first reading before a rebuild, is
      // authorised already; one that decrypts nothing (the identity crypt filter) must not
      // hand the table a key.
      handler = securityHandler->needsNoDecryption() ? nullptr : securityHandler;
    } else {
      securityHandler = SecurityHandler::create(xref, &encrypt);
      handler = securityHandler;
      if (!handler) {
        result = false;
      } else if (handler->needsNoDecryption()) {
        handler = nullptr;
      } else if (!handler->authenticate()) {
        result = false;
      }
    }
    if (result && handler) {
      xref->setDecryptionState(handler->getPermissions(), handler->isOwnerAuthorized(),
                               handler->getDocumentKey(), handler->getDocumentKeyLength(),
                               handler->getCryptVersion(), (int)handler->getCryptAlgorithm());
      xref->encryptMetadata = handler->isMetadataEncrypted();
    }
  }
  encrypt.release();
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
  return result;
}
