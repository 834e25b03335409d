#pragma once
// The code tables of T.4/T.6 fax coding as direct lookup tables: an index made of the next
// bits of the data (most significant first) gives the length of the code that starts there
// and what it means; a length of 0 means no code starts with those bits.

struct CCITTCode {
  short bits;   // length of the code, 0 for none
  short value;  // run length, or a CCITTTwoDimMode
};

enum CCITTTwoDimMode {
  ccittPass = 0,
  ccittHorizontal,
  ccittVertical0,
  ccittVerticalR1,
  ccittVerticalL1,
  ccittVerticalR2,
  ccittVerticalL2,
  ccittVerticalR3,
  ccittVerticalL3
};

struct CCITTCodeTables {
  static const int twoDimBits = 7;
  static const int whiteBits = 12;
  static const int blackBits = 13;
  CCITTCode twoDim[1 << twoDimBits];
  CCITTCode white[1 << whiteBits];
  CCITTCode black[1 << blackBits];
};

// Built once, on first use; read-only afterwards.
const CCITTCodeTables& ccittCodeTables();
