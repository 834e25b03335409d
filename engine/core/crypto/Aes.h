// The AES pieces of the newer PDF password hashes: AES-128-CBC encryption of the
// iterated hash rounds and AES-256-CBC decryption of the 32-byte encrypted file keys.
// Stream and string decryption use the encoding library's AES contexts instead.
#pragma once

#include <cstdint>

struct AesEncryptState128 {
  uint32_t roundKeys[44];  // round keys 0 to 10
  uint8_t state[16];       // working block
  uint8_t chain[16];       // chaining block: the IV before the first block, set by the caller
  uint8_t output[16];      // last cipher block
  int outputIndex;
};

struct AesDecryptState256 {
  uint32_t roundKeys[60];  // round keys 0 to 14, InvMixColumns applied to keys 1 to 13
  uint8_t state[16];
  uint8_t chain[16];   // previous cipher block: zero before the first, set by the caller
  uint8_t output[16];  // last plain block
  int outputIndex;
};

void aes128ExpandKey(AesEncryptState128* state, const uint8_t* key);

// input XOR chain, encrypted; the result goes to both chain and output; outputIndex = 0.
void aes128CbcEncryptBlock(AesEncryptState128* state, const uint8_t* input);

void aes256ExpandDecryptKey(AesDecryptState256* state, const uint8_t* key);

// Decrypted input XOR chain goes to output, input becomes chain; outputIndex = 0.
// Removes no padding: the encrypted keys it serves are exactly two blocks.
void aes256CbcDecryptBlock(AesDecryptState256* state, const uint8_t* input);
