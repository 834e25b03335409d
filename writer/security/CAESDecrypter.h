#pragma once
#include "writer/encoders/CEncoder.h"

struct AesContext;

// AES-128 ECB decryption in an encoder chain, the padding of the last block removed. At least
// the last block is held back until close, so that the padding can be checked there.
// Errors: 1 a short write while writing; 3 at close, also for data that is not whole
// blocks or has bad padding (what was decrypted before stays with the next link).
class CAESDecrypter : public CEncoder {
public:
  static const int outputSize = 4096;
  static const int inputSize = outputSize + 16;

  CAESDecrypter(CEncoder* nextA, const void* key);
  ~CAESDecrypter() override;
  int open() override;
  int write(const char* data, int len) override;
  int close() override;

private:
  AesContext* aes;
  unsigned char* input;
  int fill = 0;
  unsigned char* output;
  bool decryptAndPass(const unsigned char* data, int len);
};
