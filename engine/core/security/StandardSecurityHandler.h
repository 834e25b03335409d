#pragma once
#include <cstdint>

#include "engine/core/security/SecurityHandler.h"

class PdfDict;

// The standard password security handler, revisions 2 to 6: RC4 with 40 to 128-bit keys,
// AES-128 and AES-256 crypt filters. Revision 4 runs as revision 3 with its crypt filter's
// algorithm.
class StandardSecurityHandler : public SecurityHandler {
public:
  // Reads the encryption dictionary (a dictionary object); a dictionary that is not
  // understood leaves the handler not ok, and then no password opens the document.
  StandardSecurityHandler(CrossRefTable* xref, PdfObject* encryptDict);
  ~StandardSecurityHandler() override;

  bool needsNoDecryption() override;
  SecurityAuthData* createAuthData(const ByteString* ownerPassword, const ByteString* userPassword) override;
  SecurityAuthData* promptAuthData() override;
  void releaseAuthData(SecurityAuthData* data) override;
  bool checkAuthData(SecurityAuthData* data) override;
  int getPermissions() override { return P; }
  bool isOwnerAuthorized() override { return ownerPasswordOk; }
  const unsigned char* getDocumentKey() override { return fileKey; }
  int getDocumentKeyLength() override { return keyLength; }
  int getCryptVersion() override { return V; }
  CryptAlgorithm getCryptAlgorithm() override { return cryptAlgorithm; }
  bool isMetadataEncrypted() override { return encryptMetadata; }

  bool isOk() const { return ok; }
  int getRevision() const { return R; }

  // The 32 bytes that passwords are padded with (and that an empty password is) in the
  // key derivation of revisions 2 to 4.
  static const uint8_t passwordPad[32];
  // Revisions 5 and 6 read at most this many bytes of a password.
  static const int maxPasswordLength = 127;

  // The password hash of revisions 5 and 6: SHA-256 of password, salt (8 bytes) and userKey
  // (48 bytes, or none when null), refined by the iterated rounds for revision 6. 32 bytes to
  // hash.
  static void hashPassword(int revision, const uint8_t* password, int passwordLength, const uint8_t* salt,
                           const uint8_t* userKey, uint8_t* hash);

private:
  int P;
  bool ownerPasswordOk;
  unsigned char fileKey[32];
  int keyLength;
  int V;
  int R;
  CryptAlgorithm cryptAlgorithm;
  bool encryptMetadata;
  ByteString* O;
  ByteString* U;
  ByteString* OE;
  ByteString* UE;
  ByteString* fileID;
  bool ok;

  void readDictionary(PdfDict* dict);
  bool keyMaterialFits(PdfDict* dict);
  void readCryptFilters(PdfDict* dict);
  void readFileID();
  void refuse(const char* report, int category);

  // Key derivation (StandardSecurityHandlerKeys.cpp).
  bool checkOwnerPassword(const ByteString* password);
  bool checkUserPassword(const uint8_t* padded);
  bool checkOwnerPasswordAes(const ByteString* password);
  bool checkUserPasswordAes(const ByteString* password);
  void decryptFileKey(const uint8_t* hash, const ByteString* encryptedKey);
};
