// Password checks and file-key derivation of the standard security handler.
#include <cstring>
#include <vector>

#include "engine/core/crypto/Aes.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/crypto/Md5.h"
#include "engine/core/crypto/Rc4.h"
#include "engine/core/crypto/Sha2.h"
#include "engine/core/security/StandardSecurityHandler.h"

// The padding string of the PDF standard: every reader and writer pads passwords with exactly
// these bytes, so no other choice would open a single document.
const uint8_t StandardSecurityHandler::passwordPad[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// The password cut or padded to 32 bytes.
void padPassword(const ByteString* password, uint8_t* padded) {
  int n = password ? password->length : 0;
  if (n > 32) n = 32;
  if (n > 0) memcpy(padded, password->data, (size_t)n);
  memcpy(padded + n, StandardSecurityHandler::passwordPad, (size_t)(32 - n));
}

// RC4 over data in place under key XOR-ed with each of the given values in turn (19 down to 0
// for revision 3, a single 0 for revision 2).
void rc4Passes(const uint8_t* key, int keyLength, uint8_t* data, int n, int firstXor) {
  uint8_t passKey[16];
  uint8_t s[256];
  for (int round = firstXor; round >= 0; --round) {
    for (int i = 0; i < keyLength; ++i) passKey[i] = (uint8_t)(key[i] ^ round);
    rc4Init(passKey, keyLength, s);
    uint8_t x = 0, y = 0;
    for (int i = 0; i < n; ++i) data[i] = rc4CryptByte(s, &x, &y, data[i]);
  }
}

int passwordBytes(const ByteString* password) {
  int n = password ? password->length : 0;
  return n > StandardSecurityHandler::maxPasswordLength ? StandardSecurityHandler::maxPasswordLength : n;
}

}  // namespace

bool StandardSecurityHandler::checkAuthData(SecurityAuthData* data) {
  ownerPasswordOk = false;
  if (!ok) return false;
  const ByteString* owner = data ? data->ownerPassword : nullptr;
  const ByteString* user = data ? data->userPassword : nullptr;
  if (R == 5 || R == 6) {
    if (owner && checkOwnerPasswordAes(owner)) {
      ownerPasswordOk = true;
      return true;
    }
    return checkUserPasswordAes(user);
  }
  if (owner && checkOwnerPassword(owner)) {
    ownerPasswordOk = true;
    return true;
  }
  uint8_t padded[32];
  padPassword(user, padded);
  return checkUserPassword(padded);
}

// Revisions 2 to 4: O is the padded user password encrypted under a key made from the owner
// password; recover it and check it as a user password.
bool StandardSecurityHandler::checkOwnerPassword(const ByteString* password) {
  uint8_t digest[16];
  uint8_t padded[32];
  padPassword(password, padded);
  md5Digest(padded, 32, digest);
  if (R == 3) {
    for (int i = 0; i < 50; ++i) md5Digest(digest, keyLength, digest);
  }
  uint8_t userPassword[32];
  memcpy(userPassword, O->data, 32);
  rc4Passes(digest, keyLength, userPassword, 32, R == 3 ? 19 : 0);
  return checkUserPassword(userPassword);
}

// Revisions 2 to 4: the file key from the padded user password; the password is right when
// U decrypts to what the revision expects.
bool StandardSecurityHandler::checkUserPassword(const uint8_t* padded) {
  std::vector<uint8_t> message;
  message.insert(message.end(), padded, padded + 32);
  message.insert(message.end(), (const uint8_t*)O->data, (const uint8_t*)O->data + 32);
  for (int i = 0; i < 4; ++i) message.push_back((uint8_t)(((unsigned)P >> (8 * i)) & 0xFF));
  message.insert(message.end(), (const uint8_t*)fileID->data, (const uint8_t*)fileID->data + fileID->length);
  if (!encryptMetadata) message.insert(message.end(), 4, 0xFF);
  uint8_t key[16];
  md5Digest(message.data(), (int)message.size(), key);
  if (R == 3) {
    for (int i = 0; i < 50; ++i) md5Digest(key, keyLength, key);
  }

  bool match;
  if (R == 2) {
    uint8_t check[32];
    memcpy(check, U->data, 32);
    rc4Passes(key, keyLength, check, 32, 0);
    match = memcmp(check, passwordPad, 32) == 0;
  } else {
    std::vector<uint8_t> expected(passwordPad, passwordPad + 32);
    expected.insert(expected.end(), (const uint8_t*)fileID->data,
                    (const uint8_t*)fileID->data + fileID->length);
    uint8_t digest[16];
    md5Digest(expected.data(), (int)expected.size(), digest);
    uint8_t check[16];
    memcpy(check, U->data, 16);
    rc4Passes(key, keyLength, check, 16, 19);
    match = memcmp(check, digest, 16) == 0;
  }
  if (match) {
    memset(fileKey, 0, sizeof(fileKey));
    memcpy(fileKey, key, (size_t)keyLength);
  }
  return match;
}

