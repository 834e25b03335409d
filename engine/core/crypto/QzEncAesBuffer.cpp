// AES with PKCS#7 padding over whole buffers, and the one-shot decryption wrappers.
#include "engine/core/crypto/QzEncLib.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int QzEncAesEncryptBuffer(AesContext* context, const uint8_t* input, int length, uint8_t* output) {
  if (!context || context->busy || context->direction != QZENC_AES_ENCRYPT) return -5;
  // The padded length must still be an int.
  if (length < 0 || (length > 0 && !input) || !output || length > INT_MAX - 16) return 0;
  const bool cbc = context->mode == QZENC_AES_CBC;
  uint8_t chain[16];
  std::memcpy(chain, context->iv, 16);  // the context's own vector stays as it is

  const int whole = length / 16 * 16;
  uint8_t block[16];
  for (int i = 0; i < whole; i += 16) {
    for (int k = 0; k < 16; ++k) block[k] = uint8_t(input[i + k] ^ (cbc ? chain[k] : 0));
    QzEncAesEncryptBlock(context, block, output + i);
    std::memcpy(chain, output + i, 16);
  }
  const int rest = length - whole;
  const uint8_t pad = uint8_t(16 - rest);
  if (rest > 0) std::memcpy(block, input + whole, size_t(rest));
  std::memset(block + rest, pad, pad);
  if (cbc) {
    for (int k = 0; k < 16; ++k) block[k] ^= chain[k];
  }
  QzEncAesEncryptBlock(context, block, output + whole);
  return whole + 16;
}

int QzEncAesDecryptBuffer(AesContext* context, const uint8_t* input, int length, uint8_t* output) {
  if (!context || context->busy) return -5;
  if (context->direction != QZENC_AES_DECRYPT) return -6;
  if (!input || !output || length <= 0) return 0;
  if (length % 16 != 0) return -7;
  const bool cbc = context->mode == QZENC_AES_CBC;
  uint8_t chain[16];
  std::memcpy(chain, context->iv, 16);

  uint8_t cipher[16];
  const int last = length - 16;
  for (int i = 0; i < last; i += 16) {
    std::memcpy(cipher, input + i, 16);
    QzEncAesDecryptBlock(context, cipher, output + i);
    if (cbc) {
      for (int k = 0; k < 16; ++k) output[i + k] ^= chain[k];
    }
    std::memcpy(chain, cipher, 16);
  }
  uint8_t block[16];
  QzEncAesDecryptBlock(context, input + last, block);
  if (cbc) {
    for (int k = 0; k < 16; ++k) block[k] ^= chain[k];
  }
  // The blocks before the last are in output already whatever the padding turns out to
  // be, so a caller can keep them when only the final block is damaged.
  const int pad = block[15];
  if (pad > 16 || (cbc && pad == 0)) return -7;
  for (int k = 16 - pad; k < 16; ++k) {
    if (block[k] != pad) return -7;
  }
  std::memcpy(output + last, block, size_t(16 - pad));
  return length - pad;
}

uint8_t* QzEncAes128DecryptBuffer(const uint8_t* key, const uint8_t* data, int length, int* outLength) {
  AesContext context;
  QzEncAesInit(&context, QZENC_AES_ECB, QZENC_AES_DECRYPT, key, QZENC_AES_KEY128, nullptr);
  uint8_t* output = nullptr;
  if (length > 0) {
    // One spare byte: with an ECB pad count of 0 the plaintext fills the whole buffer and
    // text callers still put a NUL after it.
    output = static_cast<uint8_t*>(QzEncAlloc(length < INT_MAX ? length + 1 : length));
    std::memset(output, 0, size_t(length));
    if (length < INT_MAX) output[length] = 0;
  }
  const int result = QzEncAesDecryptBuffer(&context, data, length, output);
  std::memset(&context, 0, sizeof context);  // no round keys left on the stack
  if (outLength) *outLength = result;
  return output;
}

char* QzEncBase64AesDecrypt(const uint8_t* key, const char* text) {
  int decodedLength = 0;
  uint8_t* decoded = QzEncBase64Decode(text, &decodedLength);
  int plainLength = 0;
  uint8_t* plain = QzEncAes128DecryptBuffer(key, decoded, decodedLength, &plainLength);
  std::free(decoded);
  if (!plain || plainLength <= 0) {
    // Callers store whatever comes back as text: a failure must read as empty text.
    std::free(plain);
    char* empty = static_cast<char*>(QzEncAlloc(1));
    empty[0] = '\0';
    return empty;
  }
  plain[plainLength] = 0;
  return reinterpret_cast<char*>(plain);
}
