/*
 * Checks the AES block cipher and the CBC block functions built on it against published vectors.
 * The low-level tests expand a key into an array of round keys and pass that array and the round
 * count to the block calls. The CBC tests instead expand the key into a state, set its chaining
 * block, and then feed one 16-byte block per call, reading each result from the state's output.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/AesBlock.h"
#include "engine/core/crypto/tests/AesVectors.h"
#include "tests/support/CipherTestBytes.h"

namespace {

TEST(AesTest, BlockCipherMatchesFips197) {
  for (const AesBlockVector& v : fips197Vectors()) {
    const std::vector<uint8_t> key = hexBytes(v.key);
    // The largest schedule is that of a 32-byte key: 14 rounds need 15 round keys of 4 words,
    // which is 60.
    uint32_t roundKeys[60];
    const int rounds = aesExpandKey(key.data(), int(key.size() / 4), roundKeys);
    // Key lengths of 4, 6 and 8 words must give 10, 12 and 14 rounds.
    ASSERT_EQ(rounds, int(key.size() / 4) + 6);

    uint8_t block[16];
    std::memcpy(block, hexBytes(v.plain).data(), 16);
    aesEncryptBlock(roundKeys, rounds, block, block);
    EXPECT_EQ(hexText(block, 16), v.cipher) << v.key;

    // Decryption uses the same array after this call has changed it in place, so encryption with
    // it has to be finished first.
    aesInvertKey(roundKeys, rounds);
    aesDecryptBlock(roundKeys, rounds, block, block);
    EXPECT_EQ(hexText(block, 16), v.plain) << v.key;
  }
}

// The key length is counted in 32-bit words, and a refusal shows as a round count of 0.
TEST(AesTest, UnsupportedKeySizeExpandsNothing) {
  uint8_t key[32] = {};
  uint32_t roundKeys[60];
  EXPECT_EQ(aesExpandKey(key, 5, roundKeys), 0);
  EXPECT_EQ(aesExpandKey(key, 0, roundKeys), 0);
}

TEST(AesTest, Aes128CbcEncryptBlocksMatchSp80038a) {
  const AesModeVector& v = sp80038aVectors()[0];
  ASSERT_TRUE(v.cbc && v.keySizeCode == 0);
  AesEncryptState128 state{};
  aes128ExpandKey(&state, hexBytes(v.key).data());
  std::memcpy(state.chain, hexBytes(sp80038aIv()).data(), 16);

  const std::vector<uint8_t> plain = hexBytes(sp80038aPlain());
  std::vector<uint8_t> cipher;
  for (size_t i = 0; i < plain.size(); i += 16) {
    // A nonzero index is planted before each call so that the check below proves the call resets
    // it.
    state.outputIndex = 7;
    aes128CbcEncryptBlock(&state, plain.data() + i);
    EXPECT_EQ(state.outputIndex, 0);
    EXPECT_EQ(std::memcmp(state.chain, state.output, 16), 0);
    cipher.insert(cipher.end(), state.output, state.output + 16);
  }
  EXPECT_EQ(hexText(cipher), hexText(hexBytes(v.cipher)));
}

TEST(AesTest, Aes256CbcDecryptBlocksMatchSp80038a) {
  const AesModeVector& v = sp80038aVectors()[2];
  ASSERT_TRUE(v.cbc && v.keySizeCode == 2);
  AesDecryptState256 state{};
  aes256ExpandDecryptKey(&state, hexBytes(v.key).data());
  std::memcpy(state.chain, hexBytes(sp80038aIv()).data(), 16);

  const std::vector<uint8_t> cipher = hexBytes(v.cipher);
  std::vector<uint8_t> plain;
  for (size_t i = 0; i < cipher.size(); i += 16) {
    aes256CbcDecryptBlock(&state, cipher.data() + i);
    EXPECT_EQ(state.outputIndex, 0);
    // When decrypting, the next chaining block is the cipher block just read, not the output.
    EXPECT_EQ(std::memcmp(state.chain, cipher.data() + i, 16), 0);
    plain.insert(plain.end(), state.output, state.output + 16);
  }
  EXPECT_EQ(hexText(plain), hexText(hexBytes(sp80038aPlain())));
}

// The encrypted file keys are two blocks under a zero chaining block; nothing is removed
// from the second block even when it happens to look like padding.
TEST(AesTest, Aes256TwoBlockKeyWithZeroChainKeepsEveryByte) {
  const std::vector<uint8_t> key =
      hexBytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  uint8_t fileKey[32];
  // Sixteen bytes of 0x10 are exactly what a full block of PKCS#7 padding looks like, so code that
  // strips padding would lose the second half of this key.
  for (int i = 0; i < 32; ++i) fileKey[i] = uint8_t(i < 16 ? 0xa0 + i : 0x10);  // second block all 0x10

  // Encrypt with the block cipher in CBC under a zero IV.
  uint32_t encKeys[60];
  aesExpandKey(key.data(), 8, encKeys);
  uint8_t encrypted[32];
  aesEncryptBlock(encKeys, 14, fileKey, encrypted);
  uint8_t second[16];
  for (int i = 0; i < 16; ++i) second[i] = uint8_t(fileKey[16 + i] ^ encrypted[i]);
  aesEncryptBlock(encKeys, 14, second, encrypted + 16);

  AesDecryptState256 state{};
  aes256ExpandDecryptKey(&state, key.data());
  std::memset(state.chain, 0, 16);
  uint8_t decrypted[32];
  aes256CbcDecryptBlock(&state, encrypted);
  // The output must be copied out before the next call, which puts its own block there.
  std::memcpy(decrypted, state.output, 16);
  aes256CbcDecryptBlock(&state, encrypted + 16);
  std::memcpy(decrypted + 16, state.output, 16);
  EXPECT_EQ(hexText(decrypted, 32), hexText(fileKey, 32));
}

}  // namespace
