// AES contexts of the encoding library: set-up and whole-block ECB/CBC operations.
#include "engine/core/crypto/QzEncLib.h"

#include <cstring>

#include "engine/core/crypto/AesBlock.h"

// Prepares AES contexts and runs whole-block ECB or CBC over them. QzEncAesInit has to succeed
// first: it checks its arguments, expands the key, converts the schedule when decrypting, and only
// then clears busy, which both bulk operations test. Those operations go through the block
// helpers, which hand the context's round keys and round count to the shared AES functions. In CBC
// mode the context's vector carries the chaining between calls, so pieces of one text must be
// passed in order.
void QzEncAesExpandKey(AesContext* context, const uint8_t* key, int keyWords) {
  context->rounds = aesExpandKey(key, keyWords, context->roundKeys);
}

void QzEncAesInvertKey(AesContext* context) { aesInvertKey(context->roundKeys, context->rounds); }

void QzEncAesEncryptBlock(const AesContext* context, const uint8_t* input, uint8_t* output) {
  aesEncryptBlock(context->roundKeys, context->rounds, input, output);
}

void QzEncAesDecryptBlock(const AesContext* context, const uint8_t* input, uint8_t* output) {
  aesDecryptBlock(context->roundKeys, context->rounds, input, output);
}

int QzEncAesInit(AesContext* context, int mode, int direction, const uint8_t* key, int keySizeCode,
                 const uint8_t* iv) {
  if (!context) return -5;
  // Every failure returns with busy still set, so a half-made context is never used.
  context->busy = 1;
  if (mode != QZENC_AES_ECB && mode != QZENC_AES_CBC) return -1;
  if (direction != QZENC_AES_ENCRYPT && direction != QZENC_AES_DECRYPT) return -2;
  context->mode = mode;
  context->direction = direction;
  if (iv)
    std::memcpy(context->iv, iv, 16);
  else
    std::memset(context->iv, 0, 16);
  int keyWords;
  switch (keySizeCode) {
    case QZENC_AES_KEY128:
      keyWords = 4;
      break;
    case QZENC_AES_KEY192:
      keyWords = 6;
      break;
    case QZENC_AES_KEY256:
      keyWords = 8;
      break;
    default:
      return -3;
  }
  // Four key words give 10 rounds, six give 12 and eight give 14.
  context->rounds = keyWords + 6;
  if (!key) return -4;
  QzEncAesExpandKey(context, key, keyWords);
  if (direction == QZENC_AES_DECRYPT) QzEncAesInvertKey(context);
  context->busy = 0;
  return 0;
}

int QzEncAesCbcEncrypt(AesContext* context, const uint8_t* input, int length, uint8_t* output) {
  if (!context || context->busy) return -5;
  if (context->direction != QZENC_AES_ENCRYPT) return -6;
  if (!input || !output || length <= 0) return 0;
  // Rounds down to whole blocks: 40 gives 32, and anything below 16 gives 0, which leaves the
  // vector unchanged.
  const int bytes = length / 16 * 16;
  if (context->mode == QZENC_AES_ECB) {
    for (int i = 0; i < bytes; i += 16) QzEncAesEncryptBlock(context, input + i, output + i);
    return bytes;
  }
  // Points at the previous cipher block instead of copying it. This holds in place too, since a
  // finished output block is not written again.
  uint8_t* chain = context->iv;
  for (int i = 0; i < bytes; i += 16) {
    uint8_t block[16];
    for (int k = 0; k < 16; ++k) block[k] = uint8_t(input[i + k] ^ chain[k]);
    QzEncAesEncryptBlock(context, block, output + i);
    chain = output + i;
  }
  // Without the check, a length under 16 would copy from before the start of output.
  if (bytes > 0) std::memcpy(context->iv, output + bytes - 16, 16);
  return bytes;
}

int QzEncAesCbcDecrypt(AesContext* context, const uint8_t* input, int length, uint8_t* output) {
  if (!context || context->busy) return -5;
  if (context->direction != QZENC_AES_DECRYPT) return -6;
  if (!input || !output || length <= 0) return 0;
  const int bytes = length / 16 * 16;
  if (context->mode == QZENC_AES_ECB) {
    for (int i = 0; i < bytes; i += 16) QzEncAesDecryptBlock(context, input + i, output + i);
    return bytes;
  }
  // The cipher block is kept before its place in output may be overwritten (in place).
  for (int i = 0; i < bytes; i += 16) {
    uint8_t cipher[16];
    std::memcpy(cipher, input + i, 16);
    QzEncAesDecryptBlock(context, cipher, output + i);
    for (int k = 0; k < 16; ++k) output[i + k] ^= context->iv[k];
    // Updating the vector for each block leaves it ready for the next call.
    std::memcpy(context->iv, cipher, 16);
  }
  return bytes;
}
