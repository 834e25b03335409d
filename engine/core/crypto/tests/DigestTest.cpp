/*
 * Checks MD5 and the three SHA-2 digests through one shared function signature, so that the same
 * loops serve all four. Tables pair a message with its expected hex digest, and digestOf runs the
 * function and turns the result into text for the comparison. Further tests cover a result written
 * over its own message and negative lengths, calling the digest functions directly because they
 * need control over the buffers and the raw length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/crypto/Md5.h"
#include "engine/core/crypto/Sha2.h"
#include "tests/support/CipherTestBytes.h"

namespace {

using DigestFn = void (*)(const uint8_t*, int, uint8_t*);

// The name only labels a failure message. The size is the digest length in bytes and must match
// the function, because it decides how much of the output is compared.
struct DigestCase {
  const char* name;
  DigestFn fn;
  int size;
  std::vector<uint8_t> message;
  const char* expected;
};

// The local buffer holds 64 bytes, the longest digest here; shorter digests leave its end unset,
// so only the first size bytes may be turned into text.
std::string digestOf(DigestFn fn, int size, const std::vector<uint8_t>& message) {
  uint8_t out[64];
  fn(message.data(), int(message.size()), out);
  return hexText(out, size_t(size));
}

// This message is 56 bytes long, the shortest that pushes SHA-256's padding into a second block:
// 56 + 1 marker byte + 8 length bytes = 65.
const std::string kAbc448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// This message is 112 bytes long and does the same for the 128-byte blocks of SHA-384 and SHA-512:
// 112 + 1 + 16 = 129.
const std::string kAbc896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
    "nopqrstu";

// The last group has messages of 1000000 bytes. That is exactly 15625 blocks of 64, so for MD5 and
// SHA-256 the final block holds padding alone; with 128-byte blocks it is 7812 blocks and 64 bytes
// left over.
std::vector<DigestCase> publishedVectors() {
  return {
      // The test suite of RFC 1321.
      {"md5", md5Digest, 16, textBytes(""), "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5", md5Digest, 16, textBytes("a"), "0cc175b9c0f1b6a831c399e269772661"},
      {"md5", md5Digest, 16, textBytes("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {"md5", md5Digest, 16, textBytes("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
      {"md5", md5Digest, 16, textBytes("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
      {"md5", md5Digest, 16, textBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"md5", md5Digest, 16,
       textBytes("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
       "57edf4a22be3c955ac49da2e2107b67a"},
      // The examples of FIPS 180-4.
      {"sha256", sha256Digest, 32, textBytes(""),
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"sha256", sha256Digest, 32, textBytes("abc"),
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha256", sha256Digest, 32, textBytes(kAbc448),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"sha384", sha384Digest, 48, textBytes(""),
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"sha384", sha384Digest, 48, textBytes("abc"),
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"sha384", sha384Digest, 48, textBytes(kAbc896),
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {"sha512", sha512Digest, 64, textBytes(""),
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
       "63b931bd47417a81a538327af927da3e"},
      {"sha512", sha512Digest, 64, textBytes("abc"),
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
       "454d4423643ce80e2a9ac94fa54ca49f"},
      {"sha512", sha512Digest, 64, textBytes(kAbc896),
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
       "c7d329eeb6dd26545e96e55b874be909"},
      // A million 'a': many whole blocks before the final one.
      {"md5", md5Digest, 16, std::vector<uint8_t>(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {"sha256", sha256Digest, 32, std::vector<uint8_t>(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"sha384", sha384Digest, 48, std::vector<uint8_t>(1000000, 'a'),
       "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
      {"sha512", sha512Digest, 64, std::vector<uint8_t>(1000000, 'a'),
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
       "eb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
}

// Lengths where the padding and length field just fit the last block, just don't, and
// where the message fills whole blocks.
std::vector<DigestCase> paddingBoundaries() {
  // For 64-byte blocks, 55 bytes plus 9 of marker and length fill one block, 56 spill into a
  // second, and 64 leave a last block of padding alone. For 128-byte blocks the same three cases
  // are 111, 112 and 128, because the marker and length take 17 bytes. An off-by-one in the tail
  // size test of Sha2.cpp shows up here.
  return {
      {"md5", md5Digest, 16, patternBytes(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
      {"md5", md5Digest, 16, patternBytes(56), "46c9907fc908ee68b1e7b8e71286a518"},
      {"md5", md5Digest, 16, patternBytes(64), "7160b8fb5e9e4023d549c3971fbaeead"},
      {"sha256", sha256Digest, 32, patternBytes(55),
       "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {"sha256", sha256Digest, 32, patternBytes(56),
       "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {"sha256", sha256Digest, 32, patternBytes(64),
       "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {"sha384", sha384Digest, 48, patternBytes(111),
       "341388a9dc2275074e90cf394323761919761c805fd9e370977c9966a0e8c81a52135f02577670b0071638a4a26dbc31"},
      {"sha384", sha384Digest, 48, patternBytes(112),
       "619cc5d06138526d70659eccf602d197e63e1050e22039a7feb40a30a5b2b08fb03729e291df12f8c576e6f1cd8af22a"},
      {"sha384", sha384Digest, 48, patternBytes(128),
       "e8480e9c4dd90f88104a79cbaccec48edbd798a142b4f241d726dc252f1502350e824c7d18dadd59d7d716919fb8f9bf"},
      {"sha512", sha512Digest, 64, patternBytes(111),
       "68cffa6d0d76f309c9ce0d35280939f8e25990c43b7b086ccdf709be35b07d4ddba599541ff2b1c19d34ea49aeafb965"
       "9adb7ac3c0b078bb30a22d57fc6687ef"},
      {"sha512", sha512Digest, 64, patternBytes(112),
       "d0865c524d1dddf7c23b799c413f5adcd7caefd3f66a9b49750ec81066012c25a8bcf94ddea6dc525691673097ca40e0"
       "101e897fc97218cfdb0704084e2bef4b"},
      {"sha512", sha512Digest, 64, patternBytes(128),
       "99b16f17aa0b969a5b8f08f367719d516e330ccd2660b6f0688ec031dbc783de50a1cd185a2568dba75070a2403d17d4"
       "741d163578515dfd2ff756ddfe4d47b1"},
  };
}

// The loop refers to the elements of a temporary vector, which the range-based for keeps alive
// until it ends.
TEST(DigestTest, PublishedVectors) {
  for (const DigestCase& c : publishedVectors())
    EXPECT_EQ(digestOf(c.fn, c.size, c.message), c.expected)
        << c.name << " of " << c.message.size() << " bytes";
}

TEST(DigestTest, PaddingBoundaries) {
  for (const DigestCase& c : paddingBoundaries())
    EXPECT_EQ(digestOf(c.fn, c.size, c.message), c.expected)
        << c.name << " of " << c.message.size() << " bytes";
}

// Key derivation hashes a buffer into its own first bytes, over and over.
TEST(DigestTest, OutputMayOverlapMessage) {
  // Each size must equal the function's digest length, as it sets both the buffer size and the
  // number of bytes compared.
  const struct {
    DigestFn fn;
    int size;
  } fns[] = {{md5Digest, 16}, {sha256Digest, 32}, {sha384Digest, 48}, {sha512Digest, 64}};
  for (const auto& f : fns) {
    // With 16 bytes the message is shorter than the three SHA-2 digests, and 200 bytes span
    // several blocks for each function, so a result written too early would spoil input still to
    // be read.
    for (int length : {16, 64, 200}) {
      // The buffer has to hold the longer of message and digest: a 16-byte message hashed with
      // SHA-512 still receives 64 bytes.
      std::vector<uint8_t> buffer = patternBytes(size_t(std::max(length, f.size)));
      uint8_t separate[64];
      // The separate digest must come first, since the call after it overwrites the start of the
      // message.
      f.fn(buffer.data(), length, separate);
      f.fn(buffer.data(), length, buffer.data());
      EXPECT_EQ(hexText(buffer.data(), size_t(f.size)), hexText(separate, size_t(f.size))) << length;
    }
  }
}

// A null pointer goes with each negative length, so the functions must settle on an empty message
// before they touch the data. The expected texts are the empty-message digests from
// publishedVectors().
TEST(DigestTest, NegativeLengthIsEmptyMessage) {
  uint8_t md5[16];
  uint8_t sha[32];
  md5Digest(nullptr, -5, md5);
  sha256Digest(nullptr, -1, sha);
  EXPECT_EQ(hexText(md5, 16), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hexText(sha, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
