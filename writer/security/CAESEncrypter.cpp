/*
 * Encrypts a byte stream of any chunking in pieces of 4096 bytes and passes the result to the next
 * encoder. Only an incomplete piece is kept in input between writes, and close pads and encrypts
 * it. The AES context lives across calls, so pieces must go through it in stream order.
 */
#include "writer/security/CAESEncrypter.h"

#include <cstring>

#include "engine/core/crypto/QzEncLib.h"

CAESEncrypter::CAESEncrypter(CEncoder* nextA, int mode, const void* key, int keyLength, const void* iv)
    : CEncoder(nextA),
      aes(new AesContext()),
      input(new unsigned char[inputSize]),
      output(new unsigned char[inputSize + 16]) {
  int sizeCode = QZENC_AES_KEY128;
  uint8_t keyBytes[32] = {0};
  int used = 16;
  if (keyLength > 16 && keyLength <= 24) {
    sizeCode = QZENC_AES_KEY192;
    used = 24;
  } else if (keyLength > 24 && keyLength <= 32) {
    sizeCode = QZENC_AES_KEY256;
    used = 32;
  }
  // A key shorter than the chosen size is filled up with zero bytes: 5 bytes are followed by 11
  // zeros for AES-128.
  if (key && keyLength > 0) memcpy(keyBytes, key, (size_t)(keyLength < used ? keyLength : used));
  QzEncAesInit(aes, mode == 1 ? QZENC_AES_CBC : QZENC_AES_ECB, QZENC_AES_ENCRYPT, keyBytes, sizeCode,
               mode == 1 ? (const uint8_t*)iv : nullptr);
}

CAESEncrypter::~CAESEncrypter() {
  delete aes;
  delete[] input;
  delete[] output;
}

int CAESEncrypter::open() {
  if (isOpen) return 0;
  isOpen = true;
  if (next) next->open();
  return 1;
}

bool CAESEncrypter::encryptAndPass(const unsigned char* data, int len) {
  int n = QzEncAesCbcEncrypt(aes, data, len, output);
  return n == len && passOn((const char*)output, len);
}

int CAESEncrypter::write(const char* data, int len) {
  if (!isOpen || error || len <= 0) return 0;
  const unsigned char* p = (const unsigned char*)data;
  int left = len;
  // With 100 bytes held, a write of 5000 takes 3996 to complete the piece and leaves 1004.
  // Anything left after this step means input was emptied, so the tail below may be stored from
  // its start.
  if (fill > 0 || left < inputSize) {
    int take = inputSize - fill < left ? inputSize - fill : left;
    memcpy(input + fill, p, (size_t)take);
    fill += take;
    p += take;
    left -= take;
    if (fill == inputSize) {
      fill = 0;
      if (!encryptAndPass(input, inputSize)) {
        error = 1;
        return 0;
      }
    }
  }
  while (left >= inputSize) {
    if (!encryptAndPass(p, inputSize)) {
      error = 2;
      return 0;
    }
    p += inputSize;
    left -= inputSize;
  }
  if (left > 0) {
    memcpy(input, p, (size_t)left);
    fill = left;
  }
  total += len;
  return len;
}

int CAESEncrypter::close() {
  if (!isOpen) return 0;
  // This runs with fill 0 too, because the padding block is needed even then.
  if (!error) {
    // The chaining value carried so far starts the padded last piece.
    int n = QzEncAesEncryptBuffer(aes, input, fill, output);
    if (n <= 0 || !passOn((const char*)output, n)) error = 3;
  }
  isOpen = false;
  int nextResult = closeNext();
  return error ? 0 : nextResult;
}
