/*
 * Encrypts strings and streams under keys derived per object from one file key. The cipher and key
 * must be set before use, and both encryption paths get their key from makeObjectKey. AES output
 * starts with a fresh random chaining value followed by padded CBC data, while RC4 output keeps
 * the length of its input.
 */
#include "writer/security/XPDEncrypt.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/security/DecryptStream.h"
#include "writer/encoders/CBlockCacheWriter.h"
#include "writer/security/CAESEncrypter.h"

namespace {
const int blockSize = 40960;
}

XPDEncrypt::XPDEncrypt() = default;
XPDEncrypt::~XPDEncrypt() { memset(fileKey, 0, sizeof fileKey); }

void XPDEncrypt::setup(int bits, int cipherA) {
  keyLength = bits / 8;
  if (keyLength > 32) keyLength = 32;
  if (keyLength < 0) keyLength = 0;
  cipher = cipherA;
}

// Replaces the key length chosen by setup with the number of decoded bytes, so 32 hexadecimal
// digits give 16. Text that yields no bytes leaves a key length of 0.
void XPDEncrypt::setFileKey(const char* hex) {
  int n = 0;
  uint8_t* bytes = hex ? QzEncHexDecode(hex, &n) : nullptr;
  if (!bytes || n <= 0) n = 0;
  if (n > 32) n = 32;
  // Clearing first keeps the tail of an earlier, longer key from remaining behind a shorter one.
  memset(fileKey, 0, sizeof fileKey);
  if (n > 0) memcpy(fileKey, bytes, (size_t)n);
  keyLength = n;
  free(bytes);
}

int XPDEncrypt::makeObjectKey(int num, int gen, unsigned char* key) const {
  DecryptKey k(fileKey, keyLength, (CryptAlgorithm)cipher);
  int n = DecryptStream::makeObjectKey(k, num, gen, key);
  return cipher == cryptAES128 ? 16 : n;
}

bool XPDEncrypt::sameObjectKey(const DecryptKey& key, int sourceNum, int sourceGen, int num, int gen) const {
  if ((int)key.algorithm != cipher || key.length != keyLength || keyLength <= 0) return false;
  unsigned char mine[32], theirs[32];
  int n = makeObjectKey(num, gen, mine);
  int m = DecryptStream::makeObjectKey(key, sourceNum, sourceGen, theirs);
  // makeObjectKey answers 16 for AES-128 whatever the derivation returns, so the other side needs
  // the same adjustment before the lengths are compared.
  if (key.algorithm == cryptAES128) m = 16;
  bool same = n > 0 && n == m && memcmp(mine, theirs, (size_t)n) == 0;
  memset(mine, 0, sizeof mine);
  memset(theirs, 0, sizeof theirs);
  return same;
}

int XPDEncrypt::encryptString(XBuffer* bytes, int num, int gen) {
  int length = bytes->length;
  if (cipher == cryptAES128 || cipher == cryptAES256) {
    unsigned char key[32];
    int n = makeObjectKey(num, gen, key);
    uint8_t iv[16];
    QzEncRandomBytes(iv);
    AesContext aes;
    QzEncAesInit(&aes, QZENC_AES_CBC, QZENC_AES_ENCRYPT, key, n > 16 ? QZENC_AES_KEY256 : QZENC_AES_KEY128,
                 iv);
    // Padding adds 1 to 16 bytes: a string of 20 bytes becomes 32, and 48 with the chaining value
    // in front; an empty one becomes 32 in all.
    long long outSize = (long long)length / 16 * 16 + 16;
    unsigned char* out = new unsigned char[outSize];
    int got = QzEncAesEncryptBuffer(&aes, bytes->data, length, out);
    // The buffer may be emptied only now, since the encryption above reads from it.
    bytes->reset();
    bytes->putData(iv, 16);
    if (got > 0) bytes->putData(out, got);
    delete[] out;
    return bytes->length;
  }
  if (cipher == cryptRC4) {
    unsigned char key[32];
    int n = makeObjectKey(num, gen, key);
    Rc4State rc4;
    QzEncRc4Init(&rc4, key, n);
    if (length > 0) QzEncRc4Crypt(&rc4, bytes->data, bytes->data, length);
    return length;
  }
  return length;
}

int XPDEncrypt::encryptStream(Stream* source, int num, int gen, CachedBlockStream* target) {
  if (cipher != cryptRC4 && cipher != cryptAES128 && cipher != cryptAES256) return 0;
  unsigned char key[32];
  int n = makeObjectKey(num, gen, key);
  char* block = new char[blockSize];
  source->reset();
  if (cipher == cryptRC4) {
    // One state serves the whole stream, so the key stream runs on from block to block; starting
    // it again for each block would make the data unreadable.
    Rc4State rc4;
    QzEncRc4Init(&rc4, key, n);
    int got;
    while ((got = source->readBlock(block, blockSize)) > 0) {
      QzEncRc4Crypt(&rc4, (uint8_t*)block, (uint8_t*)block, got);
      if (target->write(block, got) != got) break;
    }
  } else {
    uint8_t iv[16];
    QzEncRandomBytes(iv);
    // The chaining value must come first, ahead of the chain's output. A source of 100 bytes adds
    // 16 + 112 = 128 bytes to target.
    target->write((const char*)iv, 16);
    CAESEncrypter chain(new CBlockCacheWriter(target), 1, key, n, iv);
    chain.open();
    int got;
    while ((got = source->readBlock(block, blockSize)) > 0) {
      if (chain.write(block, got) != got) break;
    }
    // Closing writes the padded last piece, so it must happen before the length of target is
    // taken.
    chain.close();
  }
  source->close();
  delete[] block;
  return target->getLength();
}
