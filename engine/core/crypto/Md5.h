// MD5 (RFC 1321) over a whole message, for key derivation in PDF decryption and for
// document keys. No allocation, no shared state.
#pragma once

#include <cstdint>

// MD5 of length bytes of message into 16 bytes of digest. The whole message is read
// before the digest is written, so digest may overlap message (key derivation hashes a
// buffer into its own first bytes). A negative length is taken as 0.
void md5Digest(const uint8_t* message, int length, uint8_t* digest);

// The MD5 compression function: folds one 64-byte block into the four chaining words.
// Shared with the streaming MD5 context of the encoding library.
void md5Compress(uint32_t state[4], const uint8_t* block);
