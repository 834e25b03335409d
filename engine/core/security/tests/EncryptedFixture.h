#pragma once
// Test-side encryption of object data, for fixtures of encrypted documents. It uses the
// encoding library's streaming MD5, RC4 and padded AES encryption, not the decryption code
// under test, and follows the object-key rule of the PDF standard: MD5 of the file key, three
// bytes of the object number and two of the generation (low bytes first), "sAlT" for AES-128,
// at most 16 bytes kept; AES-256 uses the file key itself.
#include <cstdlib>
#include <string>

#include "engine/core/stream/MemStream.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/security/tests/SecurityTestVectors.h"

enum FixtureCipher { fixtureRc4 = 0, fixtureAes128 = 1, fixtureAes256 = 2 };

inline std::string fixtureObjectKey(const std::string& fileKey, int cipher, int num, int gen) {
  if (cipher == fixtureAes256) return fileKey;
  Md5Context md5;
  QzEncMd5Init(&md5);
  QzEncMd5Update(&md5, (const uint8_t*)fileKey.data(), (unsigned)fileKey.size());
  uint8_t tail[9] = {(uint8_t)num,
                     (uint8_t)(num >> 8),
                     (uint8_t)(num >> 16),
                     (uint8_t)gen,
                     (uint8_t)(gen >> 8),
                     's',
                     'A',
                     'l',
                     'T'};
  QzEncMd5Update(&md5, tail, cipher == fixtureAes128 ? 9 : 5);
  uint8_t digest[16];
  QzEncMd5Final(digest, &md5);
  size_t n = fileKey.size() + 5 < 16 ? fileKey.size() + 5 : 16;
  if (cipher == fixtureAes128) n = 16;
  return std::string((const char*)digest, n);
}

// AES data: the IV, then the PKCS#7-padded plain text encrypted in CBC mode.
inline std::string fixtureAesEncrypt(const std::string& key, const std::string& plain,
                                     const std::string& iv) {
  AesContext aes;
  QzEncAesInit(&aes, QZENC_AES_CBC, QZENC_AES_ENCRYPT, (const uint8_t*)key.data(),
               key.size() == 32 ? QZENC_AES_KEY256 : QZENC_AES_KEY128, (const uint8_t*)iv.data());
  std::string out((plain.size() / 16) * 16 + 16, '\0');
  int n = QzEncAesEncryptBuffer(&aes, (const uint8_t*)plain.data(), (int)plain.size(), (uint8_t*)&out[0]);
  out.resize(n > 0 ? (size_t)n : 0);
  return iv + out;
}

inline std::string fixtureEncrypt(const std::string& fileKey, int cipher, int num, int gen,
                                  const std::string& plain,
                                  const std::string& iv = std::string("0123456789abcdef")) {
  std::string key = fixtureObjectKey(fileKey, cipher, num, gen);
  if (cipher != fixtureRc4) return fixtureAesEncrypt(key, plain, iv);
  Rc4State rc4;
  QzEncRc4Init(&rc4, (const uint8_t*)key.data(), (int)key.size());
  std::string out = plain;
  QzEncRc4Crypt(&rc4, (uint8_t*)&out[0], (const uint8_t*)plain.data(), (int)plain.size());
  return out;
}

// A PDF hexadecimal string of the bytes.
inline std::string fixtureHex(const std::string& bytes) {
  return "<" + securityHex((const unsigned char*)bytes.data(), (int)bytes.size()) + ">";
}

// One object parsed from PDF text, without a table.
inline PdfObject parseFixtureObject(const std::string& text) {
  MemStream* mem = new MemStream((char*)text.data(), 0, (int)text.size(), nullptr);
  PdfParser parser(nullptr, new PdfLexer(nullptr, mem), false);
  PdfObject out;
  parser.getObject(&out, false);
  return out;
}
