/*
 * Decrypts a byte stream of any chunking in pieces of 4096 bytes and passes the plain text to the
 * next encoder. Between writes, input holds the fill bytes not yet decrypted; close decrypts them,
 * strips the padding and closes the next link.
 */
#include "writer/security/CAESDecrypter.h"

#include <cstring>

#include "engine/core/crypto/QzEncLib.h"

CAESDecrypter::CAESDecrypter(CEncoder* nextA, const void* key)
    : CEncoder(nextA),
      aes(new AesContext()),
      input(new unsigned char[inputSize]),
      output(new unsigned char[inputSize]) {
  uint8_t keyBytes[16] = {0};
  // The key must have 16 readable bytes, as no length is passed.
  if (key) memcpy(keyBytes, key, 16);
  QzEncAesInit(aes, QZENC_AES_ECB, QZENC_AES_DECRYPT, keyBytes, QZENC_AES_KEY128, nullptr);
}

CAESDecrypter::~CAESDecrypter() {
  delete aes;
  delete[] input;
  delete[] output;
}

int CAESDecrypter::open() {
  if (isOpen) return 0;
  isOpen = true;
  if (next) next->open();
  return 1;
}

bool CAESDecrypter::decryptAndPass(const unsigned char* data, int len) {
  int n = QzEncAesCbcDecrypt(aes, data, len, output);
  return n == len && passOn((const char*)output, len);
}

int CAESDecrypter::write(const char* data, int len) {
  if (!isOpen || error || len <= 0) return 0;
  const unsigned char* p = (const unsigned char*)data;
  int left = len;
  // Whole pieces go on while at least one block more is known to follow them.
  while (fill + left >= inputSize) {
    // With fill already between 4096 and 4111 nothing is copied. For example, fill 4100 and 12 new
    // bytes decrypt 4096, move 4 to the front and append the 12, leaving 16.
    if (fill < outputSize) {
      int take = outputSize - fill;
      memcpy(input + fill, p, (size_t)take);
      p += take;
      left -= take;
      fill = outputSize;
    }
    if (!decryptAndPass(input, outputSize)) {
      error = 1;
      return 0;
    }
    fill -= outputSize;
    memmove(input, input + outputSize, (size_t)fill);
  }
  memcpy(input + fill, p, (size_t)left);
  fill += left;
  total += len;
  return len;
}

int CAESDecrypter::close() {
  if (!isOpen) return 0;
  // Once data has been written at least one byte is held, so fill is 0 only for empty input, which
  // closes without error.
  if (!error && fill > 0) {
    int n = fill % 16 == 0 ? QzEncAesDecryptBuffer(aes, input, fill, output) : -7;
    // ECB accepts a pad count of 0; a real padded text has 1 to 16.
    if (n < 0 || n == fill || !passOn((const char*)output, n)) error = 3;
  }
  isOpen = false;
  int nextResult = closeNext();
  return error ? 0 : nextResult;
}
