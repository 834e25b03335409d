#pragma once
// The token loop that CMap files and ToUnicode CMaps share.

#include <cstring>

#include "engine/content/function/PostScriptTokenizer.h"

// Walks the tokens of a CMap, each with the one before it: handle(previous, token, tokenizer)
// returns true when it used the pair (an operator and its operand, or the start of a block it
// read to its end), and the walk then starts over from the next token; false moves on by one
// token. Tokens are NUL-terminated.
template <class Handler>
void walkCMapTokens(PostScriptTokenizer::GetCharFunc getChar, void* source, Handler handle) {
  PostScriptTokenizer tokenizer(getChar, source);
  char t1[PostScriptTokenizer::maxTokenLength + 1];
  char t2[PostScriptTokenizer::maxTokenLength + 1];
  int n1, n2;
  if (!tokenizer.getToken(t1, &n1)) {
    return;
  }
  while (tokenizer.getToken(t2, &n2)) {
    if (!handle((const char*)t1, (const char*)t2, &tokenizer)) {
      memcpy(t1, t2, (size_t)n2 + 1);
      n1 = n2;
    } else if (!tokenizer.getToken(t1, &n1)) {
      break;
    }
  }
}
