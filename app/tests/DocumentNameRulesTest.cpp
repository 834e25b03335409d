#include "app/DocumentNameRules.h"

#include <gtest/gtest.h>

using namespace kv::app;

TEST(DocumentNameRules, DecodeUrlComponent) {
  const struct {
    std::string text;
    std::wstring expected;
  } cases[] = {
      {"%EA%B5%AD%EC%96%B4+1", L"\uAD6D\uC5B4 1"},
      {"a%2fb%2Fc", L"a/b/c"},
      {"100%", L"100%"},    // no digits after the "%": kept as it is
      {"50%2", L"50%2"},    // one digit
      {"%zz%4", L"%zz%4"},  // digits that are not hexadecimal
      {"%41%", L"A%"},
      {"%FF%FEx", L"\uFFFD\uFFFDx"},      // not UTF-8
      {"%ED%A0%80", L"\uFFFD"},           // an encoded surrogate is no character
      {"%F0%9F%98%80", L"\xD83D\xDE00"},  // one character, two UTF-16 units
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUrlComponent(c.text), c.expected) << c.text;
}

TEST(DocumentNameRules, DecodedNamesKeep255Units) {
  EXPECT_EQ(decodeUrlComponent(std::string(1000, 'x')), std::wstring(255, L'x'));
  std::string encoded;
  for (int i = 0; i < 300; ++i) encoded += "%EA%B5%AD";
  EXPECT_EQ(decodeUrlComponent(encoded), std::wstring(255, L'\uAD6D'));
  // A character of two units that would be cut in half is dropped whole.
  std::string astral = std::string(254, 'x') + "%F0%9F%98%80";
  EXPECT_EQ(decodeUrlComponent(astral), std::wstring(254, L'x'));
}

TEST(DocumentNameRules, QueryDocumentName) {
  const struct {
    const wchar_t* url;
    std::wstring expected;
  } cases[] = {
      {L"http://h/b.pdf?x=1&CCN=abc", L"abc"},
      {L"http://h/b.pdf?x=1&ccn=", L""},
      {L"http://h/b.pdf?ccn=abc", L""},  // the first parameter shares its segment with the address
      {L"http://h/b.pdf?a=0&ccn=%EA%B5%AD%EC%96%B4+1", L"\uAD6D\uC5B4 1"},
      {L"http://h/b.pdf?a=0& ccn=x y &ccn=second", L"x y"},  // trimmed, first match wins
      {L"http://h/b.pdf?a=0&=abc&ccnx=1&ccn", L""},
      {L"http://h/b.pdf?a=0&ccn=a=b", L"a=b"},  // split at the first "="
      {L"http://h/b.pdf?a=0&ccn=\uAD6D", L"\uAD6D"},
      {L"", L""},
      {L"&&&", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(urlQueryDocumentName(c.url), c.expected);
}

TEST(DocumentNameRules, PathLiesInFolder) {
  const std::wstring temp = L"C:\\Users\\pupil\\AppData\\Local\\Temp\\";
  const struct {
    const wchar_t* path;
    bool inside;
  } cases[] = {
      {L"C:\\Users\\pupil\\AppData\\Local\\Temp\\kv123.tmp", true},
      {L"c:/users/PUPIL/appdata/local/temp/sub/book.pdf", true},
      {L"C:\\Users\\pupil\\AppData\\Local\\Temp", false},    // the folder itself
      {L"C:\\Users\\pupil\\AppData\\Local\\Temp\\", false},  // the folder itself
      {L"C:\\Users\\pupil\\AppData\\Local\\Temp2\\a.tmp", false},
      {L"C:\\Users\\pupil\\Documents\\math.Tavro", false},
      {L"C:\\Users\\pupil\\AppData\\Local\\Temp\\..\\book.Tavro", false},
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pathLiesInFolder(c.path, temp), c.inside) << std::wstring(c.path).size();
  EXPECT_FALSE(pathLiesInFolder(L"C:\\a.tmp", L""));
}
