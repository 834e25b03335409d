/*
 * Reads JSON text into a tree of JsonValue by recursive descent, and decodes Base64. parseJson
 * runs one Reader over the text; its value method picks the kind from the first character after
 * white space and calls itself for members and items, moving the shared position p forward. The
 * first failure leaves its message in error and unwinds through the false returns. Numbers stay as
 * written until number() converts them.
 */
#include "tests/support/JsonValue.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Utf8.h"

// A linear search: with duplicate keys the first in the document wins, and a value that is no
// object gives null.
const JsonValue* JsonValue::find(const std::string& key) const {
  for (const auto& m : members) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

double JsonValue::number() const { return strtod(text.c_str(), nullptr); }

bool JsonValue::isInteger() const { return kind == Number && text.find_first_of(".eE") == std::string::npos; }

namespace {

class Reader {
public:
  Reader(const std::string& t) : s(t), p(0) {}
  bool value(JsonValue* out);
  void space() {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\n' || s[p] == '\r' || s[p] == '\t')) ++p;
  }
  std::string error;
  // Refers to the caller's text, which must outlive the reader.
  const std::string& s;
  size_t p;

private:
  bool fail(const char* what) {
    // The first message is kept, so a later failure cannot overwrite it.
    if (error.empty()) error = std::string(what) + " at " + std::to_string(p);
    return false;
  }
  bool literal(const char* word) {
    size_t n = strlen(word);
    // On a mismatch p stays put, so the next word can be tried.
    if (s.compare(p, n, word) != 0) return false;
    p += n;
    return true;
  }
  bool hex4(unsigned* v) {
    if (p + 4 > s.size()) return false;
    *v = (unsigned)strtoul(s.substr(p, 4).c_str(), nullptr, 16);
    p += 4;
    return true;
  }
  bool string(std::string* out) {
    if (s[p] != '"') return fail("string expected");
    ++p;
    for (;;) {
      if (p >= s.size()) return fail("unterminated string");
      char c = s[p++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (p >= s.size()) return fail("bad escape");
      c = s[p++];
      switch (c) {
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'u': {
          unsigned v;
          if (!hex4(&v)) return fail("bad \\u");
          if (v >= 0xD800 && v < 0xDC00 && s.compare(p, 2, "\\u") == 0) {
            p += 2;
            unsigned low;
            if (!hex4(&low)) return fail("bad surrogate");
            // A surrogate pair joins into one code point: D83D and DE00 give 10000 + F400 + 200 =
            // 1F600, all hexadecimal.
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(*out, v);
          break;
        }
        // An escaped quote, backslash or slash stands for itself.
        default:
          *out += c;
          break;
      }
    }
  }
};

bool Reader::value(JsonValue* out) {
  space();
  if (p >= s.size()) return fail("value expected");
  char c = s[p];
  if (c == '{') {
    ++p;
    out->kind = JsonValue::Object;
    space();
    if (p < s.size() && s[p] == '}') {
      ++p;
      return true;
    }
    for (;;) {
      space();
      std::string key;
      if (!string(&key)) return false;
      space();
      if (p >= s.size() || s[p] != ':') return fail("':' expected");
      ++p;
      // The member is added first and filled in place, so a failed parse can leave part of the
      // tree in out.
      out->members.push_back(JsonMember{std::move(key), JsonValue()});
      if (!value(&out->members.back().second)) return false;
      space();
      if (p < s.size() && s[p] == ',') {
        // After a comma another key is required, so {"a":1,} fails.
        ++p;
        continue;
      }
      if (p < s.size() && s[p] == '}') {
        ++p;
        return true;
      }
      return fail("',' or '}' expected");
    }
  }
  if (c == '[') {
    ++p;
    out->kind = JsonValue::Array;
    space();
    if (p < s.size() && s[p] == ']') {
      ++p;
      return true;
    }
    for (;;) {
      out->items.emplace_back();
      if (!value(&out->items.back())) return false;
      space();
      if (p < s.size() && s[p] == ',') {
        ++p;
        continue;
      }
      if (p < s.size() && s[p] == ']') {
        ++p;
        return true;
      }
      return fail("',' or ']' expected");
    }
  }
  if (c == '"') {
    out->kind = JsonValue::String;
    return string(&out->text);
  }
  if (literal("true")) {
    out->kind = JsonValue::Bool;
    out->boolean = true;
    return true;
  }
  if (literal("false")) {
    out->kind = JsonValue::Bool;
    return true;
  }
  // Nothing is set here: a fresh value is already Null.
  if (literal("null")) return true;
  size_t start = p;
  while (p < s.size() && (isdigit((unsigned char)s[p]) || strchr("+-.eE", s[p]))) ++p;
  if (p == start) return fail("unexpected character");
  out->kind = JsonValue::Number;
  out->text = s.substr(start, p - start);
  return true;
}

}  // namespace

bool parseJson(const std::string& text, JsonValue* out, std::string* error) {
  Reader r(text);
  bool good = r.value(out);
  if (!good && error) *error = r.error;
  return good;
}

std::string decodeBase64(const std::string& text) {
  static int table[256];
  static bool ready = false;
  if (!ready) {
    for (int i = 0; i < 256; ++i) table[i] = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[(unsigned char)alphabet[i]] = i;
    ready = true;
  }
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = table[c];
    // Padding, line breaks and other characters outside the alphabet are skipped.
    if (v < 0) continue;
    acc = (acc << 6) | (unsigned)v;
    bits += 6;
    // At most one byte becomes ready per character. "TWE=" gives M after the W with 4 bits left,
    // then a after the E with 2 left, and those 2 are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += (char)((acc >> bits) & 0xFF);
    }
  }
  return out;
}
