#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/CipherTestBytes.h"

namespace {

std::string derivedKey(const std::string& text) {
  uint8_t key[16];
  QzEncDeriveKey(text.data(), int(text.size()), key);
  return hexText(key, 16);
}

TEST(QzEncKeysTest, DeriveKeyUsesTheFirst32BytesOnly) {
  const std::string did = "0123456789ABCDEF0123456789ABCDEF";
  // MD5 of the 32 bytes, then 50 MD5 passes over the key: no pad constant involved.
  EXPECT_EQ(derivedKey(did), "7c3b3fa8b1da7bd2e54cf083e4bafee2");
  EXPECT_EQ(derivedKey(did + "trailing"), derivedKey(did));
}

// Keys of short texts depend on the library's pad constant; these values pin it, because
// data already enciphered under such keys opens only with the same constant.
TEST(QzEncKeysTest, ShortTextKeysArePinned) {
  EXPECT_EQ(derivedKey(""), "226a202372ac3de30450573ba808565a");
  EXPECT_EQ(derivedKey("DID"), "1ec546ef028f28af30e060280ecb054c");
  EXPECT_NE(derivedKey("DI"), derivedKey("DID"));

  uint8_t key[16];
  QzEncDeriveKey(nullptr, 5, key);
  EXPECT_EQ(hexText(key, 16), derivedKey(""));
  QzEncDeriveKey("abc", -1, key);
  EXPECT_EQ(hexText(key, 16), derivedKey(""));
}

std::string encipherForBook(const uint8_t key[16], const std::string& text) {
  AesContext context;
  EXPECT_EQ(QzEncAesInit(&context, QZENC_AES_ECB, QZENC_AES_ENCRYPT, key, QZENC_AES_KEY128, nullptr), 0);
  std::vector<uint8_t> cipher(text.size() / 16 * 16 + 16);
  const int n = QzEncAesEncryptBuffer(&context, reinterpret_cast<const uint8_t*>(text.data()),
                                      int(text.size()), cipher.data());
  char* b64 = QzEncBase64Encode(cipher.data(), n);
  std::string out = b64;
  std::free(b64);
  return out;
}

std::string decipher(const uint8_t key[16], const std::string& base64) {
  char* text = QzEncBase64AesDecrypt(key, base64.c_str());
  EXPECT_NE(text, nullptr);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// What is enciphered under a derived key opens again with the key derived from the same
// text: from a full 32-digit identifier and from short texts that take the pad.
TEST(QzEncKeysTest, WhatWeEncipherWeDecipher) {
  char did[33];
  QzEncRandomHex32(did);
  const std::string texts[] = {did, "short", ""};
  const std::string messages[] = {"<talk><item id=\"1\">hello</item></talk>", "exactly sixteen!", "x"};
  for (const std::string& t : texts) {
    uint8_t key[16];
    QzEncDeriveKey(t.data(), int(t.size()), key);
    for (const std::string& m : messages) {
      uint8_t again[16];
      QzEncDeriveKey(t.data(), int(t.size()), again);
      EXPECT_EQ(decipher(again, encipherForBook(key, m)), m) << "text '" << t << "'";
    }
  }
}

TEST(QzEncKeysTest, FailedDecipheringGivesAnEmptyText) {
  uint8_t key[16];
  QzEncDeriveKey("DID", 3, key);
  const std::string good = encipherForBook(key, "secret declaration");
  EXPECT_EQ(decipher(key, ""), "");
  EXPECT_EQ(decipher(key, "!!!"), "");
  EXPECT_EQ(decipher(key, good.substr(0, 20)), "");  // not a whole number of blocks

  uint8_t wrong[16];
  QzEncDeriveKey("DIX", 3, wrong);
  EXPECT_EQ(decipher(wrong, good), "");
}

// An ECB last block ending in 0 keeps all its 16 bytes; the text still gets its NUL
// (within the buffer: the address sanitizer build checks this).
TEST(QzEncKeysTest, UnpaddedFullBlockBecomesAWholeText) {
  uint8_t key[16];
  QzEncDeriveKey("DID", 3, key);
  uint8_t block[16];
  std::memcpy(block, "fifteen letters", 15);
  block[15] = 0;
  AesContext context;
  QzEncAesInit(&context, QZENC_AES_ECB, QZENC_AES_ENCRYPT, key, QZENC_AES_KEY128, nullptr);
  uint8_t cipher[16];
  ASSERT_EQ(QzEncAesCbcEncrypt(&context, block, 16, cipher), 16);
  char* b64 = QzEncBase64Encode(cipher, 16);
  EXPECT_EQ(decipher(key, b64), "fifteen letters");
  std::free(b64);
}

TEST(QzEncKeysTest, RandomBytesAndHexIdentifiers) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    uint8_t bytes[16];
    EXPECT_EQ(QzEncRandomBytes(bytes), 0);
    seen.insert(hexText(bytes, 16));

    char hex[34];
    hex[33] = 'z';
    EXPECT_EQ(QzEncRandomHex32(hex), 0);
    EXPECT_EQ(std::strlen(hex), 32u);
    EXPECT_EQ(hex[33], 'z');
    for (int k = 0; k < 32; ++k)
      EXPECT_TRUE(std::isdigit(uint8_t(hex[k])) || (hex[k] >= 'A' && hex[k] <= 'F')) << hex;
    seen.insert(hex);
  }
  EXPECT_EQ(seen.size(), 32u);
}

TEST(QzEncKeysTest, AllocSizes) {
  EXPECT_EQ(QzEncAlloc(0), nullptr);
  void* block = QzEncAlloc(64);
  EXPECT_NE(block, nullptr);
  std::free(block);
  EXPECT_EXIT(QzEncAlloc(-1), ::testing::ExitedWithCode(1), "Invalid memory allocation size");
}

}  // namespace