void StandardSecurityHandler::hashPassword(int revision, const uint8_t* password, int passwordLength,
                                           const uint8_t* salt, const uint8_t* userKey, uint8_t* hash) {
  if (passwordLength > maxPasswordLength) passwordLength = maxPasswordLength;
  if (passwordLength < 0) passwordLength = 0;
  int userKeyLength = userKey ? 48 : 0;
  std::vector<uint8_t> message(password, password + passwordLength);
  message.insert(message.end(), salt, salt + 8);
  if (userKey) message.insert(message.end(), userKey, userKey + 48);
  uint8_t k[64];
  sha256Digest(message.data(), (int)message.size(), k);
  if (revision != 6) {
    memcpy(hash, k, 32);
    return;
  }

  // The iterated rounds: AES-128-CBC over 64 copies of (password, K, user key) with key and IV
  // from K, then a SHA-2 chosen by the encrypted bytes. At least 64 rounds; the last byte of
  // the encrypted block (at most 255) ends the loop by round 288.
  int kLength = 32;
  // 64 copies of at most 127 + 64 + 48 bytes.
  std::vector<uint8_t> k1(64 * (maxPasswordLength + 64 + 48)), e(k1.size());
  for (int round = 0;; ++round) {
    int pieceLength = passwordLength + kLength + userKeyLength;
    uint8_t* piece = k1.data();
    memcpy(piece, password, (size_t)passwordLength);
    memcpy(piece + passwordLength, k, (size_t)kLength);
    if (userKey) memcpy(piece + passwordLength + kLength, userKey, 48);
    for (int i = 1; i < 64; ++i) memcpy(piece + i * pieceLength, piece, (size_t)pieceLength);
    int total = 64 * pieceLength;  // a multiple of 16: 64 copies
    AesEncryptState128 aes;
    aes128ExpandKey(&aes, k);
    memcpy(aes.chain, k + 16, 16);
    for (int at = 0; at < total; at += 16) {
      aes128CbcEncryptBlock(&aes, k1.data() + at);
      memcpy(e.data() + at, aes.output, 16);
    }
    int sum = 0;
    for (int i = 0; i < 16; ++i) sum += e[(size_t)i];
    switch (sum % 3) {
      case 0:
        sha256Digest(e.data(), total, k);
        kLength = 32;
        break;
      case 1:
        sha384Digest(e.data(), total, k);
        kLength = 48;
        break;
      default:
        sha512Digest(e.data(), total, k);
        kLength = 64;
        break;
    }
    if (round >= 63 && e[(size_t)total - 1] <= round - 31) break;
  }
  memcpy(hash, k, 32);
}

// Revisions 5 and 6: the hash of the owner password with the validation salt of O (and the 48
// bytes of U) must be the first 32 bytes of O.
bool StandardSecurityHandler::checkOwnerPasswordAes(const ByteString* password) {
  const uint8_t* pw = (const uint8_t*)password->data;
  int n = passwordBytes(password);
  const uint8_t* o = (const uint8_t*)O->data;
  const uint8_t* u = (const uint8_t*)U->data;
  uint8_t hash[32];
  hashPassword(R, pw, n, o + 32, u, hash);
  if (memcmp(hash, o, 32) != 0) return false;
  hashPassword(R, pw, n, o + 40, u, hash);
  decryptFileKey(hash, OE);
  return true;
}

bool StandardSecurityHandler::checkUserPasswordAes(const ByteString* password) {
  static const uint8_t none = 0;
  const uint8_t* pw = password ? (const uint8_t*)password->data : &none;
  int n = passwordBytes(password);
  const uint8_t* u = (const uint8_t*)U->data;
  uint8_t hash[32];
  hashPassword(R, pw, n, u + 32, nullptr, hash);
  if (memcmp(hash, u, 32) != 0) return false;
  hashPassword(R, pw, n, u + 40, nullptr, hash);
  decryptFileKey(hash, UE);
  return true;
}

// The 32-byte file key is stored encrypted with AES-256-CBC, zero IV, no padding.
void StandardSecurityHandler::decryptFileKey(const uint8_t* hash, const ByteString* encryptedKey) {
  AesDecryptState256 aes;
  aes256ExpandDecryptKey(&aes, hash);
  memset(aes.chain, 0, sizeof(aes.chain));
  for (int block = 0; block < 2; ++block) {
    aes256CbcDecryptBlock(&aes, (const uint8_t*)encryptedKey->data + 16 * block);
    memcpy(fileKey + 16 * block, aes.output, 16);
  }
  keyLength = 32;
}
