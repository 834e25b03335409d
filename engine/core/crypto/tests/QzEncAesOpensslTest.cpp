// PKCS#7 padding checked against an independent implementation: the openssl command, run
// at test time. Skipped where openssl is not installed (also in the Windows build).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "tests/support/CipherTestBytes.h"
#include "tests/support/TestTempDir.h"

namespace {

#ifdef _WIN32
const char* const kQuiet = " >NUL 2>&1";
#else
const char* const kQuiet = " >/dev/null 2>&1";
#endif

// The command runs once per process and its result is kept. An exit status of 0 counts as
// installed.
bool haveOpenssl() {
  static const bool found = std::system((std::string("openssl version") + kQuiet).c_str()) == 0;
  return found;
}

// Binary mode keeps Windows from expanding newline bytes. The stream closes on return, so the
// bytes are in the file before openssl opens it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, which then fails the comparison, as padded
// ciphertext has at least 16 bytes.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(QzEncAesOpensslTest, PaddedBuffersMatchOpensslEnc) {
  if (!haveOpenssl()) GTEST_SKIP() << "openssl is not installed; PKCS#7 cross-check skipped";
  TestTempDir dir;
  const std::string plainPath = dir.file("plain.bin");
  const std::string cipherPath = dir.file("cipher.bin");
  const std::vector<uint8_t> iv = hexBytes("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  const std::vector<uint8_t> keyBytes = patternBytes(32);

  for (int keySizeCode : {0, 1, 2}) {
    // Codes 0, 1 and 2 give 16, 24 and 32 bytes, and so 128, 192 and 256 in the openssl cipher
    // name.
    const int keyLength = 16 + 8 * keySizeCode;
    const std::vector<uint8_t> key(keyBytes.begin(), keyBytes.begin() + keyLength);
    for (bool cbc : {false, true}) {
      // The lengths sit on and around block edges. 0, 16 and 32 are the cases where padding adds a
      // whole block.
      for (int length : {0, 1, 15, 16, 17, 31, 32, 100}) {
        const std::vector<uint8_t> plain = patternBytes(size_t(length) + 3);
        const std::vector<uint8_t> message(plain.begin() + 3, plain.end());
        writeFile(plainPath, message);
        // With -K the key is given directly instead of derived from a password, so openssl writes
        // no salt header and the file is ciphertext alone. ECB takes no IV, so the option is left
        // out there.
        std::string command = "openssl enc -aes-" + std::to_string(keyLength * 8) + (cbc ? "-cbc" : "-ecb") +
                              " -K " + hexText(key) + (cbc ? " -iv " + hexText(iv) : std::string()) +
                              " -in \"" + plainPath + "\" -out \"" + cipherPath + "\"" + kQuiet;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<uint8_t> theirs = readFile(cipherPath);

        AesContext enc;
        ASSERT_EQ(QzEncAesInit(&enc, cbc ? QZENC_AES_CBC : QZENC_AES_ECB, QZENC_AES_ENCRYPT, key.data(),
                               keySizeCode, iv.data()),
                  0);
        // Padding adds 1 to 16 bytes: 15 becomes 16, 16 becomes 32 and 100 becomes 112.
        std::vector<uint8_t> ours(size_t(length) / 16 * 16 + 16);
        const int n = QzEncAesEncryptBuffer(&enc, message.data(), length, ours.data());
        EXPECT_EQ(hexText(ours.data(), size_t(n)), hexText(theirs)) << command;

        AesContext dec;
        ASSERT_EQ(QzEncAesInit(&dec, cbc ? QZENC_AES_CBC : QZENC_AES_ECB, QZENC_AES_DECRYPT, key.data(),
                               keySizeCode, iv.data()),
                  0);
        std::vector<uint8_t> back = theirs;
        // Decrypts openssl's own output in place; the return value is the length without padding.
        const int m = QzEncAesDecryptBuffer(&dec, back.data(), int(back.size()), back.data());
        // This has to stop the test on a mismatch, because a negative code turned into size_t
        // would ask resize for a huge vector.
        ASSERT_EQ(m, length) << command;
        back.resize(size_t(m));
        EXPECT_EQ(back, message) << command;
      }
    }
  }
}

}  // namespace
