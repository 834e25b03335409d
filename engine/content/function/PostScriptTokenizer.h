#pragma once

#include <cstddef>
#include <cstdio>

class FileCharSource;

// Splits CMap text (embedded CMap streams, CMap files, ToUnicode CMaps) into PostScript-like
// tokens. It knows just enough syntax for CMaps: comments, strings in parentheses, hex
// strings in angle brackets, the array brackets and runs of regular bytes.
class PostScriptTokenizer {
public:
  // Answers the next byte 0..255 of the source, or -1 at its end.
  typedef int (*GetCharFunc)(void* source);

  // The longest token kept; longer tokens are cut and the rest of them dropped.
  static constexpr int maxTokenLength = 255;

  PostScriptTokenizer(GetCharFunc getChar, void* source);

  // Reads the next token into buffer (maxTokenLength + 1 bytes), NUL-terminated, and stores
  // its length. False, with an empty token, at the end of the input.
  bool getToken(char* buffer, int* length);

  // Reads one plain entry of a cidchar block (codes 1: "<code> cid") or a cidrange block
  // (codes 2: "<low> <high> cid"), the lines that make up the CMap files, when the bytes
  // at hand hold exactly that: white space, the hex codes as runs of 2 to 8 digits of one
  // length without inner white space, the CID as at most 9 decimal digits and then white
  // space. Answers the codes, their byte count and the CID as the tokens would give them;
  // false when the entry has another form (only white space read then), so that the caller
  // reads it token by token.
  bool readPlainCidEntry(int codes, unsigned* code, unsigned* high, int* codeBytes, unsigned* cid);

private:
  GetCharFunc getChar;
  void* source;
  // A file source hands over its blocks, read in place; the bytes of other sources are
  // gathered a few at a time (the tokenizer reads its source to the end).
  FileCharSource* file;
  const unsigned char* at;
  const unsigned char* end;
  unsigned char gathered[256];

  bool refill();
  int peek();
  int take();
};

// The bytes of a C file opened for reading, for the tokenizer (next is its getChar function,
// the source this object): read a block at a time, since fgetc locks the file for every byte,
// which for a CMap file of a few hundred kilobytes costs more than its tokens.
class FileCharSource {
public:
  explicit FileCharSource(FILE* file) : file(file), at(0), end(0) {}
  static int next(void* source);
  // The bytes not yet taken, as one block that counts as taken; false at the end.
  bool nextBlock(const unsigned char** data, const unsigned char** dataEnd);

private:
  FILE* file;
  size_t at, end;
  unsigned char buffer[4096];
};

// Number reading for CMap and configuration text. Input is untrusted: values saturate instead
// of overflowing.

// Like the C library's atoi: optional white space and sign, then decimal digits; the value
// is clamped to the int range.
int parseDecimalInt(const char* text);

// Reads text[0..length) as hexadecimal digits only (0-9, A-F, a-f); an empty text reads as
// 0. False when another character occurs or the value needs more than 32 bits.
bool parseHexDigits(const char* text, int length, unsigned* value);

// Like the C library's sscanf "%x": optional white space, an optional 0x prefix, then the
// longest run of hexadecimal digits (at least one). digits receives the length of that run;
// the value saturates at 0xFFFFFFFF.
bool scanHexNumber(const char* text, unsigned* value, int* digits);
// The same over text[0..length), which need not be NUL-terminated (a NUL byte still ends the
// digits).
bool scanHexNumberIn(const char* text, int length, unsigned* value, int* digits);
