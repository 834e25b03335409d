// Table-driven AES block cipher (FIPS-197) shared by the decryption primitives and the
// encoding library. Round keys are 32-bit words, word i taken big-endian from key bytes
// 4i..4i+3, and a block is loaded column by column (byte 4c + r is row r of column c).
#pragma once

#include <cstdint>

// Key expansion for a key of keyWords 32-bit words (4, 6 or 8: AES-128, -192, -256) into
// 4 * (rounds + 1) words of roundKeys (at most 60). Returns the round count (10, 12, 14),
// or 0 for any other key size.
int aesExpandKey(const uint8_t* key, int keyWords, uint32_t* roundKeys);

// Turns encryption round keys into those of the equivalent inverse cipher: InvMixColumns
// of round keys 1 to rounds - 1, in place. Round key order stays as it is.
void aesInvertKey(uint32_t* roundKeys, int rounds);

// One block each; output may be input.
void aesEncryptBlock(const uint32_t* roundKeys, int rounds, const uint8_t* input, uint8_t* output);
void aesDecryptBlock(const uint32_t* invertedRoundKeys, int rounds, const uint8_t* input, uint8_t* output);
