/*
 * Recognizes a number or percent format call in a field's script and turns typed values into
 * display text. create picks the subclass by searching the script; the subclass constructor reads
 * the call's arguments and sets valid, and a formatter left invalid is deleted before the caller
 * sees it. Both format overrides send the value through splitAndRound, group the integer digits if
 * the separator style asks for it, and then add decimals, sign and currency or percent sign.
 * Rounding is a carry through digit characters. The number formatter also remembers the sign of
 * its last value, which isNegativeRed reads afterwards.
 */
#include "engine/document/forms/AnnotValueFormat.h"

#include <algorithm>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/WideString.h"
#include "engine/core/objects/PdfTextString.h"

AnnotValueFormat* AnnotValueFormat::create(const ByteString* script) {
  if (!script) return nullptr;
  AnnotValueFormat* result = nullptr;
  // The number call is looked for first, so a script holding both calls gets the number format.
  if (findWideInPdfText(script, L"AFNumber_Format(") >= 0)
    result = new AnnotValueFormatNumber(script);
  else if (findWideInPdfText(script, L"AFPercent_Format(") >= 0)
    result = new AnnotValueFormatPercent(script);
  if (result && !result->isValid()) {
    delete result;
    result = nullptr;
  }
  return result;
}

ByteString* AnnotValueFormat::format(const wchar_t* value) {
  return makePdfTextString(value ? value : L"", nullptr);
}

static bool isTrimmed(wchar_t c) {
  return c == ' ' || c == 7 || c == 8 || c == 12 || c == '\n' || c == '\r' || c == '\t' || c == 11 ||
         c == '"';
}

// Splits everything after the call, not just up to its closing parenthesis, so the last piece
// keeps the parenthesis and what follows. The script text AFNumber_Format(2, 0, 0, 0, "$", true);
// gives the pieces 2, 0, 0, 0, $ and true);
std::vector<std::wstring> AnnotValueFormat::arguments(const ByteString* script, const wchar_t* call) {
  std::vector<std::wstring> pieces;
  wchar_t* wide = pdfTextToNewWide(script);
  // The match points into wide, so the buffer is freed only after rest has copied the tail.
  const wchar_t* at = wideStrFind(wide, call);
  if (at) {
    std::wstring rest(at + wideStrLen(call));
    size_t start = 0;
    while (true) {
      size_t comma = rest.find(L',', start);
      std::wstring piece =
          rest.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
      size_t b = 0, e = piece.size();
      while (b < e && isTrimmed(piece[b])) ++b;
      while (e > b && isTrimmed(piece[e - 1])) --e;
      pieces.push_back(piece.substr(b, e - b));
      // The piece after the last comma is stored before the loop ends. A call that is found
      // therefore gives at least one piece, perhaps empty, and an absent call gives none.
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
  }
  delete[] wide;
  return pieces;
}

static int hexValue(wchar_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::wstring unescapeCurrency(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= text.size()) break;
    wchar_t next = text[++i];
    if (next != 'u') {
      out += next;
      continue;
    }
    bool minus = i + 1 < text.size() && text[i + 1] == '-';
    if (minus) ++i;
    // At most four digits: a longer run would overflow and could name no UTF-16 character.
    int code = 0, digits = 0;
    while (digits < 4 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
      code = code * 16 + hexValue(text[++i]);
      ++digits;
    }
    // A zero would end the text early where it is later passed on as a C string, and a lone
    // surrogate is no character.
    bool usable = digits > 0 && !minus && code != 0 && (code < 0xD800 || code > 0xDFFF);
    out += usable ? (wchar_t)code : (wchar_t)0xFFFD;
  }
  return out;
}

