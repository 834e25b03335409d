/*
 * Scores how alike two texts are, from 0 to 1, once TextCodePoints has decoded them and dropped
 * white space. Both scores are twice the number of matched characters over the two lengths
 * together; OrderedSimilarity needs the matches in the same order, UnorderedSimilarity does not.
 */
#include "tests/support/TextSimilarity.h"

#include <algorithm>
#include <map>
#include <unordered_map>

std::vector<uint32_t> TextCodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    uint32_t u;
    int n;
    if (c < 0x80) {
      u = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      u = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      u = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      u = c & 0x07;
      n = 4;
    } else {
      u = 0xFFFD;
      n = 1;
    }
    // A sequence cut off by the end of the string is decoded from the bytes there are, so the loop
    // below stays inside s.
    if (i + n > s.size()) n = (int)(s.size() - i);
    for (int k = 1; k < n; ++k) u = (u << 6) | ((unsigned char)s[i + k] & 0x3F);
    i += n;
    bool space = u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0xA0 ||
                 (u >= 0x2000 && u <= 0x200B) || u == 0x3000;
    // U+FFFD marks a glyph without a known character; the viewer keeps such glyphs as spaces.
    if (!space && u != 0xFFFD) out.push_back(u);
  }
  return out;
}

double OrderedSimilarity(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.empty() && b.empty()) return 1;
  if (a.empty() || b.empty()) return 0;
  // Bit-parallel longest common subsequence: one bit per character of a, one pass per
  // character of b.
  size_t words = (a.size() + 63) / 64;
  std::unordered_map<uint32_t, std::vector<uint64_t>> masks;
  for (size_t i = 0; i < a.size(); ++i) {
    std::vector<uint64_t>& m = masks[a[i]];
    if (m.empty()) m.assign(words, 0);
    m[i / 64] |= 1ull << (i % 64);
  }
  // A cleared bit marks a matched step, so the zeros at the end count the common subsequence. For
  // a = abc and b = ac, the low bits go 111, 110, 010: two zeros, score 2 * 2 / 5 = 0.8.
  std::vector<uint64_t> s(words, ~0ull);
  for (uint32_t c : b) {
    auto it = masks.find(c);
    if (it == masks.end()) continue;
    const std::vector<uint64_t>& m = it->second;
    uint64_t carry = 0;
    for (size_t w = 0; w < words; ++w) {
      uint64_t u = s[w] & m[w];
      uint64_t sum = s[w] + u;
      uint64_t out = sum + carry;
      // Either addition can wrap; the carry makes the words act as one long number.
      uint64_t nextCarry = (sum < s[w]) || (out < sum) ? 1 : 0;
      s[w] = out | (s[w] & ~u);
      carry = nextCarry;
    }
  }
  size_t zeros = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!((s[i / 64] >> (i % 64)) & 1)) ++zeros;
  }
  return 2.0 * (double)zeros / (double)(a.size() + b.size());
}

double UnorderedSimilarity(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.empty() && b.empty()) return 1;
  std::map<uint32_t, long> counts;
  for (uint32_t c : a) ++counts[c];
  long common = 0;
  for (uint32_t c : b) {
    auto it = counts.find(c);
    // Each character of a is used up once: aab against abb shares one a and one b, giving 4 / 6.
    if (it != counts.end() && it->second > 0) {
      --it->second;
      ++common;
    }
  }
  return 2.0 * (double)common / (double)(a.size() + b.size());
}
