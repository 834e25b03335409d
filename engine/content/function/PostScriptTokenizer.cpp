#include "engine/content/function/PostScriptTokenizer.h"

#include <cstdio>

namespace {

bool psIsSpace(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool psIsDelimiter(int c) {
  return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '{' || c == '}';
}

bool psIsRegular(int c) { return c >= 0 && !psIsSpace(c) && !psIsDelimiter(c); }

}  // namespace

PostScriptTokenizer::PostScriptTokenizer(GetCharFunc getChar, void* source)
    : getChar(getChar), source(source), lookahead(-1) {}

int PostScriptTokenizer::peek() {
  if (lookahead < 0) {
    lookahead = getChar(source);
  }
  return lookahead;
}

int PostScriptTokenizer::take() {
  int c = peek();
  lookahead = -1;
  return c;
}

bool PostScriptTokenizer::getToken(char* buffer, int* length) {
  int n = 0;
  auto store = [&](int c) {
    if (n < maxTokenLength) {
      buffer[n++] = (char)c;
    }
  };

  // White space and comments.
  int c;
  while (true) {
    c = take();
    if (c < 0) {
      buffer[0] = '\0';
      *length = 0;
      return false;
    }
    if (c == '%') {
      do {
        c = take();
      } while (c >= 0 && c != '\n' && c != '\r');
      continue;
    }
    if (!psIsSpace(c)) {
      break;
    }
  }

  store(c);
  if (c == '(') {
    bool backslash = false;
    while ((c = take()) >= 0) {
      store(c);
      if (backslash) {
        backslash = false;
      } else if (c == '\\') {
        backslash = true;
      } else if (c == ')') {
        break;
      }
    }
  } else if (c == '<') {
    while ((c = take()) >= 0) {
      if (!psIsSpace(c)) {
        store(c);
      }
      if (c == '>') {
        break;
      }
    }
  } else if (c != '[' && c != ']') {
    while (psIsRegular(peek())) {
      store(take());
    }
  }
  buffer[n] = '\0';
  *length = n;
  return true;
}

int FileCharSource::next(void* source) {
  FileCharSource* s = (FileCharSource*)source;
  if (s->at == s->end) {
    s->at = 0;
    s->end = fread(s->buffer, 1, sizeof s->buffer, s->file);
    if (s->end == 0) return -1;
  }
  return s->buffer[s->at++];
}

int parseDecimalInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
    ++p;
  }
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= 0x80000000LL) {
      value = value * 10 + (*p - '0');
    }
    ++p;
  }
  if (negative) {
    value = -value;
  }
  if (value > 0x7FFFFFFFLL) {
    return 0x7FFFFFFF;
  }
  if (value < -0x80000000LL) {
    return (int)-0x7FFFFFFF - 1;
  }
  return (int)value;
}

namespace {

int hexValue(int c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

bool parseHexDigits(const char* text, int length, unsigned* value) {
  unsigned long long v = 0;
  for (int i = 0; i < length; ++i) {
    int d = hexValue((unsigned char)text[i]);
    if (d < 0) {
      return false;
    }
    v = (v << 4) | (unsigned)d;
    if (v > 0xFFFFFFFFULL) {
      return false;
    }
  }
  *value = (unsigned)v;
  return true;
}

bool scanHexNumber(const char* text, unsigned* value, int* digits) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
    ++p;
  }
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexValue((unsigned char)p[2]) >= 0) {
    p += 2;
  }
  unsigned long long v = 0;
  int n = 0;
  int d;
  while ((d = hexValue((unsigned char)*p)) >= 0) {
    v = (v << 4) | (unsigned)d;
    if (v > 0xFFFFFFFFULL) {
      v = 0xFFFFFFFFULL;
    }
    ++n;
    ++p;
  }
  if (digits) {
    *digits = n;
  }
  if (n == 0) {
    return false;
  }
  *value = (unsigned)v;
  return true;
}
