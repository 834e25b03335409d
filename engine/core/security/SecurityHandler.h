#pragma once
#include "engine/core/security/DecryptStream.h"

class ByteString;
class CrossRefTable;
class PdfObject;
struct PrintRequestDetails;

// Passwords offered to a security handler; either may be null (none given). Owned texts.
struct SecurityAuthData {
  ByteString* ownerPassword;
  ByteString* userPassword;
};

// The handler named by an encrypted document's encryption dictionary: it checks passwords,
// asks the user for one when the empty password does not open the document, computes the
// file key and answers the permission flags.
//
// Opening an encrypted document: create the handler from the trailer's Encrypt dictionary (a
// null handler fails the open); when needsNoDecryption answers true, read the document as it
// is; otherwise authenticate must succeed, and the handler's permissions, owner flag, key
// (getDecryptKey) and version go to CrossRefTable::setDecryptionState. The document keeps the
// handler until it closes.
class SecurityHandler {
public:
  // The handler for an encryption dictionary (a resolved dictionary object); null, with the
  // problem reported, when its Filter names no handler this engine has. xref is the document's
  // table: its trailer supplies the file identifier.
  static SecurityHandler* create(CrossRefTable* xref, PdfObject* encryptDict);

  virtual ~SecurityHandler();
  SecurityHandler(const SecurityHandler&) = delete;
  SecurityHandler& operator=(const SecurityHandler&) = delete;

  // True when the document is read as it is (the identity crypt filter).
  virtual bool needsNoDecryption();
  virtual SecurityAuthData* createAuthData(const ByteString* ownerPassword,
                                           const ByteString* userPassword) = 0;
  // Asks the user for a password; null when the user cancels.
  virtual SecurityAuthData* promptAuthData() = 0;
  virtual void releaseAuthData(SecurityAuthData* data) = 0;
  // Whether one of the passwords (none at all when data is null) opens the document; on
  // success the file key is ready.
  virtual bool checkAuthData(SecurityAuthData* data) = 0;
  virtual int getPermissions() = 0;
  virtual bool isOwnerAuthorized() = 0;
  virtual const unsigned char* getDocumentKey() = 0;
  virtual int getDocumentKeyLength() = 0;
  virtual int getCryptVersion() = 0;
  virtual CryptAlgorithm getCryptAlgorithm() = 0;
  // The file key with its algorithm, as the table and the decryption filter take it.
  DecryptKey getDecryptKey();
  virtual bool canPrintRequest(const PrintRequestDetails* details);
  virtual bool canPrintRequestShort(const PrintRequestDetails* details);
  virtual bool canPrint();
  virtual bool canModify();
  virtual bool canCopy();
  virtual bool canAnnotate();
  virtual bool canFillForms();
  // False when the document stores its metadata stream in the clear.
  virtual bool isMetadataEncrypted();

  // Tries the empty password; when that fails, asks the user up to three times. A cancelled
  // prompt ends the attempts at once. When nothing opened the document, "Incorrect password"
  // is reported and the answer is false. A handler that cannot open the document whatever
  // the password (its error code is set) asks nobody.
  bool authenticate();
  // Whether the last authenticate ended because the user cancelled the prompt.
  bool wasPromptCancelled() const { return promptCancelled; }

  // Stores an error code and takes the message over (replacing an earlier one); the
  // application shows it after a failed open.
  void setError(int code, ByteString* message);
  void setFilterName(const char* text);

  int getErrorCode() const { return errorCode; }
  const ByteString* getErrorMessage() const { return errorMessage; }
  const ByteString* getDisplayName() const { return displayName; }
  const ByteString* getFilterName() const { return filterName; }
  const ByteString* getSubFilter() const { return subFilter; }

  static const int maxPrompts = 3;

protected:
  explicit SecurityHandler(CrossRefTable* xref);

  CrossRefTable* xref;  // the document's table
  int errorCode;
  ByteString* errorMessage;
  ByteString* displayName;
  ByteString* filterName;
  ByteString* subFilter;
  bool promptCancelled;
};
