#pragma once
// The byte classes of PostScript text (Type 1 programs, CMaps): white space, and the
// delimiters that end a name or a number without being white.

#include <initializer_list>

struct PostScriptCharClasses {
  unsigned char of[256] = {};  // 1 white space, 2 a delimiter, 0 a regular byte
  constexpr PostScriptCharClasses() {
    for (unsigned char c : {' ', '\t', '\r', '\n', '\f', '\0'}) of[c] = 1;
    for (unsigned char c : {'/', '(', ')', '<', '>', '[', ']', '{', '}', '%'}) of[c] = 2;
  }
};
inline constexpr PostScriptCharClasses postScriptCharClasses;

inline bool isPostScriptSpace(unsigned char c) { return postScriptCharClasses.of[c] == 1; }
// White space or a delimiter: a byte that ends a regular token.
inline bool endsPostScriptToken(unsigned char c) { return postScriptCharClasses.of[c] != 0; }
