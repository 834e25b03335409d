// Form-value formatters: number, currency and percent formats read from format scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/forms/AnnotValueFormat.h"

namespace {

// Turns a script into an owned formatter, or null when create() does not recognize the script,
// which the tests check by comparing with nullptr. The ByteString is gone on return, so the
// formatter cannot rely on it later.
std::unique_ptr<AnnotValueFormat> make(const std::string& script) {
  // c_str() carries no length, so a script holding zero bytes would be cut at the first one;
  // UTF-16 scripts need the constructor that takes a size.
  ByteString s(script.c_str());
  return std::unique_ptr<AnnotValueFormat>(AnnotValueFormat::create(&s));
}

// The displayed text as wide text.
std::wstring formatShown(AnnotValueFormat* f, const wchar_t* value) {
  // The caller owns both results: format() returns a ByteString to delete, and the wide copy is an
  // array for delete[]. The wstring copies the characters before either is freed.
  ByteString* text = f->format(value);
  wchar_t* wide = pdfTextToNewWide(text);
  std::wstring out(wide);
  delete[] wide;
  delete text;
  return out;
}

}  // namespace

// Rounding works on the digits and carries before grouping, so 999.5 with no decimals becomes 1000
// and then 1,000. A count of -1 keeps the decimals as given. Percent values are not multiplied by
// 100: 12.5 shows as 12.5%.
TEST(AnnotValueFormat, FormatsNumbersCurrenciesAndPercentages) {
  struct Case {
    // In AFNumber_Format the second argument picks the separators: 0 gives 1,234.57, 1 drops the
    // grouping, 2 gives 1.234,57 and 3 gives 1234,57. The third picks the negative style: 0 minus
    // sign, 1 red without a sign, 2 parentheses, 3 both red and parentheses.
    const char* script;
    const wchar_t* value;
    std::wstring text;
    bool red;
  } cases[] = {
      {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", L"1234.567", L"$1,234.57", false},
      {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", L"-5", L"-$5.00", false},
      {"AFNumber_Format(2, 0, 2, 0, \"$\", true);", L"-5", L"($5.00)", false},
      {"AFNumber_Format(2, 0, 3, 0, \"$\", true);", L"-5", L"($5.00)", true},
      {"AFNumber_Format(2, 0, 1, 0, \"$\", true);", L"-5", L"$5.00", true},
      {"AFNumber_Format(2, 0, 1, 0, \"$\", true);", L"5", L"$5.00", false},
      {"AFNumber_Format(2, 0, 0, 0, \" EUR\", false);", L"3", L"3.00EUR",
       false},  // the quotes and blanks are trimmed
      {"AFNumber_Format(2, 2, 0, 0, \"\", false);", L"1234567.891", L"1.234.567,89", false},
      {"AFNumber_Format(2, 1, 0, 0, \"\", false);", L"1234567.891", L"1234567.89", false},
      {"AFNumber_Format(2, 3, 0, 0, \"\", false);", L"1234567.891", L"1234567,89", false},
      {"AFNumber_Format(2, 0, 0, 0, \"\", false);", L"9.996", L"10.00", false},
      {"AFNumber_Format(0, 0, 0, 0, \"\", false);", L"999.5", L"1,000", false},
      {"AFNumber_Format(0, 0, 0, 0, \"\", false);", L"999.4", L"999", false},
      {"AFNumber_Format(2, 0, 0, 0, \"\", false);", L"", L"", false},
      {"AFNumber_Format(2, 0, 0, 0, \"\", false);", L"abc", L"0.00", false},
      {"AFNumber_Format(-1, 0, 0, 0, \"\", false);", L"1234.56789", L"1,234.56789", false},
      {"AFNumber_Format(3, 0, 0, 0, \"\", false);", L"1.5.7", L"1.500", false},
      // Digits are never turned into a number: thirty of them keep every digit.
      {"AFNumber_Format(1, 1, 0, 0, \"\", false);", L"123456789012345678901234567890.25",
       L"123456789012345678901234567890.3", false},
      {"AFNumber_Format(2, 0, 0, 0, \"\\u20A9\", true);", L"7", L"\u20A97.00", false},
      {"AFPercent_Format(0, 0)", L"1234.5", L"1,235%", false},
      {"AFPercent_Format(1, 0)", L"12.5", L"12.5%", false},
      {"AFPercent_Format(1, 1)", L"-1234.56", L"-1234.6%", false},
      {"AFPercent_Format(2, 0)", L"99.999", L"100.00%", false},
      // A decimal count from the file is held to 100: two billion would pad to 8 GB.
      {"AFNumber_Format(2000000000, 1, 0, 0, \"\", false);", L"1.5", L"1.5" + std::wstring(99, L'0'), false},
      {"AFPercent_Format(2000000000, 1)", L"0", L"0." + std::wstring(100, L'0') + L"%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto f = make(c.script);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(formatShown(f.get(), c.value), std::wstring(c.text));
    // Read after format(), because red depends on the value as well as the style: style 1 is red
    // for -5 but not for 5.
    EXPECT_EQ(f->isNegativeRed(), c.red);
  }
}

TEST(AnnotValueFormat, RecognizesOnlyCompleteCalls) {
  EXPECT_EQ(make("AFNumber_Format(2, 0, 0, 0, \"$\");"), nullptr);  // five arguments
  EXPECT_EQ(make("AFPercent_Format(1)"), nullptr);
  EXPECT_EQ(make("AFPercent_Format(1, 0, 0)"), nullptr);
  EXPECT_EQ(make("AFDate_FormatEx(\"dd.mm.yyyy\")"), nullptr);
  EXPECT_EQ(make(""), nullptr);
  // The script may be UTF-16 with its byte-order mark.
  std::string utf16 = "\xFE\xFF";
  // Big-endian, as the mark FE FF announces: the zero byte comes first, so 'A' becomes 00 41.
  for (char ch : std::string("AFPercent_Format(0, 0)")) utf16 += std::string(1, '\0') + ch;
  ByteString script(utf16.data(), (int)utf16.size());
  std::unique_ptr<AnnotValueFormat> f(AnnotValueFormat::create(&script));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(formatShown(f.get(), L"5"), L"5%");
  auto number = make("AFNumber_Format(2, 0, 0, 0, \"$\", true);");
  auto* n = static_cast<AnnotValueFormatNumber*>(number.get());
  EXPECT_EQ(n->decimals, 2);
  EXPECT_TRUE(n->currencyPrepend);
  EXPECT_EQ(n->currency, L"$");
}

TEST(AnnotValueFormat, CurrencyEscapesTakeAtMostFourHexDigits) {
  struct Case {
    // Without a hex digit the escape yields U+FFFD, as do zero and the surrogate D800. A backslash
    // before any other character is dropped and the character kept.
    const wchar_t* text;
    const wchar_t* result;
  } cases[] = {
      {L"\\u20A9", L"\u20A9"}, {L"\\u20a9x", L"\u20A9x"}, {L"\\u20A9F", L"\u20A9F"},  // a fifth digit is text
      {L"\\u41", L"A"},        {L"\\u", L"\uFFFD"},       {L"\\uzz", L"\uFFFDzz"},   {L"\\u-41", L"\uFFFD"},
      {L"\\u0000", L"\uFFFD"}, {L"\\uD800", L"\uFFFD"},   {L"a\\$b", L"a$b"},        {L"ab\\", L"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(unescapeCurrency(c.text), std::wstring(c.result));
  }
  // Only the first four of the sixteen digits form the code, so the value cannot overflow; the
  // other twelve stay as text.
  EXPECT_EQ(unescapeCurrency(L"\\uFFFFFFFFFFFFFFFF"), std::wstring(1, (wchar_t)0xFFFF) + L"FFFFFFFFFFFF");
}
