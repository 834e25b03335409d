/*
 * Runs AES in CBC mode one block at a time on top of the plain block cipher; the key must be
 * expanded and the chain set before the first block, and each call leaves the chain ready for the
 * next.
 */
#include "engine/core/crypto/Aes.h"

#include <cstring>

#include "engine/core/crypto/AesBlock.h"

void aes128ExpandKey(AesEncryptState128* state, const uint8_t* key) {
  aesExpandKey(key, 4, state->roundKeys);
}

void aes128CbcEncryptBlock(AesEncryptState128* state, const uint8_t* input) {
  for (int i = 0; i < 16; ++i) state->state[i] = uint8_t(input[i] ^ state->chain[i]);
  aesEncryptBlock(state->roundKeys, 10, state->state, state->chain);
  std::memcpy(state->output, state->chain, 16);
  state->outputIndex = 0;
}

void aes256ExpandDecryptKey(AesDecryptState256* state, const uint8_t* key) {
  aesExpandKey(key, 8, state->roundKeys);
  aesInvertKey(state->roundKeys, 14);
}

void aes256CbcDecryptBlock(AesDecryptState256* state, const uint8_t* input) {
  // Copy first: input may be the caller's output block or overlap the chain.
  std::memcpy(state->state, input, 16);
  aesDecryptBlock(state->roundKeys, 14, state->state, state->output);
  for (int i = 0; i < 16; ++i) state->output[i] ^= state->chain[i];
  // Updated last, because the XOR above still needs the previous cipher block.
  std::memcpy(state->chain, state->state, 16);
  state->outputIndex = 0;
}
