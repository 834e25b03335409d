/*
 * Checks hexadecimal encoding and decoding, including the way the decoder reports failure: a null
 * result together with a length of 0 or a negative code. The decodeHex helper gathers pointer,
 * length and bytes into one value and frees the buffer, so a table of cases can compare all three.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/CipherTestBytes.h"

namespace {

struct Decoded {
  bool isNull;
  int length;
  std::string hex;
};

Decoded decodeHex(const char* text) {
  Decoded d{};
  // An unlikely start value, so a case passes only if the decoder writes the length on failure
  // too.
  d.length = 12345;
  uint8_t* bytes = QzEncHexDecode(text, &d.length);
  d.isNull = bytes == nullptr;
  if (bytes && d.length > 0) d.hex = hexText(bytes, size_t(d.length));
  std::free(bytes);
  return d;
}

TEST(QzEncHexTest, EncodeUsesUpperCaseHighNibbleFirst) {
  const std::vector<uint8_t> bytes = hexBytes("004a5bff10");
  char* text = QzEncHexEncode(bytes.data(), int(bytes.size()));
  EXPECT_STREQ(text, "004A5BFF10");
  std::free(text);
  // Zero bytes still give an allocated empty text, which has to be freed like any other.
  text = QzEncHexEncode(nullptr, 0);
  EXPECT_STREQ(text, "");
  std::free(text);
}

// With a null result, -2 stands for an odd number of digits, -1 for an illegal character and 0 for
// no digits at all. The "0x" prefix is accepted once, so in "0x0x12" the second 'x' is illegal.
TEST(QzEncHexTest, DecodeResults) {
  const struct {
    const char* text;
    bool isNull;
    int length;
    const char* hex;
  } cases[] = {
      {"  0x4a5B", false, 2, "4a5b"},
      {"4a5B", false, 2, "4a5b"},
      {"\t\n0X00ff", false, 2, "00ff"},
      {"4A5", true, -2, ""},
      {"4G", true, -1, ""},
      {"", true, 0, ""},
      {"   ", true, 0, ""},
      {"0x", true, 0, ""},
      {"0x0x12", true, -1, ""},
      // White space after the first digit is skipped, so a trailing line break or grouped
      // digits read naturally.
      {"4A5B\r\n", false, 2, "4a5b"},
      {"4A 5B", false, 2, "4a5b"},
      {"4 A", false, 1, "4a"},
  };
  for (const auto& c : cases) {
    const Decoded d = decodeHex(c.text);
    EXPECT_EQ(d.isNull, c.isNull) << '"' << c.text << '"';
    EXPECT_EQ(d.length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(d.hex, c.hex) << '"' << c.text << '"';
  }
  EXPECT_TRUE(decodeHex(nullptr).isNull);
}

TEST(QzEncHexTest, RoundTrip) {
  const std::vector<uint8_t> bytes = patternBytes(300);
  char* text = QzEncHexEncode(bytes.data(), int(bytes.size()));
  int length = 0;
  uint8_t* back = QzEncHexDecode(text, &length);
  // Must be an ASSERT: the next line reads length bytes from back, so the test has to stop here if
  // decoding failed.
  ASSERT_EQ(length, 300);
  EXPECT_EQ(std::vector<uint8_t>(back, back + length), bytes);
  std::free(text);
  std::free(back);
}

TEST(QzEncHexTest, OversizedEncodeLengthIsFatal) {
  // Two digits per byte make 0x80000000 characters, one more than the largest 32-bit int.
  EXPECT_EXIT(QzEncHexEncode(nullptr, 0x40000000), ::testing::ExitedWithCode(1),
              "Invalid memory allocation size");
  EXPECT_EXIT(QzEncHexEncode(nullptr, -2), ::testing::ExitedWithCode(1), "Invalid memory allocation size");
}

}  // namespace
