// The encoding library's text decoders on arbitrary text: Base64 (to a buffer and into a
// fixed capacity), hexadecimal text, and Base64 of AES ciphertext with its padding check.
// Beyond memory safety it checks that what decodes re-encodes and decodes to the same bytes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/crypto/QzEncLib.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const uint8_t kKey[16] = {'f', 'u', 'z', 'z', '-', 'q', 'z', 'e', 'n', 'c', '-', 'k', 'e', 'y', '!', '!'};

void base64(const char* text) {
  int length = -1;
  uint8_t* bytes = QzEncBase64Decode(text, &length);
  check(bytes != nullptr && length >= 0);
  check(int64_t(length) <= int64_t(std::strlen(text) / 4) * 3 + 2);
  check(bytes[length] == 0);

  uint8_t small[7];
  const int part = QzEncBase64DecodeInto(text, small, int(sizeof small));
  check(part == (length < 7 ? length : 7));
  check(std::memcmp(small, bytes, size_t(part)) == 0);

  char* again = QzEncBase64Encode(bytes, length);
  int length2 = -1;
  uint8_t* bytes2 = QzEncBase64Decode(again, &length2);
  check(length2 == length && std::memcmp(bytes, bytes2, size_t(length)) == 0);
  std::free(again);
  std::free(bytes2);
  std::free(bytes);
}

void hex(const char* text) {
  int length = 12345;
  uint8_t* bytes = QzEncHexDecode(text, &length);
  if (!bytes) {
    check(length == 0 || length == -1 || length == -2);
    return;
  }
  check(length > 0);
  char* again = QzEncHexEncode(bytes, length);
  int length2 = 0;
  uint8_t* bytes2 = QzEncHexDecode(again, &length2);
  check(length2 == length && std::memcmp(bytes, bytes2, size_t(length)) == 0);
  std::free(again);
  std::free(bytes2);
  std::free(bytes);
}

void aes(const char* text, const uint8_t* data, size_t size) {
  char* plain = QzEncBase64AesDecrypt(kKey, text);
  check(plain != nullptr);
  std::free(plain);

  // The padding check of CBC decryption on raw bytes, in place.
  const int length = int(size / 16 * 16);
  if (length == 0) return;
  std::string buffer(reinterpret_cast<const char*>(data), size_t(length));
  AesContext context;
  check(QzEncAesInit(&context, QZENC_AES_CBC, QZENC_AES_DECRYPT, kKey, QZENC_AES_KEY128, nullptr) == 0);
  uint8_t* b = reinterpret_cast<uint8_t*>(buffer.data());
  const int result = QzEncAesDecryptBuffer(&context, b, length, b);
  check(result == -7 || (result >= length - 16 && result < length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at an embedded NUL
  base64(text.c_str());
  hex(text.c_str());
  aes(text.c_str(), data, size);
  return 0;
}
