/*
 * Checks streamed MD5, the repeated MD5 and RC4 through the library's own entry points. The MD5
 * tests feed one message in different pieces and expect the digest that a single call gives, so
 * they exercise the buffering between updates. The RC4 test relies on the cipher being its own
 * inverse and on its state running on from call to call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/crypto/Md5.h"
#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/CipherTestBytes.h"

namespace {

// Feeds the given pieces in order, then whatever is left of the message. The pieces must not add
// up to more than the message size, or the unsigned subtraction for the rest wraps around.
std::string streamedMd5(const std::vector<uint8_t>& message, const std::vector<size_t>& pieces) {
  Md5Context context;
  QzEncMd5Init(&context);
  size_t at = 0;
  for (size_t piece : pieces) {
    QzEncMd5Update(&context, message.data() + at, unsigned(piece));
    QzEncMd5Update(&context, nullptr, 0);  // only compresses a full buffer
    at += piece;
  }
  QzEncMd5Update(&context, message.data() + at, unsigned(message.size() - at));
  uint8_t digest[16];
  QzEncMd5Final(digest, &context);
  return hexText(digest, 16);
}

TEST(QzEncDigestTest, StreamingMd5MatchesRfc1321Suite) {
  const struct {
    const char* text;
    const char* md5;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : suite) EXPECT_EQ(streamedMd5(textBytes(c.text), {}), c.md5) << c.text;
}

// Pieces that fill the buffer exactly, leave it full for the next call, straddle it and
// come as many whole blocks at once must all give the one-shot digest.
TEST(QzEncDigestTest, AnySplitOfTheMessageGivesTheSameDigest) {
  const std::vector<uint8_t> message = patternBytes(1000);
  uint8_t whole[16];
  md5Digest(message.data(), int(message.size()), whole);
  // For example 640 is ten whole blocks, 296 is four blocks with 40 bytes left in the buffer, and
  // the remaining 64 bytes straddle a block boundary.
  const std::vector<std::vector<size_t>> splits = {
      {64}, {64, 64}, {1, 63, 64}, {10, 200, 3}, {128, 0, 64}, {63, 1, 1, 63}, {640, 296}, {999},
  };
  for (const auto& split : splits) EXPECT_EQ(streamedMd5(message, split), hexText(whole, 16));

  // MD5 padding takes one marker byte and eight length bytes. 55 + 9 = 64 still fits one block
  // while 56 needs a second, and 119 and 120 repeat this one block later.
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
    const std::vector<uint8_t> m = patternBytes(length);
    md5Digest(m.data(), int(m.size()), whole);
    EXPECT_EQ(streamedMd5(m, {}), hexText(whole, 16)) << length;
    EXPECT_EQ(streamedMd5(m, {length / 2}), hexText(whole, 16)) << length;
  }
}

TEST(QzEncDigestTest, Md5Rounds5HashesTheDigestFiveMoreTimes) {
  // The expected digests are in upper case because QzEncHexEncode writes them so, unlike the lower
  // case of hexText in the tests above.
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "2C8706D5034F1FABA8502D8AACAF0D31"},
      {"abc", "13BC010EB3F85A2A5E250E98AB0C3A38"},
      {"http://www.example.com/home.html", "001F7419BDC46693DF1667C1F9151BF9"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> m = textBytes(c.text);
    uint8_t digest[16];
    QzEncMd5Rounds5(m.data(), int(m.size()), digest);
    char* hex = QzEncHexEncode(digest, 16);
    EXPECT_STREQ(hex, c.digest) << c.text;
    free(hex);
  }
}

TEST(QzEncDigestTest, Rc4MatchesThePublishedKeystreamAndRunsOnAcrossCalls) {
  const std::vector<uint8_t> key = hexBytes("0102030405");
  Rc4State state;
  QzEncRc4Init(&state, key.data(), int(key.size()));
  // RC4 XORs its input with the keystream, so zero bytes come out as the keystream itself. The
  // length is 256 + 16, just enough for the second sample.
  std::vector<uint8_t> stream(272, 0);
  QzEncRc4Crypt(&state, stream.data(), stream.data(), 100);
  // The sample at offset 256 lies wholly in this second call, so it matches only if the state
  // carried on after the first 100 bytes.
  QzEncRc4Crypt(&state, stream.data() + 100, stream.data() + 100, 172);
  EXPECT_EQ(hexText(stream.data(), 16), "b2396305f03dc027ccc3524a0a1118a8");
  EXPECT_EQ(hexText(stream.data() + 256, 16), "1cfcf62b03eddb641d77dfcf7f8d8c93");

  // Restarted from the key, the same keystream deciphers (the block cache does this per block).
  const std::vector<uint8_t> plain = patternBytes(272);
  std::vector<uint8_t> data = plain;
  QzEncRc4Init(&state, key.data(), int(key.size()));
  QzEncRc4Crypt(&state, data.data(), data.data(), int(data.size()));
  // Without this second init the pass below would use the keystream from byte 272 on and not
  // restore the plain bytes.
  QzEncRc4Init(&state, key.data(), int(key.size()));
  QzEncRc4Crypt(&state, data.data(), data.data(), int(data.size()));
  EXPECT_EQ(data, plain);
}

}  // namespace
