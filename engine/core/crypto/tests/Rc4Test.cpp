/*
 * Checks the RC4 routines against published keystream samples, then against each other. Zero bytes
 * are enciphered to make the keystream visible, once through the buffer call and once byte by
 * byte. The remaining tests cover what callers depend on: a buffer split over several calls gives
 * the same result, and the key schedule accepts short, repeated and out-of-range key lengths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/crypto/Rc4.h"
#include "tests/support/CipherTestBytes.h"

namespace {

// Sixteen keystream bytes in hexadecimal, starting at the given byte offset.
struct KeystreamSample {
  int offset;
  const char* bytes;
};

// The first two samples of each vector must be those at offsets 0 and 16, because the byte-wise
// test picks them by position. No offset may exceed 4096, where the buffer test's stream ends 16
// bytes later.
struct Rc4Vector {
  const char* key;
  std::vector<KeystreamSample> samples;
};

// Keystream samples of RFC 6229 (offsets where the generator has run for a while).
const std::vector<Rc4Vector>& rfc6229() {
  // Built on the first call and kept, so both tests can iterate over the returned reference.
  static const std::vector<Rc4Vector> vectors = {
      {"0102030405",
       {{0, "b2396305f03dc027ccc3524a0a1118a8"},
        {16, "6982944f18fc82d589c403a47a0d0919"},
        {240, "28cb1132c96ce286421dcaadb8b69eae"},
        {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {1520, "3294f744d8f9790507e70f62e5bbceea"},
        {1536, "d8729db41882259bee4f825325f5a130"},
        {4080, "068326a2118416d21f9d04b2cd1ca050"},
        {4096, "ff25b58995996707e51fbdf08b34d875"}}},
      {"01020304050607",
       {{0, "293f02d47f37c9b633f2af5285feb46b"},
        {16, "e620f1390d19bd84e2e0fd752031afc1"},
        {240, "914f02531c9218810df60f67e338154c"},
        {4096, "e74b0b9731227fd37c0ec08a47ddd8b8"}}},
      {"0102030405060708",
       {{0, "97ab8a1bf0afb96132f2f67258da15a8"},
        {16, "8263efdb45c4a18684ef87e6b19e5b09"},
        {1536, "8369e1a965610be887fbd0c79162aafb"},
        {4096, "3fb46e2c8f0f068edce8cdcd7dfc5862"}}},
      {"0102030405060708090a0b0c0d0e0f10",
       {{0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {240, "065902e4b620f6cc36c8589f66432f2b"},
        {256, "d39d566bc6bce3010768151549f3873f"},
        {4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
        {4096, "a36a4c301ae8ac13610ccbc12256cacc"}}},
      {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
       {{0, "eaa6bd25880bf93d3f5d1e4ca2611d91"},
        {16, "cfa45c9f7e714b54bdfa80027cb14380"},
        {1520, "40f250b26d1f096a4afd4c340a588815"},
        {4096, "f3e4c0a2e02d1d01f7f0a74618af2b48"}}},
      {"833222772a",
       {{0, "80ad97bdc973df8a2e879e92a497efda"},
        {16, "20f060c2f2e5126501d3d4fea10d5fc0"},
        {4096, "bf42c3018c2f7c66bfde524975768115"}}},
      {"ebb46227c6cc8b37641910833222772a",
       {{0, "720c94b63edf44e131d950ca211a5a30"},
        {16, "c366fdeacf9ca80436be7c358424d20b"},
        {4080, "a2221a11b833ccb498a59540f0545f4a"},
        {4096, "5bbeb4787d59e5373fdbea6c6f75c29b"}}},
  };
  return vectors;
}

TEST(Rc4Test, BufferKeystreamMatchesRfc6229) {
  for (const Rc4Vector& v : rfc6229()) {
    const std::vector<uint8_t> key = hexBytes(v.key);
    // rc4Init is handed only the s array, so the other fields keep the zeros set by these braces.
    // Every state in these tests has to be cleared this way before its first use.
    Rc4BufferState state{};
    rc4Init(key.data(), int(key.size()), state.s);
    // 4112 is 4096 + 16, the end of the furthest sample.
    std::vector<uint8_t> stream(4112, 0);
    rc4CryptBuffer(&state, stream.data(), stream.data(), int(stream.size()));
    for (const KeystreamSample& s : v.samples)
      EXPECT_EQ(hexText(stream.data() + s.offset, 16), s.bytes) << "key " << v.key << " offset " << s.offset;
  }
}

TEST(Rc4Test, ByteStepsGiveTheSameKeystream) {
  for (const Rc4Vector& v : rfc6229()) {
    const std::vector<uint8_t> key = hexBytes(v.key);
    uint8_t s[256];
    rc4Init(key.data(), int(key.size()), s);
    // Passed by address so that each call carries on where the last one stopped; they start at
    // zero like the cleared buffer state.
    uint8_t x = 0, y = 0;
    // 32 bytes cover just the samples at offsets 0 and 16.
    std::vector<uint8_t> stream(32);
    for (uint8_t& b : stream) b = rc4CryptByte(s, &x, &y, 0);
    EXPECT_EQ(hexText(stream.data(), 16), v.samples[0].bytes) << v.key;
    EXPECT_EQ(hexText(stream.data() + 16, 16), v.samples[1].bytes) << v.key;
  }
}

// Streams decrypt in refills; the keystream must run on across calls.
TEST(Rc4Test, SplitBufferCallsContinueTheKeystream) {
  const std::vector<uint8_t> key = hexBytes("0102030405060708090a0b0c0d0e0f10");
  const std::vector<uint8_t> plain = patternBytes(5000);

  Rc4BufferState whole{};
  rc4Init(key.data(), int(key.size()), whole.s);
  std::vector<uint8_t> once(plain.size());
  // This reference run writes to a separate buffer while the split runs below work in place, so
  // both ways of calling are compared.
  rc4CryptBuffer(&whole, once.data(), plain.data(), int(plain.size()));

  // The splits leave a single byte on either side, or fall on multiples of 256, the size of the
  // cipher's table.
  for (int split : {1, 2048, 4096, 4999}) {
    Rc4BufferState halves{};
    rc4Init(key.data(), int(key.size()), halves.s);
    std::vector<uint8_t> twice = plain;
    rc4CryptBuffer(&halves, twice.data(), twice.data(), split);
    rc4CryptBuffer(&halves, twice.data() + split, twice.data() + split, int(plain.size()) - split);
    EXPECT_EQ(twice, once) << split;
    // Equal output is not enough: a state that ended differently would only show in the bytes of a
    // following call.
    EXPECT_EQ(halves.x, whole.x);
    EXPECT_EQ(halves.y, whole.y);
  }

  // And the same keystream decrypts it again.
  Rc4BufferState back{};
  rc4Init(key.data(), int(key.size()), back.s);
  // Overwrites once in place, so this has to come after the loop that compares against it.
  rc4CryptBuffer(&back, once.data(), once.data(), int(once.size()));
  EXPECT_EQ(once, plain);
}

// The key schedule reuses the key cyclically over its 256 steps, so one byte 0x5a must give the
// same table as 256 copies of it.
TEST(Rc4Test, OneByteKeyRepeatsOverTheSchedule) {
  const uint8_t one[1] = {0x5a};
  uint8_t repeated[256];
  for (uint8_t& b : repeated) b = 0x5a;
  uint8_t a[256], b[256];
  rc4Init(one, 1, a);
  rc4Init(repeated, 256, b);
  EXPECT_EQ(hexText(a, 256), hexText(b, 256));
}

// Length 0 counts as 1 and 1000 as 256. Without the upper limit the schedule could read past the
// 256 key bytes supplied here.
TEST(Rc4Test, KeyLengthOutsideRangeIsClamped) {
  const std::vector<uint8_t> key = patternBytes(256);
  uint8_t clampedLow[256], one[256], clampedHigh[256], full[256];
  rc4Init(key.data(), 0, clampedLow);
  rc4Init(key.data(), 1, one);
  rc4Init(key.data(), 1000, clampedHigh);
  rc4Init(key.data(), 256, full);
  EXPECT_EQ(hexText(clampedLow, 256), hexText(one, 256));
  EXPECT_EQ(hexText(clampedHigh, 256), hexText(full, 256));
}

}  // namespace
