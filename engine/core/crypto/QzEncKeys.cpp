// Key derivation, iterated digests and random bytes of the encoding library.
#include "engine/core/crypto/QzEncLib.h"

#include <cstring>
#include <ctime>

#include "engine/core/crypto/Md5.h"
#include "platform/os/LocalTime.h"
#include "platform/os/RandomBytes.h"

namespace {

// The key-derivation pad: fills texts shorter than 32 bytes up to 32 before hashing. It is
// this library's own constant (not the PDF password padding). Every key derived from a
// short text depends on it, so data enciphered under such keys (the book's private data,
// talk declarations) opens only with this same value: never change it.
constexpr uint8_t kDeriveKeyPad[32] = {
    0x5b, 0x1e, 0xc7, 0x39, 0x82, 0x4d, 0xf0, 0x6a, 0x13, 0xae, 0x57, 0xd4, 0x28, 0x9b, 0x61, 0xe5,
    0x0c, 0x73, 0xba, 0x46, 0xdf, 0x95, 0x2e, 0x81, 0x3a, 0xc6, 0x7f, 0x14, 0xeb, 0x58, 0xa2, 0x0d,
};

// Hashed with the local time when the system's random source fails; any fixed text serves.
constexpr char kFallbackBanner[] = "QzEncLib time-seeded fallback random pad";
static_assert(sizeof kFallbackBanner - 1 == 40, "the banner is 40 bytes");

}  // namespace

void QzEncDeriveKey(const char* text, int length, uint8_t* key) {
  if (!text || length < 0) length = 0;
  uint8_t buffer[32];
  uint8_t pad[32];
  std::memcpy(pad, kDeriveKeyPad, sizeof pad);
  if (length >= 32) {
    std::memcpy(buffer, text, 32);
  } else {
    if (length > 0) std::memcpy(buffer, text, size_t(length));
    std::memcpy(buffer + length, pad, size_t(32 - length));
  }
  md5Digest(buffer, 32, key);
  for (int i = 0; i < 50; ++i) md5Digest(key, 16, key);
}

int QzEncRandomBytes(uint8_t* output) {
  if (systemRandomBytes(output, 16)) return 0;
  // No usable random source: a digest of the time is the best left (weak, but never
  // the same value twice a second apart, and never uninitialised memory).
  uint8_t material[9 * 4 + 40];
  std::tm t{};
  osLocalTime(int64_t(std::time(nullptr)), &t);
  const int32_t fields[9] = {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
                             t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
  std::memcpy(material, fields, sizeof fields);
  std::memcpy(material + sizeof fields, kFallbackBanner, 40);
  md5Digest(material, int(sizeof material), output);
  return 0;
}

int QzEncRandomHex32(char* output) {
  static const char digits[] = "0123456789ABCDEF";
  uint8_t bytes[16];
  QzEncRandomBytes(bytes);
  for (int i = 0; i < 16; ++i) {
    output[2 * i] = digits[bytes[i] >> 4];
    output[2 * i + 1] = digits[bytes[i] & 15];
  }
  output[32] = '\0';
  return 0;
}
