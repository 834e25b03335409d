// SHA-256, SHA-384 and SHA-512 (FIPS 180-4) over a whole message: the password hashes of
// the newer PDF security revisions and the writers' encryption. No allocation, no state.
#pragma once

#include <cstdint>

// Each reads the whole message before writing its result, so the result may overlap
// the message. A negative length is taken as 0.
void sha256Digest(const uint8_t* message, int length, uint8_t* hash);  // 32 bytes out
void sha384Digest(const uint8_t* message, int length, uint8_t* hash);  // 48 bytes out
void sha512Digest(const uint8_t* message, int length, uint8_t* hash);  // 64 bytes out
