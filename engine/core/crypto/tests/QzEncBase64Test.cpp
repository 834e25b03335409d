/*
 * Checks the library's Base64 encoder and its two decoders against known texts, round trips and
 * malformed input. Two helpers turn the library's malloc'd results into std::string and free them,
 * so the tests compare plain values. The decoder is expected to be lenient: it skips what is not a
 * symbol and drops an incomplete last byte instead of failing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/CipherTestBytes.h"

namespace {

std::string encode(const std::string& bytes) {
  char* text = QzEncBase64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
  std::string out = text;
  std::free(text);
  return out;
}

std::string decodeBase64(const char* text) {
  // Starts at -1 so that a decoder that leaves the length unset fails the check below.
  int length = -1;
  uint8_t* bytes = QzEncBase64Decode(text, &length);
  EXPECT_GE(length, 0);
  EXPECT_EQ(bytes[length], 0) << "a zero byte follows the decoded bytes";
  // The explicit length keeps zero bytes inside the data, which a plain C string conversion would
  // cut off.
  std::string out(reinterpret_cast<char*>(bytes), size_t(length));
  std::free(bytes);
  return out;
}

TEST(QzEncBase64Test, Rfc4648VectorsBothWays) {
  const struct {
    const char* bytes;
    const char* text;
  } vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(encode(v.bytes), v.text);
    EXPECT_EQ(decodeBase64(v.text), v.bytes);
  }
}

TEST(QzEncBase64Test, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // Divided by 3 these lengths leave 1, 2, 2, 0 and 1, so each kind of final group occurs, short
  // and long.
  for (size_t length : {size_t(1), size_t(2), size_t(254), size_t(255), size_t(256)})
    EXPECT_EQ(decodeBase64(encode(all.substr(0, length)).c_str()), all.substr(0, length)) << length;
}

TEST(QzEncBase64Test, CharactersOutsideTheAlphabetAreSkipped) {
  EXPECT_EQ(decodeBase64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(decodeBase64(" Z m 9 v\tY m F y "), "foobar");
  EXPECT_EQ(decodeBase64("Zm9\x80\xff"
                         "vYmFy"),
            "foobar");
  EXPECT_EQ(decodeBase64("Zm=9vYm==Fy"), "foobar");  // "=" anywhere is skipped as well
}

TEST(QzEncBase64Test, PartialFinalGroups) {
  EXPECT_EQ(decodeBase64("Zm9vY"), "foo");    // a trailing single symbol gives nothing
  // 'Y' is 24 and 'g' is 32, so the byte is 24 * 4 + 32 / 16 = 98, which is 'b'.
  EXPECT_EQ(decodeBase64("Zm9vYg"), "foob");  // two symbols complete one byte
  EXPECT_EQ(decodeBase64("Zm9vYmE"), "fooba");
  EXPECT_EQ(decodeBase64("="), "");
  EXPECT_EQ(decodeBase64(nullptr), "");
}

TEST(QzEncBase64Test, DecodeIntoDropsBytesBeyondCapacity) {
  uint8_t out[8] = {};
  // The text holds six bytes but the result counts only the four that were stored.
  EXPECT_EQ(QzEncBase64DecodeInto("Zm9vYmFy", out, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "foob");
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(QzEncBase64DecodeInto("Zm9vYmFy", out, 0), 0);
  EXPECT_EQ(QzEncBase64DecodeInto("Zm9vYmFy", out, -3), 0);
  EXPECT_EQ(QzEncBase64DecodeInto("Zm9vYmFy", nullptr, 8), 0);
}

TEST(QzEncBase64Test, NegativeLengthIsFatal) {
  EXPECT_EXIT(QzEncBase64Encode(nullptr, -1), ::testing::ExitedWithCode(1), "Invalid memory allocation size");
}

}  // namespace
