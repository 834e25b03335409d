// The system's cryptographic random source, and the local time that the encoding
// library hashes when that source is not available.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills count bytes from the system's cryptographic random source; false when the
// source cannot be used (output contents are then unspecified).
bool systemRandomBytes(uint8_t* output, size_t count);

// The current local time as nine ints: seconds, minutes, hours, day of month, month 0 to
// 11, years since 1900, day of week, day of year, daylight-saving flag.
void localTimeFields(int32_t fields[9]);