// Drops signs, spaces and grouping marks: "-1,234" becomes "1234". Callers have to read the sign
// from the original value.
static std::wstring keepDigits(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Adds 1 to a digit string; true when the carry left the first digit.
static bool increment(std::wstring* digits) {
  // The index is tested before it is decremented, so the unsigned counter stops after position 0.
  // "129" becomes "130" and returns false; "99" becomes "00" and returns true.
  for (size_t i = digits->size(); i-- > 0;) {
    if ((*digits)[i] == '9') {
      (*digits)[i] = '0';
    } else {
      ++(*digits)[i];
      return false;
    }
  }
  return true;
}

static void roundUpInteger(std::wstring* integer) {
  // After a carry out of the first digit all digits are zero, so a leading 1 completes the number:
  // "999", "000", "1000".
  if (increment(integer)) integer->insert(0, L"1");
}

void AnnotValueFormat::splitAndRound(const std::wstring& value, int decimals, std::wstring* integer,
                                     std::wstring* fraction) {
  // Without a dot the position is npos, and substr then takes the whole value as the integer part.
  size_t dot = value.find(L'.');
  *integer = keepDigits(value.substr(0, dot));
  if (dot != std::wstring::npos) {
    // Digits after a second dot are ignored: "1.2.3" gives integer 1 and fraction 2.
    size_t second = value.find(L'.', dot + 1);
    *fraction = keepDigits(
        value.substr(dot + 1, second == std::wstring::npos ? std::wstring::npos : second - dot - 1));
  } else {
    fraction->clear();
  }
  // Filling empty parts with 0 makes ".5" show a leading zero and lets the rounding below index
  // the first fraction digit.
  if (integer->empty()) *integer = L"0";
  if (fraction->empty()) *fraction = L"0";
  if (decimals > 0) {
    if ((int)fraction->size() > decimals) {
      // The first dropped digit alone decides the rounding and must be read before the resize.
      // "2.996" with two decimals cuts at 6, "99" carries to "00", and the integer becomes 3.
      wchar_t cut = (*fraction)[decimals];
      fraction->resize(decimals);
      if (cut > '4' && increment(fraction)) roundUpInteger(integer);
    } else {
      fraction->append(decimals - fraction->size(), L'0');
    }
  } else if (decimals == 0) {
    // The fraction is left unrounded here, because both formats omit it when decimals is 0.
    if ((*fraction)[0] > '4') roundUpInteger(integer);
  }
}

void AnnotValueFormat::group(std::wstring* digits, const std::wstring& separator) {
  size_t start = !digits->empty() && (*digits)[0] == '-' ? 1 : 0;
  std::wstring out = digits->substr(0, start);
  size_t n = digits->size() - start;
  for (size_t i = 0; i < n; ++i) {
    // A separator goes in wherever a multiple of three digits remains: "1234567" gets one before 2
    // and one before 5. The test on i keeps "123" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += (*digits)[start + i];
  }
  *digits = out;
}

static int toInt(const std::wstring& piece) { return wideStrToInt(piece.c_str()); }

// The decimals a format may ask for. The script functions behind these formats give at most
// 100 (as a number's fixed-point text does); a file asking for billions would have every
// value padded to gigabytes of zeros.
static const int maxDecimals = 100;
// Only the upper end is capped; a negative count passes through to splitAndRound, which then
// neither cuts nor pads.
static int decimalCount(const std::wstring& piece) { return std::min(toInt(piece), maxDecimals); }

AnnotValueFormatNumber::AnnotValueFormatNumber(const ByteString* script) {
  std::vector<std::wstring> pieces = arguments(script, L"AFNumber_Format(");
  if (pieces.size() > 0) decimals = decimalCount(pieces[0]);
  if (pieces.size() > 1) sepStyle = toInt(pieces[1]);
  if (pieces.size() > 2) negStyle = toInt(pieces[2]);
  if (pieces.size() > 4) currency = unescapeCurrency(pieces[4]);
  // The last argument still carries its parenthesis, as in "true);", so the word is searched for
  // and not compared.
  if (pieces.size() > 5) currencyPrepend = pieces[5].find(L"true") != std::wstring::npos;
  // Styles 0 and 1 give 1,234.56 and 1234.56; styles 2 and 3 give 1.234,56 and 1234,56.
  thousandsSep = sepStyle > 1 ? L"." : L",";
  decimalPoint = sepStyle > 1 ? L"," : L".";
  valid = pieces.size() >= 6;
}

ByteString* AnnotValueFormatNumber::format(const wchar_t* valueText) {
  std::wstring value(valueText ? valueText : L"");
  // Set before the early return, so an emptied field also clears the red state of the value before
  // it.
  negative = !value.empty() && value[0] == '-';
  if (value.empty()) return makePdfTextString(L"", nullptr);
  std::wstring integer, fraction;
  splitAndRound(value, decimals, &integer, &fraction);
  if (sepStyle == 0 || sepStyle == 2) group(&integer, thousandsSep);
  std::wstring text = integer;
  if (decimals != 0) text += decimalPoint + fraction;
  // Currency is joined before the sign, which puts the sign outside it: -$5.00 or ($5.00).
  if (!currency.empty()) text = currencyPrepend ? currency + text : text + currency;
  if (negative) {
    // Styles 2 and 3 use parentheses. Style 1 adds no mark at all and leaves the red colour,
    // reported by isNegativeRed, as the only sign.
    if (negStyle == 2 || negStyle == 3)
      text = L"(" + text + L")";
    else if (negStyle != 1)
      text = L"-" + text;
  }
  return makePdfTextString(text.c_str(), nullptr);
}

AnnotValueFormatPercent::AnnotValueFormatPercent(const ByteString* script) {
  std::vector<std::wstring> pieces = arguments(script, L"AFPercent_Format(");
  if (pieces.size() > 0) decimals = decimalCount(pieces[0]);
  if (pieces.size() > 1) sepStyle = toInt(pieces[1]);
  valid = pieces.size() == 2;
}

ByteString* AnnotValueFormatPercent::format(const wchar_t* valueText) {
  std::wstring value(valueText ? valueText : L"");
  if (value.empty()) return makePdfTextString(L"", nullptr);
  // splitAndRound drops the sign with the other non-digits, so it is noted here and put back
  // before the percent sign is added.
  bool negative = value[0] == '-';
  std::wstring integer, fraction;
  splitAndRound(value, decimals, &integer, &fraction);
  if (sepStyle == 0) group(&integer, L",");
  std::wstring text = integer;
  if (decimals != 0) text += L"." + fraction;
  if (negative) text = L"-" + text;
  text += L"%";
  return makePdfTextString(text.c_str(), nullptr);
}
