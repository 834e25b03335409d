#pragma once
#include "writer/encoders/CEncoder.h"

struct z_stream_s;

// zlib deflate. Output leaves in pieces of outputSize bytes (and a last shorter one).
// Errors: 1 short write and 2 deflate error while writing, 3 short write and 4 deflate error
// while closing.
class CFlateEncoder : public CEncoder {
public:
  static const int outputSize = 10240;

  // Level code 0, 1 or 9 gives that level; any other zlib's default.
  CFlateEncoder(CEncoder* nextA, int levelCode);
  ~CFlateEncoder() override;
  int open() override;
  int write(const char* data, int len) override;
  int close() override;

private:
  z_stream_s* zs = nullptr;
  unsigned char* out = nullptr;
  int level;
  void freeState();
};
