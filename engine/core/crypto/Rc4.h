// RC4 for PDF decryption: key schedule, one generator step for strings, and a buffer
// form whose keystream runs on across calls for streams decrypted in refills.
#pragma once

#include <cstdint>

// The permutation and the two position counters of a stream being decrypted; the
// counters start at 0 after rc4Init.
struct Rc4BufferState {
  uint8_t s[256];
  uint8_t x;
  uint8_t y;
};

// Key scheduling into the 256-byte permutation s. keyLength is 1 to 256; a length
// outside that range is clamped into it so that the key is never read out of bounds.
void rc4Init(const uint8_t* key, int keyLength, uint8_t* s);

// One generator step on s with the counters x and y; returns c XOR the keystream byte.
uint8_t rc4CryptByte(uint8_t* s, uint8_t* x, uint8_t* y, uint8_t c);

// count generator steps: output[i] = input[i] XOR keystream. output may be input.
// The counters are read from and written back to the state. A negative count does nothing.
void rc4CryptBuffer(Rc4BufferState* state, uint8_t* output, const uint8_t* input, int count);

// The same on a permutation and counters kept elsewhere (*x and *y are read and written back).
void rc4CryptRun(uint8_t* s, uint8_t* x, uint8_t* y, uint8_t* output, const uint8_t* input, int count);
