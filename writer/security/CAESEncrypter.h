#pragma once
#include "writer/encoders/CEncoder.h"

struct AesContext;

// AES encryption in an encoder chain, CBC (mode 1, with the given 16-byte chaining value,
// zeros when none) or ECB (any other mode). The key size follows keyLength: up to 16 bytes
// AES-128, 17 to 24 AES-192, 25 to 32 AES-256, more than 32 AES-128 from the first bytes.
// The last block is padded (n bytes of value n, a whole block when the data fills its last).
// Errors: 1 and 2 short writes while writing, 3 while closing.
class CAESEncrypter : public CEncoder {
public:
  static const int inputSize = 4096;

  CAESEncrypter(CEncoder* nextA, int mode, const void* key, int keyLength, const void* iv);
  ~CAESEncrypter() override;
  int open() override;
  int write(const char* data, int len) override;
  int close() override;

private:
  AesContext* aes;
  unsigned char* input;
  int fill = 0;
  unsigned char* output;
  bool encryptAndPass(const unsigned char* data, int len);
};
