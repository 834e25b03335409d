// Throughput of the cipher and digest code (the decryption of every AES or RC4 stream of an
// encrypted document goes through it), side by side with the openssl command on the same
// data when openssl is installed. Prints MB/s per operation and our/openssl ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/crypto/Md5.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/crypto/Rc4.h"
#include "engine/core/crypto/Sha2.h"

namespace {

// Times seven operations on one 64 MiB buffer in memory, then has the openssl command do the
// matching work on a copy of those bytes in a temporary file. A table in main pairs a closure for
// our code with the openssl arguments of its peer. secondsOf and opensslSeconds give the best of
// three runs for each side, and the loop prints both as throughput. The buffer, the keys and the
// file must be ready before that loop starts.
constexpr int kSize = 64 << 20;

double secondsOf(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

// Wall time of an openssl command over the data file (includes process start and file I/O).
double opensslSeconds(const std::string& args, const std::string& input) {
  // enc reads -in; dgst takes the file as its operand.
  const bool digest = args.rfind("dgst", 0) == 0;
  // A digest becomes openssl dgst -md5 "FILE", a cipher becomes openssl enc ... -in "FILE" -out
  // /dev/null. The quotes keep a path with spaces in one piece.
  const std::string command = "openssl " + args + (digest ? " \"" : " -in \"") + input + "\"" +
                              (digest ? "" : " -out /dev/null") + " >/dev/null 2>&1";
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // A failed run ends the measurement with -1, which main prints as dashes instead of a speed.
    if (std::system(command.c_str()) != 0) return -1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main() {
  std::vector<uint8_t> data(kSize);
  // The pattern moves on by one every 512 bytes, so the 256-byte cycle of i * 131 does not simply
  // repeat: byte 0 is 0, byte 512 is 1.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + (i >> 9));
  std::vector<uint8_t> out(data.size());
  const uint8_t key[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  // The hex strings must spell the same bytes as key, or the two sides would run with different
  // keys.
  const std::string keyHex16 = "0102030405060708090a0b0c0d0e0f10";
  const std::string keyHex32 = keyHex16 + "1112131415161718191a1b1c1d1e1f20";
  const std::string iv = "00000000000000000000000000000000";

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_bench_ciphers.bin";
  {
    // The inner block closes the stream, so the bytes are flushed before openssl opens the file.
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  const bool peer = std::system("openssl version >/dev/null 2>&1") == 0;

  struct Case {
    const char* name;
    std::function<void()> run;
    std::string opensslArgs;
  };
  uint8_t digest[64];
  const Case cases[] = {
      {"aes-128-cbc decrypt",
       [&] {
         // Setting up the context inside the closure starts each repetition from the same state
         // and counts the key setup in the measured time.
         AesContext c;
         QzEncAesInit(&c, QZENC_AES_CBC, QZENC_AES_DECRYPT, key, QZENC_AES_KEY128, nullptr);
         QzEncAesCbcDecrypt(&c, data.data(), kSize, out.data());
       },
       "enc -d -aes-128-cbc -nopad -K " + keyHex16 + " -iv " + iv},
      {"aes-256-cbc decrypt",
       [&] {
         AesContext c;
         QzEncAesInit(&c, QZENC_AES_CBC, QZENC_AES_DECRYPT, key, QZENC_AES_KEY256, nullptr);
         QzEncAesCbcDecrypt(&c, data.data(), kSize, out.data());
       },
       "enc -d -aes-256-cbc -nopad -K " + keyHex32 + " -iv " + iv},
      {"aes-128-cbc encrypt",
       [&] {
         AesContext c;
         QzEncAesInit(&c, QZENC_AES_CBC, QZENC_AES_ENCRYPT, key, QZENC_AES_KEY128, nullptr);
         // Stopping 16 bytes early leaves one spare block in out, in case padding lengthens the
         // result.
         QzEncAesEncryptBuffer(&c, data.data(), kSize - 16, out.data());
       },
       "enc -aes-128-cbc -K " + keyHex16 + " -iv " + iv},
      {"rc4",
       [&] {
         // RC4's state moves on with every byte, so each repetition derives it from the key again.
         Rc4BufferState s{};
         rc4Init(key, 16, s.s);
         rc4CryptBuffer(&s, out.data(), data.data(), kSize);
       },
       "enc -rc4 -provider legacy -provider default -K " + keyHex16},
      {"md5", [&] { md5Digest(data.data(), kSize, digest); }, "dgst -md5"},
      {"sha256", [&] { sha256Digest(data.data(), kSize, digest); }, "dgst -sha256"},
      {"sha512", [&] { sha512Digest(data.data(), kSize, digest); }, "dgst -sha512"},
  };

  std::printf("%-22s %10s %12s %8s\n", "operation", "ours MB/s", "openssl MB/s", "ratio");
  for (const Case& c : cases) {
    const double mb = double(kSize) / (1 << 20);
    // mb is 64, so a best time of 0.5 s prints as 128 MB/s.
    const double ours = mb / secondsOf(c.run);
    const double theirsSeconds = peer ? opensslSeconds(c.opensslArgs, file.string()) : -1;
    if (theirsSeconds > 0) {
      const double theirs = mb / theirsSeconds;
      std::printf("%-22s %10.0f %12.0f %8.2f\n", c.name, ours, theirs, ours / theirs);
    } else {
      std::printf("%-22s %10.0f %12s %8s\n", c.name, ours, "-", "-");
    }
  }
  std::filesystem::remove(file);
  return 0;
}
