/*
 * Checks the wide string helpers for length, bounded copy, search, comparison and number parsing,
 * mostly at their edges: null or empty input, a full buffer, embedded NULs and text that is no
 * number.
 */
#include "engine/core/base/WideString.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideStringTest, LengthCopyFind) {
  EXPECT_EQ(wideStrLen(nullptr), 0);
  EXPECT_EQ(wideStrLen(L"abc"), 3);
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  wideStrCopyN(buf, 4, L"ab", 2);
  EXPECT_EQ(std::wstring(buf), L"ab");
  wchar_t full[3] = {L'x', L'x', L'x'};
  wideStrCopyN(full, 3, L"abcdef", 5);  // stops at the capacity, no room for the NUL
  EXPECT_EQ(std::wstring(full, 3), L"abc");
  wchar_t withNul[6] = {L'x', L'x', L'x', L'x', L'x', L'x'};
  // The count decides, not the first NUL: all three characters are copied and a terminator
  // follows.
  wideStrCopyN(withNul, 6, L"a\0b", 3);
  EXPECT_EQ(std::wstring(withNul, 4), std::wstring(L"a\0b\0", 4));
  const wchar_t* h = L"hello world";
  EXPECT_EQ(wideStrFind(h, L"world"), h + 6);
  EXPECT_EQ(wideStrFind(h, L"worlds"), nullptr);
  EXPECT_EQ(wideStrFind(h, L""), h);
  EXPECT_EQ(wideStrFind(L"", L"a"), nullptr);
}

TEST(WideStringTest, CompareUnsignedAndShorterIsLower) {
  EXPECT_EQ(wideStrCompare(L"abc", L"abc"), 0);
  EXPECT_EQ(wideStrCompare(L"ab", L"abc"), -1);
  EXPECT_EQ(wideStrCompare(L"abd", L"abc"), 1);
  // With a signed 16-bit wchar_t, 0xAC00 would be negative and sort below 'z'; the comparison must
  // be unsigned.
  EXPECT_EQ(wideStrCompare(L"\xAC00", L"z"), 1);
  EXPECT_EQ(wideStrCompareN(L"abX", L"abY", 2), 0);
  EXPECT_EQ(wideStrCompareN(L"abX", L"abY", 3), -1);
  EXPECT_EQ(wideStrCompareN(L"a", L"ab", 5), -1);
}

TEST(WideStringTest, ToInt) {
  EXPECT_EQ(wideStrToInt(L"-12x"), -12);
  // Only a leading minus is accepted; a plus sign or a space stops the parse before any digit,
  // giving 0.
  EXPECT_EQ(wideStrToInt(L"+5"), 0);
  EXPECT_EQ(wideStrToInt(L" 5"), 0);
  EXPECT_EQ(wideStrToInt(L"2024"), 2024);
  EXPECT_EQ(wideStrToInt(L""), 0);
  wideStrToInt(L"99999999999999999999");  // no overflow check, but no undefined behaviour
}
