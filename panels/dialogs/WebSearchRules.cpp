/*
 * Builds the address that opens a web search for a text. webSearchAddress passes the text to
 * encodeWebQuery, which joins UTF-16 units into code points, has appendQueryUtf8 turn each into
 * UTF-8 bytes and then escapes the bytes. The result is plain ASCII, so it can be widened
 * character by character and joined to the service's fixed text. No state is kept between calls.
 */
#include "panels/dialogs/WebSearchRules.h"

#include <cstdint>

namespace kv::panels {

namespace {

// Checks nothing itself: encodeWebQuery has already replaced surrogates and values above 0x10FFFF.
// U+AC00, for example, takes the three-byte branch and gives EA B0 80.
void appendQueryUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string encodeWebQuery(const std::wstring& query) {
  std::string utf8;
  for (size_t i = 0; i < query.size(); ++i) {
    uint32_t c = static_cast<uint32_t>(query[i]);
    if (c >= 0xD800 && c < 0xDC00) {
      // A high surrogate at the very end gets 0 as its partner, which fails the range test below.
      const uint32_t low = i + 1 < query.size() ? static_cast<uint32_t>(query[i + 1]) : 0;
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i skips the low
        // half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if ((c >= 0xDC00 && c < 0xE000) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    appendQueryUtf8(utf8, c);
  }
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  // The bytes must be unsigned, or b >> 4 could be a negative index into hex.
  for (unsigned char b : utf8) {
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~';
    if (keep) {
      out += static_cast<char>(b);
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

std::wstring webSearchAddress(WebSearchService service, const std::wstring& query) {
  const std::string encoded = encodeWebQuery(query);
  const std::wstring q(encoded.begin(), encoded.end());
  switch (service) {
    case kWebNaver:
      return L"https://search.naver.com/search.naver?sm=mtb_hty.top&where=m&ie=utf8&query=" + q;
    case kWebDaum:
      return L"http://search.daum.net/search?w=tot&t__nil_searchbox=btn&sug=&q=" + q;
    case kWebGoogle:
      return L"https://www.google.co.kr/webhp?hl=ko#hl=ko&newwindow=1&q=" + q;
    case kWebNaverDictionary:
    // A value outside the enum also gets the dictionary's address.
    default:
      return L"http://dic.naver.com/search.nhn?dicQuery=" + q + L"&query=" + q +
             L"&target=dic&ie=utf8&query_utf=&isOnlyViewEE=";
  }
}

}  // namespace kv::panels
