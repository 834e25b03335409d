#include "tools/kvtool/DocumentOpener.h"

#include <cstdio>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/SecurityHandler.h"
#include "engine/document/PdfDocument.h"

namespace {

bool catalogReadable(CrossRefTable* xref) {
  if (!xref->ok) return false;
  PdfObject catalog;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  bool good = catalog.isDict();
  catalog.release();
  return good;
}

}  // namespace

CrossRefTable* openCrossRefTable(BaseStream* stream, bool* reconstructed, const char* password,
                                 DecryptionSetUp* security, SecurityHandler** handlerOut) {
  *reconstructed = false;
  DecryptionSetUp result = decryptionNotNeeded;
  SecurityHandler* handler = nullptr;
  CrossRefTable* xref = new CrossRefTable(stream, false, nullptr);
  if (!xref->ok) reportError(errSyntaxError, -1, "Couldn't read xref table");
  bool failed = false;
  if (xref->ok) {
    result = setUpDecryption(xref, password, &handler);
    failed = result != decryptionNotNeeded && result != decryptionReady;
  }
  // A failed encryption set-up is not retried on a rebuilt table.
  if (!failed && !catalogReadable(xref) && stream->getStreamKind() != streamKindHttp) {
    reportError(errSyntaxWarning, -1, "PDF file is damaged - attempting to reconstruct xref table...");
    delete xref;
    *reconstructed = true;
    xref = new CrossRefTable(stream, true, nullptr);
    if (xref->ok && result == decryptionReady) {
      applyDecryptionState(xref, handler);
    } else if (xref->ok && !handler) {
      result = setUpDecryption(xref, password, &handler);
      failed = result != decryptionNotNeeded && result != decryptionReady;
    }
  }
  // Nothing of a document that could not be decrypted is handed out.
  if (failed) xref->ok = false;
  if (security) *security = result;
  if (handlerOut) *handlerOut = handler;
  else delete handler;
  return xref;
}

BaseStream* openFileStream(const char* path) {
  FILE* file = openFileUtf8(path, "rb");
  if (!file) return nullptr;
  return new FileStream(file, new ByteString(path), 0, false, 0, nullptr);
}

std::unique_ptr<PdfDocument> openDocumentOrSay(const char* path) {
  createRefCountLock();
  std::unique_ptr<PdfDocument> doc(new PdfDocument(new ByteString(path), nullptr));
  if (doc->isOk()) return doc;
  fprintf(stderr, "kvtool: cannot open %s (error %d)\n", path, doc->getErrorCode());
  return nullptr;
}
