// RC4 of the encoding library (the file block cache enciphers its temporary file with it).
#include "engine/core/crypto/QzEncLib.h"

#include "engine/core/crypto/Rc4.h"

void QzEncRc4Init(Rc4State* state, const uint8_t* key, int keyLength) {
  state->x = 0;
  state->y = 0;
  rc4Init(key, keyLength, state->s);
}

void QzEncRc4Crypt(Rc4State* state, uint8_t* output, const uint8_t* input, int count) {
  // The counters are ints here; keep them within a byte whatever a caller stored.
  uint8_t x = uint8_t(state->x);
  uint8_t y = uint8_t(state->y);
  rc4CryptRun(state->s, &x, &y, output, input, count);
  state->x = x;
  state->y = y;
}
