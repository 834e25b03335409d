#pragma once
#include <string>
#include <vector>

class ByteString;

// The display format of a text field, recognized in its format script (AFNumber_Format or
// AFPercent_Format calls): turns the typed value into the displayed text. The value's digits
// are formatted as text, never converted to a number, so any length keeps its precision.
class AnnotValueFormat {
public:
  virtual ~AnnotValueFormat() {}
  // A formatter for the script (a PDF text string), null when it names none or its arguments
  // are not usable. The caller owns it.
  static AnnotValueFormat* create(const ByteString* script);
  // A new PDF text string with the displayed text of the value.
  virtual ByteString* format(const wchar_t* value);
  // Whether the last formatted value is to be shown in red.
  virtual bool isNegativeRed() const { return false; }
  virtual bool isValid() const { return valid; }

protected:
  bool valid = false;

  // The arguments after the call's opening parenthesis, split at commas and trimmed.
  static std::vector<std::wstring> arguments(const ByteString* script, const wchar_t* call);
  // Steps shared by both formats: the integer and fraction digits of the value, rounded to
  // decimals (negative: as typed).
  static void splitAndRound(const std::wstring& value, int decimals, std::wstring* integer,
                            std::wstring* fraction);
  static void group(std::wstring* digits, const std::wstring& separator);
};

class AnnotValueFormatNumber : public AnnotValueFormat {
public:
  explicit AnnotValueFormatNumber(const ByteString* script);
  ByteString* format(const wchar_t* value) override;
  bool isNegativeRed() const override { return negative && (negStyle & 1); }

  int decimals = -1;
  int sepStyle = 0;
  int negStyle = 0;
  std::wstring currency;
  bool currencyPrepend = false;
  std::wstring thousandsSep;
  std::wstring decimalPoint;
  bool negative = false;
};

class AnnotValueFormatPercent : public AnnotValueFormat {
public:
  explicit AnnotValueFormatPercent(const ByteString* script);
  ByteString* format(const wchar_t* value) override;

  int decimals = -1;
  int sepStyle = 0;
};

// The text of a currency argument: "\u" with up to four hexadecimal digits gives that
// character (U+FFFD when it gives none that text can hold), a backslash before any other
// character gives that character, a backslash at the end ends the text.
std::wstring unescapeCurrency(const std::wstring& text);
