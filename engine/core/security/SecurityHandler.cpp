/*
 * Picks the handler for an encryption dictionary and supplies what handlers share: the password
 * loop, the error state and default permission answers. A subclass checks passwords in
 * checkAuthData; authenticate drives it, first without a password and then with what
 * promptAuthData brings. errorCode links the two phases: a handler that refused its dictionary
 * during construction keeps a nonzero code, and authenticate then does not prompt.
 */
#include "engine/core/security/SecurityHandler.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/StandardSecurityHandler.h"

SecurityHandler* SecurityHandler::create(CrossRefTable* xref, PdfObject* encryptDict) {
  if (!encryptDict || !encryptDict->isDict()) {
    reportError(errSyntaxError, -1, "Missing or invalid 'Filter' entry in encryption dictionary");
    return nullptr;
  }
  PdfObject filter;
  encryptDict->getDict()->lookup("Filter", &filter, 0);
  SecurityHandler* handler = nullptr;
  if (!filter.isName()) {
    reportError(errSyntaxError, -1, "Missing or invalid 'Filter' entry in encryption dictionary");
  } else if (filter.isName("Standard")) {
    // A handler comes back even when its constructor refused the dictionary, so callers must check
    // getErrorCode as well as null.
    handler = new StandardSecurityHandler(xref, encryptDict);
    handler->setFilterName(filter.getName());
  } else {
    reportError(errSyntaxError, -1, "Couldn't find the '{0:s}' security handler", filter.getName());
  }
  filter.release();
  return handler;
}

SecurityHandler::SecurityHandler(CrossRefTable* xrefIn)
    : xref(xrefIn),
      errorCode(0),
      errorMessage(nullptr),
      displayName(new ByteString()),
      filterName(new ByteString()),
      subFilter(nullptr),
      promptCancelled(false) {}

SecurityHandler::~SecurityHandler() {
  delete errorMessage;
  delete displayName;
  delete filterName;
  delete subFilter;
}

bool SecurityHandler::needsNoDecryption() { return false; }

bool SecurityHandler::canPrintRequest(const PrintRequestDetails* details) { return canPrint(); }

bool SecurityHandler::canPrintRequestShort(const PrintRequestDetails* details) { return canPrint(); }

// Each permission is one bit of the signed flags value. With -44, whose low byte is 0xD4, bits 0x4
// and 0x10 are set and 0x8 and 0x20 are clear: printing and copying are allowed, modifying and
// annotating are not.
bool SecurityHandler::canPrint() { return (getPermissions() & 0x4) != 0; }

bool SecurityHandler::canModify() { return (getPermissions() & 0x8) != 0; }

bool SecurityHandler::canCopy() { return (getPermissions() & 0x10) != 0; }

bool SecurityHandler::canAnnotate() { return (getPermissions() & 0x20) != 0; }

bool SecurityHandler::canFillForms() { return canAnnotate(); }

bool SecurityHandler::isMetadataEncrypted() { return true; }

bool SecurityHandler::authenticate() {
  // Cleared first, so that a cancel from an earlier call does not colour this result.
  promptCancelled = false;
  if (checkAuthData(nullptr)) return true;
  // No password opens a document whose encryption information is unusable: asking the user
  // would only fail three times.
  for (int attempt = 0; attempt < maxPrompts && errorCode == 0; ++attempt) {
    SecurityAuthData* data = promptAuthData();
    if (!data) {
      promptCancelled = true;
      break;
    }
    bool ok = checkAuthData(data);
    releaseAuthData(data);
    if (ok) return true;
  }
  reportError(errCommandLineError, -1, "Incorrect password");
  return false;
}

// Storing the same message again must not delete it, hence the comparison before the delete.
void SecurityHandler::setError(int code, ByteString* message) {
  errorCode = code;
  if (message != errorMessage) delete errorMessage;
  errorMessage = message;
}

void SecurityHandler::setFilterName(const char* text) {
  delete filterName;
  filterName = new ByteString(text ? text : "");
}

// Meaningful once checkAuthData has succeeded. The result holds its own copy of the key bytes, so
// it does not depend on the handler's lifetime.
DecryptKey SecurityHandler::getDecryptKey() {
  return DecryptKey(getDocumentKey(), getDocumentKeyLength(), getCryptAlgorithm());
}
