// The system's cryptographic random source.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills count bytes from the system's cryptographic random source; false when the
// source cannot be used (output contents are then unspecified).
bool systemRandomBytes(uint8_t* output, size_t count);
