/*
 * Takes a freshly read cross-reference table from its trailer's encryption dictionary to the state
 * in which it can decrypt. setUpDecryption creates the handler, authenticates and then calls
 * applyDecryptionState, stopping early with a result that tells why. The table receives key and
 * permissions after authentication has succeeded, not before.
 */
#include "engine/core/security/DocumentDecryption.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/SecurityHandler.h"

namespace {

// Offers one text in both roles, so it can match as owner or as user password. The auth data is
// released whatever the check answers.
bool authenticateWith(SecurityHandler* handler, const char* password) {
  ByteString text(password);
  SecurityAuthData* data = handler->createAuthData(&text, &text);
  bool ok = handler->checkAuthData(data);
  handler->releaseAuthData(data);
  if (!ok) reportError(errCommandLineError, -1, "Incorrect password");
  return ok;
}

}  // namespace

DecryptionSetUp setUpDecryption(CrossRefTable* xref, const char* password, SecurityHandler** handlerOut) {
  *handlerOut = nullptr;
  if (!xref->trailer.isDict()) return decryptionNotNeeded;
  PdfObject encrypt;
  xref->trailer.getDict()->lookup("Encrypt", &encrypt, 0);
  if (!encrypt.isDict()) {
    encrypt.release();
    return decryptionNotNeeded;
  }
  SecurityHandler* handler = SecurityHandler::create(xref, &encrypt);
  encrypt.release();
  if (!handler) return decryptionUnsupported;
  *handlerOut = handler;
  // The caller already holds the handler at this point, so its error message can be read even
  // after a failure below.
  if (handler->needsNoDecryption()) return decryptionNotNeeded;
  // A dictionary that the handler refused ends here, before a password is tried, and is not
  // reported as a wrong password.
  if (handler->getErrorCode() != 0) return decryptionUnsupported;

  // An empty but non-null password takes this branch too, and then no prompt appears.
  if (password) {
    if (!authenticateWith(handler, password)) return decryptionWrongPassword;
  } else if (!handler->authenticate()) {
    return handler->wasPromptCancelled() ? decryptionCancelled : decryptionWrongPassword;
  }
  applyDecryptionState(xref, handler);
  return decryptionReady;
}

void applyDecryptionState(CrossRefTable* xref, SecurityHandler* handler) {
  xref->encryptMetadata = handler->isMetadataEncrypted();
  xref->setDecryptionState(handler->getPermissions(), handler->isOwnerAuthorized(), handler->getDecryptKey(),
                           handler->getCryptVersion());
}

const char* decryptionSetUpText(DecryptionSetUp result) {
  switch (result) {
    case decryptionNotNeeded:
      return "not encrypted";
    case decryptionReady:
      return "decrypted";
    case decryptionUnsupported:
      return "unsupported encryption";
    case decryptionWrongPassword:
      return "wrong password";
    case decryptionCancelled:
      return "password prompt cancelled";
  }
  return "";
}
