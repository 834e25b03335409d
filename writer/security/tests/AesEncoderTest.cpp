/*
 * Runs the AES encoder and decoder over repeatable input and checks them from two sides: against
 * the ciphertext of the openssl tool, and by decrypting what was encrypted in pieces of varied
 * size. Two helpers drive an encoder chain into a memory buffer, in the order open, write, close,
 * and the tests compare the buffers. The last test goes through XPDEncrypt instead and checks how
 * strings and streams grow under AES and RC4.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/XBuffer.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/MemStream.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CXBufferWriter.h"
#include "writer/security/CAESDecrypter.h"
#include "writer/security/CAESEncrypter.h"
#include "writer/security/XPDEncrypt.h"

namespace {

// One array serves both key lengths: a 16-byte key is its first half.
const unsigned char key32[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                 0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                 0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
const unsigned char iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::string hex(const unsigned char* b, int n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

// i * 7 alone would repeat after 256 bytes; i >> 5 adds 8 over that distance, so the 16-byte
// blocks at 0 and 256 differ and a misplaced block shows even in ECB mode.
std::string plain(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)(i * 7 + (i >> 5));
  return s;
}

// piece must be above 0 or the loop does not advance, so a caller whose input may be empty passes
// size + 1. Empty input makes no write call, and close alone produces the padding block.
std::string encrypt(int mode, int keyLength, const std::string& input, size_t piece) {
  XBuffer out(0, 4096);
  CAESEncrypter enc(new CXBufferWriter(&out), mode, key32, keyLength, iv);
  EXPECT_EQ(enc.open(), 1);
  for (size_t at = 0; at < input.size(); at += piece) {
    int n = (int)std::min(piece, input.size() - at);
    EXPECT_EQ(enc.write(input.data() + at, n), n);
  }
  EXPECT_NE(enc.close(), 0);
  return std::string((const char*)out.data, (size_t)out.length);
}

// The result of close goes to the caller instead of being checked here, because the test of
// damaged input expects it to be 0.
std::string decrypt(const std::string& input, size_t piece, int* closeResult) {
  XBuffer out(0, 4096);
  CAESDecrypter dec(new CXBufferWriter(&out), key32);
  dec.open();
  for (size_t at = 0; at < input.size(); at += piece) {
    int n = (int)std::min(piece, input.size() - at);
    EXPECT_EQ(dec.write(input.data() + at, n), n);
  }
  *closeResult = dec.close();
  return std::string((const char*)out.data, (size_t)out.length);
}

}  // namespace

TEST(CAESEncrypter, PeerOpensslGivesTheSameCiphertext) {
  if (!haveTool("openssl")) GTEST_SKIP() << "openssl is missing";
  struct Case {
    const char* cipher;
    int mode;
    int keyLength;
  } cases[] = {{"aes-128-cbc", 1, 16}, {"aes-256-cbc", 1, 32}, {"aes-128-ecb", 0, 16}};
  TestTempDir dir;
  // 0, 16 and 4096 end on a block boundary and gain a whole block of padding; 15 gains one byte.
  // At 10000 the first piece of 1000 leaves 8 bytes over, so a block spans two writes.
  for (size_t size : {(size_t)0, (size_t)15, (size_t)16, (size_t)4096, (size_t)10000}) {
    std::string input = plain(size);
    std::string in = dir.write("plain", input);
    for (const Case& c : cases) {
      std::string cmd = std::string("openssl enc -") + c.cipher + " -K " + hex(key32, c.keyLength) +
                        (c.mode == 1 ? " -iv " + hex(iv, 16) : std::string()) + " -in " + shellQuote(in) +
                        " -out " + shellQuote(dir.path("cipher"));
      // The output path is the same for all cases, so going on after a failed command could
      // compare against the ciphertext of an earlier case.
      ASSERT_TRUE(runCommand(cmd)) << cmd;
      std::string expected = readWholeFile(dir.path("cipher"));
      EXPECT_TRUE(encrypt(c.mode, c.keyLength, input, 1000) == expected) << c.cipher << " " << size;
    }
  }
}

TEST(CAESDecrypter, InvertsTheEncrypterInPiecesOfAnySize) {
  for (size_t size : {(size_t)0, (size_t)1, (size_t)4095, (size_t)4096, (size_t)4112, (size_t)9000}) {
    std::string input = plain(size);
    std::string cipher = encrypt(0, 16, input, input.size() + 1);
    // Padding adds 1 to 16 bytes: 4095 gives 4096, 4096 gives 4112 and 0 gives 16.
    EXPECT_EQ(cipher.size(), size / 16 * 16 + 16);
    for (size_t piece : {(size_t)1, (size_t)17, (size_t)4096, cipher.size()}) {
      int closed = 0;
      EXPECT_TRUE(decrypt(cipher, piece, &closed) == input) << size << " " << piece;
      EXPECT_NE(closed, 0);
    }
  }
}

TEST(CAESDecrypter, RefusesDataThatIsNotWholeBlocksOrBadlyPadded) {
  // 40 bytes encrypt to 48. Cut by one they are no longer whole blocks, and in both damaged forms
  // two blocks, 32 bytes, come before the last one.
  std::string cipher = encrypt(0, 16, plain(40), 100);
  std::string broken = cipher;
  broken.back() ^= 0x55;  // the last block no longer ends in valid padding
  for (const std::string& bad : {cipher.substr(0, cipher.size() - 1), broken}) {
    int closed = 1;
    std::string out = decrypt(bad, 5, &closed);
    EXPECT_EQ(closed, 0);
    EXPECT_LE(out.size(), 32u);  // only blocks before the last one went on
  }
}

TEST(XPDEncrypt, StringsAndStreamsGrowAsTheCipherSays) {
  XPDEncrypt aes;
  aes.setup(128, 1);
  aes.setFileKey("000102030405060708090A0B0C0D0E0F");
  XBuffer empty(0, 4096);
  EXPECT_EQ(aes.encryptString(&empty, 4, 0), 32);  // the IV and one block of padding
  XBuffer a(0, 4096), b(0, 4096);
  a.putData("same text", 9);
  b.putData("same text", 9);
  aes.encryptString(&a, 4, 0);
  aes.encryptString(&b, 4, 0);
  EXPECT_NE(std::string((char*)a.data, 32), std::string((char*)b.data, 32));  // fresh IVs

  std::string data = plain(4096);
  PdfObject none;
  MemStream source((char*)data.data(), 0, (int)data.size(), &none);
  CachedBlockStream target(0, nullptr, nullptr, 0, 0, 0, nullptr);
  // 4096 bytes fill their blocks exactly, so padding makes them 4112, and the IV adds 16 more.
  EXPECT_EQ(aes.encryptStream(&source, 4, 0, &target), 16 + 4112);

  struct Case {
    const char* key;
    int objectKeyLength;
  } rc4[] = {{"0102030405", 10}, {"0102030405060708090A0B0C0D0E0F10", 16}};
  for (const Case& c : rc4) {
    XPDEncrypt e;
    e.setFileKey(c.key);
    // A hex digit is four bits: 10 digits make a 40-bit key, whose object key has 5 + 5 = 10
    // bytes. For 32 digits 16 + 5 is capped at 16.
    e.setup((int)strlen(c.key) * 4, 0);
    unsigned char k[32];
    EXPECT_EQ(e.makeObjectKey(12, 0, k), c.objectKeyLength) << c.key;
    XBuffer s(0, 4096);
    s.putData("abc", 3);
    EXPECT_EQ(e.encryptString(&s, 12, 0), 3);  // RC4 keeps the length
  }
}
