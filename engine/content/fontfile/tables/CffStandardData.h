#pragma once
#include <cstdint>

// The published tables of the CFF format: standard strings (SIDs 0..390), the three
// built-in charsets (glyph index to SID) and the two built-in encodings (code to SID).
const int cffStandardStringCount = 391;
extern const char* const cffStandardStrings[cffStandardStringCount];

const int cffISOAdobeCharsetCount = 229;
const int cffExpertCharsetCount = 166;
const int cffExpertSubsetCharsetCount = 87;
extern const uint16_t cffISOAdobeCharset[cffISOAdobeCharsetCount];
extern const uint16_t cffExpertCharset[cffExpertCharsetCount];
extern const uint16_t cffExpertSubsetCharset[cffExpertSubsetCharsetCount];

extern const uint16_t cffStandardEncoding[256];
extern const uint16_t cffExpertEncoding[256];
