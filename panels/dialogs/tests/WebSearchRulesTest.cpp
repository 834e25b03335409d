// The web-search popup's addresses: the query's encoding and each service's address.
#include <gtest/gtest.h>

#include <string>

#include "panels/dialogs/WebSearchRules.h"

using namespace kv::panels;

TEST(WebSearchRules, AddressesEncodeEveryByteButTheUnreserved) {
  EXPECT_EQ(encodeWebQuery(L"Photo-synthesis_1.0~"), "Photo-synthesis_1.0~");
  EXPECT_EQ(encodeWebQuery(L"a&b#c"), "a%26b%23c");
  // A space becomes %20 and not a plus sign, and a literal % or + is itself escaped, so a receiver
  // that decodes the query gets the same characters back.
  EXPECT_EQ(encodeWebQuery(L"x = 1% + y"), "x%20%3D%201%25%20%2B%20y");
  EXPECT_EQ(encodeWebQuery(L"\xE9t\xE9"), "%C3%A9t%C3%A9");
  EXPECT_EQ(encodeWebQuery(L"\xD55C\xAD6D\xC5B4"), "%ED%95%9C%EA%B5%AD%EC%96%B4");  // nine escapes
  // The two units join into U+1F600 and give one four-byte UTF-8 sequence. Encoding each surrogate
  // by itself would give six bytes.
  EXPECT_EQ(encodeWebQuery(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "%F0%9F%98%80");
  // The unpaired unit turns into U+FFFD, whose UTF-8 bytes are EF BF BD, and the letter after it
  // is kept.
  EXPECT_EQ(encodeWebQuery(std::wstring{wchar_t(0xD83D), L'a'}), "%EF%BF%BDa");  // a lone surrogate

  EXPECT_EQ(webSearchAddress(kWebNaver, L"a b"),
            L"https://search.naver.com/search.naver?sm=mtb_hty.top&where=m&ie=utf8&query=a%20b");
  EXPECT_EQ(webSearchAddress(kWebDaum, L"cell"),
            L"http://search.daum.net/search?w=tot&t__nil_searchbox=btn&sug=&q=cell");
  // Here the query sits behind the #, in the fragment.
  EXPECT_EQ(webSearchAddress(kWebGoogle, L"\xD55C"),
            L"https://www.google.co.kr/webhp?hl=ko#hl=ko&newwindow=1&q=%ED%95%9C");
  // The dictionary repeats the query in both places.
  EXPECT_EQ(webSearchAddress(kWebNaverDictionary, L"a&b"),
            L"http://dic.naver.com/"
            L"search.nhn?dicQuery=a%26b&query=a%26b&target=dic&ie=utf8&query_utf=&isOnlyViewEE=");
}
