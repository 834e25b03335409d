#include "engine/core/crypto/Rc4.h"

void rc4Init(const uint8_t* key, int keyLength, uint8_t* s) {
  if (keyLength < 1) keyLength = 1;
  if (keyLength > 256) keyLength = 256;
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  uint8_t j = 0;
  int k = 0;
  for (int i = 0; i < 256; ++i) {
    j = uint8_t(j + s[i] + (key ? key[k] : 0));
    if (++k == keyLength) k = 0;
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
}

uint8_t rc4CryptByte(uint8_t* s, uint8_t* x, uint8_t* y, uint8_t c) {
  const uint8_t nx = uint8_t(*x + 1);
  const uint8_t sx = s[nx];
  const uint8_t ny = uint8_t(*y + sx);
  const uint8_t sy = s[ny];
  s[nx] = sy;
  s[ny] = sx;
  *x = nx;
  *y = ny;
  return uint8_t(c ^ s[uint8_t(sx + sy)]);
}

void rc4CryptRun(uint8_t* s, uint8_t* xState, uint8_t* yState, uint8_t* output, const uint8_t* input,
                 int count) {
  // The counters live in registers for the whole run: a call per byte through pointers
  // made enciphering a temporary file of a gigabyte take most of a save's time.
  uint8_t x = *xState;
  uint8_t y = *yState;
  for (int i = 0; i < count; ++i) {
    x = uint8_t(x + 1);
    const uint8_t sx = s[x];
    y = uint8_t(y + sx);
    const uint8_t sy = s[y];
    s[x] = sy;
    s[y] = sx;
    output[i] = uint8_t(input[i] ^ s[uint8_t(sx + sy)]);
  }
  *xState = x;
  *yState = y;
}

void rc4CryptBuffer(Rc4BufferState* state, uint8_t* output, const uint8_t* input, int count) {
  rc4CryptRun(state->s, &state->x, &state->y, output, input, count);
}
