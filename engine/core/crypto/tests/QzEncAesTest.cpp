/*
 * Pins down the behaviour of the QzEncAes functions: results, return codes and what happens to the
 * chaining block. A context is initialised with mode, direction, key and IV, and then serves
 * either the block calls, which handle whole blocks and carry the chain from call to call, or the
 * buffer calls, which add or remove padding and leave the context's IV as it was. Results of zero
 * or more are byte counts and negative ones are error codes. Many tests encrypt with one context
 * and decrypt with a second, since a context works in one direction.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/crypto/tests/AesVectors.h"
#include "tests/support/CipherTestBytes.h"

namespace {

// The same key as k128 in AesVectors.h, given as bytes.
const uint8_t kKey16[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                            0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// Defaults to the 16-byte key and no IV. It uses EXPECT because an ASSERT macro returns without a
// value and does not compile in a function that returns one.
AesContext makeContext(int mode, int direction, const uint8_t* key = kKey16, int keySizeCode = 0,
                       const uint8_t* iv = nullptr) {
  AesContext c;
  EXPECT_EQ(QzEncAesInit(&c, mode, direction, key, keySizeCode, iv), 0);
  return c;
}

TEST(QzEncAesTest, BlockOperationsMatchSp80038a) {
  const std::vector<uint8_t> iv = hexBytes(sp80038aIv());
  const std::vector<uint8_t> plain = hexBytes(sp80038aPlain());
  for (const AesModeVector& v : sp80038aVectors()) {
    const std::vector<uint8_t> key = hexBytes(v.key);
    const std::vector<uint8_t> cipher = hexBytes(v.cipher);
    // The calls named Cbc serve both modes; the mode stored in the context decides whether blocks
    // are chained.
    const int mode = v.cbc ? QZENC_AES_CBC : QZENC_AES_ECB;

    AesContext enc = makeContext(mode, QZENC_AES_ENCRYPT, key.data(), v.keySizeCode, iv.data());
    std::vector<uint8_t> out(plain.size());
    EXPECT_EQ(QzEncAesCbcEncrypt(&enc, plain.data(), int(plain.size()), out.data()), 64);
    EXPECT_EQ(hexText(out), hexText(cipher)) << v.key << " cbc " << v.cbc;
    if (v.cbc) {
      // After encryption the context's IV holds the last of the four cipher blocks, bytes 48 to
      // 63, ready for a following call.
      EXPECT_EQ(hexText(enc.iv, 16), hexText(cipher.data() + 48, 16)) << "last cipher block chains on";
    }

    AesContext dec = makeContext(mode, QZENC_AES_DECRYPT, key.data(), v.keySizeCode, iv.data());
    std::vector<uint8_t> back = cipher;
    EXPECT_EQ(QzEncAesCbcDecrypt(&dec, back.data(), int(back.size()), back.data()), 64);  // in place
    EXPECT_EQ(hexText(back), hexText(plain)) << v.key << " cbc " << v.cbc;
  }
}

// Streams decrypt in refills of whole blocks; the context carries the chain between them.
TEST(QzEncAesTest, CbcCallsOnPartsEqualOneCall) {
  const std::vector<uint8_t> plain = patternBytes(160);
  AesContext enc = makeContext(QZENC_AES_CBC, QZENC_AES_ENCRYPT);
  std::vector<uint8_t> whole(160), parts(160);
  QzEncAesCbcEncrypt(&enc, plain.data(), 160, whole.data());
  // A fresh context puts the chain back to its start; reusing the old one would continue from the
  // last block of the first run.
  enc = makeContext(QZENC_AES_CBC, QZENC_AES_ENCRYPT);
  QzEncAesCbcEncrypt(&enc, plain.data(), 48, parts.data());
  QzEncAesCbcEncrypt(&enc, plain.data() + 48, 112, parts.data() + 48);
  EXPECT_EQ(parts, whole);

  AesContext dec = makeContext(QZENC_AES_CBC, QZENC_AES_DECRYPT);
  std::vector<uint8_t> back(160);
  EXPECT_EQ(QzEncAesCbcDecrypt(&dec, whole.data(), 80, back.data()), 80);
  // The same context must be used for the second half, as it holds cipher block 5, which the first
  // block of this half needs.
  EXPECT_EQ(QzEncAesCbcDecrypt(&dec, whole.data() + 80, 80, back.data() + 80), 80);
  EXPECT_EQ(back, plain);
}

TEST(QzEncAesTest, TrailingPartialBlockIsIgnored) {
  const std::vector<uint8_t> plain = patternBytes(40);
  AesContext enc = makeContext(QZENC_AES_ECB, QZENC_AES_ENCRYPT);
  std::vector<uint8_t> out(40, 0xee);
  EXPECT_EQ(QzEncAesCbcEncrypt(&enc, plain.data(), 40, out.data()), 32);
  // Of 40 bytes, two blocks are processed; the filler at index 32 shows that nothing is written
  // for the 8 bytes left over.
  EXPECT_EQ(out[32], 0xee);
  EXPECT_EQ(QzEncAesCbcEncrypt(&enc, plain.data(), 15, out.data()), 0);
}

TEST(QzEncAesTest, InitFailuresLeaveTheContextUnusable) {
  // Each row has one bad argument and its code: mode -1, direction -2, key size -3, null key -4.
  // No row combines two, so the order of the checks is not fixed here.
  const struct {
    int mode, direction, keySizeCode;
    bool nullKey;
    int expected;
  } cases[] = {
      {2, 0, 0, false, -1}, {-1, 0, 0, false, -1}, {0, 2, 0, false, -2},
      {0, 0, 3, false, -3}, {1, 1, -1, false, -3}, {1, 0, 2, true, -4},
  };
  uint8_t data[32] = {};
  uint8_t out[48];
  for (const auto& c : cases) {
    AesContext ctx;
    // Clearing the context gives the calls after the failed init defined memory to read, even
    // where init writes nothing.
    std::memset(&ctx, 0, sizeof ctx);
    EXPECT_EQ(QzEncAesInit(&ctx, c.mode, c.direction, c.nullKey ? nullptr : kKey16, c.keySizeCode, nullptr),
              c.expected);
    EXPECT_EQ(QzEncAesCbcEncrypt(&ctx, data, 32, out), -5);
    EXPECT_EQ(QzEncAesCbcDecrypt(&ctx, data, 32, out), -5);
    EXPECT_EQ(QzEncAesEncryptBuffer(&ctx, data, 32, out), -5);
    EXPECT_EQ(QzEncAesDecryptBuffer(&ctx, data, 32, out), -5);
  }
  EXPECT_EQ(QzEncAesInit(nullptr, 0, 0, kKey16, 0, nullptr), -5);
}

TEST(QzEncAesTest, DirectionAndArgumentCodes) {
  AesContext enc = makeContext(QZENC_AES_CBC, QZENC_AES_ENCRYPT);
  AesContext dec = makeContext(QZENC_AES_CBC, QZENC_AES_DECRYPT);
  uint8_t data[32] = {};
  uint8_t out[48];
  EXPECT_EQ(QzEncAesCbcEncrypt(&dec, data, 32, out), -6);
  EXPECT_EQ(QzEncAesCbcDecrypt(&enc, data, 32, out), -6);
  EXPECT_EQ(QzEncAesDecryptBuffer(&enc, data, 32, out), -6);
  // The wrong direction gives -6 from the other three calls, so a caller cannot rely on one code
  // for it.
  EXPECT_EQ(QzEncAesEncryptBuffer(&dec, data, 32, out), -5);  // this one answers -5

  // Null input and lengths of zero or less give 0 here, not an error, as long as the context
  // itself fits the call.
  EXPECT_EQ(QzEncAesCbcEncrypt(&enc, nullptr, 32, out), 0);
  EXPECT_EQ(QzEncAesCbcEncrypt(&enc, data, 0, out), 0);
  EXPECT_EQ(QzEncAesCbcDecrypt(&dec, data, -16, out), 0);
  EXPECT_EQ(QzEncAesDecryptBuffer(&dec, nullptr, 32, out), 0);
  EXPECT_EQ(QzEncAesEncryptBuffer(&enc, data, -1, out), 0);
  // Null with a positive length gives 0, while null with length 0 is an empty message and yields
  // one block of padding, as the next test shows.
  EXPECT_EQ(QzEncAesEncryptBuffer(&enc, nullptr, 5, out), 0);
}

TEST(QzEncAesTest, EncryptBufferPadsAndLeavesTheChainAlone) {
  const uint8_t iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The result is the next multiple of 16 above the length, so 16 bytes become 32 and 100 become
  // 112.
  const struct {
    int length;
    int expected;
  } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {100, 112}};
  for (int mode : {QZENC_AES_ECB, QZENC_AES_CBC}) {
    for (const auto& c : cases) {
      AesContext enc = makeContext(mode, QZENC_AES_ENCRYPT, kKey16, 0, iv);
      const std::vector<uint8_t> plain = patternBytes(size_t(c.length));
      std::vector<uint8_t> cipher(size_t(c.length) / 16 * 16 + 16);
      EXPECT_EQ(QzEncAesEncryptBuffer(&enc, c.length ? plain.data() : nullptr, c.length, cipher.data()),
                c.expected);
      // Unlike the block calls, the buffer calls leave the IV unchanged, so a context can take
      // another buffer that starts from the same IV.
      EXPECT_EQ(std::memcmp(enc.iv, iv, 16), 0);

      AesContext dec = makeContext(mode, QZENC_AES_DECRYPT, kKey16, 0, iv);
      std::vector<uint8_t> back = cipher;
      EXPECT_EQ(QzEncAesDecryptBuffer(&dec, back.data(), int(back.size()), back.data()), c.length);
      EXPECT_EQ(std::memcmp(dec.iv, iv, 16), 0);
      back.resize(size_t(c.length));
      EXPECT_EQ(back, plain) << "mode " << mode << " length " << c.length;
    }
  }
}

// Encrypts a last block whose plaintext is given, after one good block, without padding.
std::vector<uint8_t> cipherWithLastBlock(int mode, const uint8_t* iv, const std::vector<uint8_t>& last) {
  std::vector<uint8_t> plain = patternBytes(16);
  plain.insert(plain.end(), last.begin(), last.end());
  AesContext enc = makeContext(mode, QZENC_AES_ENCRYPT, kKey16, 0, iv);
  std::vector<uint8_t> cipher(32);
  QzEncAesCbcEncrypt(&enc, plain.data(), 32, cipher.data());
  return cipher;
}

TEST(QzEncAesTest, DecryptBufferPaddingRules) {
  const uint8_t iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  // The filler 0x41 differs from each pad byte in the table, so the run of pad bytes ends exactly
  // where padCount says.
  std::vector<uint8_t> lastBlock(16, 0x41);
  const struct {
    int mode;
    int padByte;
    int padCount;  // how many trailing bytes hold padByte
    int expected;
  } cases[] = {
      {QZENC_AES_CBC, 0x11, 16, -7},                                 // above 16
      {QZENC_AES_ECB, 0x11, 16, -7}, {QZENC_AES_CBC, 0x00, 1, -7},   // 0 is no padding in CBC
      {QZENC_AES_ECB, 0x00, 1, 32},                                  // and keeps the whole last block in ECB
      {QZENC_AES_CBC, 0x03, 2, -7},                                  // fewer bytes than the count says
      {QZENC_AES_CBC, 0x03, 3, 29},  {QZENC_AES_ECB, 0x10, 16, 16},  // a whole block of padding
      {QZENC_AES_CBC, 0x01, 1, 31},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> last = lastBlock;
    // Fills backwards from the end of the block: a count of 3 sets bytes 15, 14 and 13.
    for (int k = 0; k < c.padCount; ++k) last[size_t(15 - k)] = uint8_t(c.padByte);
    std::vector<uint8_t> cipher = cipherWithLastBlock(c.mode, iv, last);
    AesContext dec = makeContext(c.mode, QZENC_AES_DECRYPT, kKey16, 0, iv);
    std::vector<uint8_t> out(32, 0xee);
    EXPECT_EQ(QzEncAesDecryptBuffer(&dec, cipher.data(), 32, out.data()), c.expected)
        << "mode " << c.mode << " pad " << c.padByte << " x" << c.padCount;
  }

  AesContext dec = makeContext(QZENC_AES_CBC, QZENC_AES_DECRYPT);
  uint8_t data[32] = {};
  // A length that is no multiple of 16 gives the same code as wrong padding, even when it includes
  // a whole block.
  EXPECT_EQ(QzEncAesDecryptBuffer(&dec, data, 15, data), -7);
  EXPECT_EQ(QzEncAesDecryptBuffer(&dec, data, 31, data), -7);
}

// A damaged final block must not cost the good plaintext before it: the caller gets
// -7, and every block before the last is already in the output.
TEST(QzEncAesTest, WrongPaddingStillDeliversTheBlocksBeforeTheLast) {
  const std::vector<uint8_t> plain = patternBytes(100);
  AesContext enc = makeContext(QZENC_AES_CBC, QZENC_AES_ENCRYPT);
  std::vector<uint8_t> cipher(112);
  ASSERT_EQ(QzEncAesEncryptBuffer(&enc, plain.data(), 100, cipher.data()), 112);
  // Plaintext of 100 bytes pads to seven blocks. In CBC a changed cipher block affects its own
  // plaintext and the block after it, so damage in the seventh leaves the first six, 96 bytes,
  // intact.
  cipher[111] ^= 0x5a;  // damage the last cipher block

  for (bool inPlace : {false, true}) {
    AesContext dec = makeContext(QZENC_AES_CBC, QZENC_AES_DECRYPT);
    std::vector<uint8_t> out = inPlace ? cipher : std::vector<uint8_t>(112);
    EXPECT_EQ(QzEncAesDecryptBuffer(&dec, cipher.data(), 112, out.data()), -7);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 96),
              std::vector<uint8_t>(plain.begin(), plain.begin() + 96));
  }
}

// The wrapper takes a bare 16-byte key and undoes ECB with padding. It returns a buffer that the
// caller releases with free, and reports the plaintext length or an error code through the last
// argument.
TEST(QzEncAesTest, Aes128DecryptBufferWrapper) {
  const std::vector<uint8_t> plain = textBytes("the quick brown fox");
  AesContext enc = makeContext(QZENC_AES_ECB, QZENC_AES_ENCRYPT);
  std::vector<uint8_t> cipher(32);
  ASSERT_EQ(QzEncAesEncryptBuffer(&enc, plain.data(), int(plain.size()), cipher.data()), 32);

  int length = 0;
  uint8_t* out = QzEncAes128DecryptBuffer(kKey16, cipher.data(), 32, &length);
  // Checked with ASSERT because the length is used as the end of a range on the next line. The
  // text has 19 bytes, so 13 bytes of padding were removed.
  ASSERT_EQ(length, int(plain.size()));
  EXPECT_EQ(std::vector<uint8_t>(out, out + length), plain);
  std::free(out);

  // Empty input gives a null result and length 0, so there is nothing to free.
  out = QzEncAes128DecryptBuffer(kKey16, cipher.data(), 0, &length);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
  out = QzEncAes128DecryptBuffer(kKey16, cipher.data(), 20, &length);
  EXPECT_EQ(length, -7);
  // The error is read from the length, not the pointer; free accepts null, so this call is right
  // whichever pointer came back.
  std::free(out);
}

}  // namespace
