/*
 * Converts annotation values to the text of XFDF attributes and back: flags, colours, numbers,
 * number lists, point paths and border styles. The functions keep no state between calls. Numbers
 * are written through formatFixed and read through scanNumber, whose to_chars and from_chars
 * ignore the locale, so the decimal point stays a point and cannot clash with the comma between
 * items. List readers skip an item they cannot parse, while a tuple fails as a whole.
 */
#include "writer/exchange/XfdfRules.h"

#include <charconv>
#include <cmath>

#include "services/text/HexColor.h"

namespace kv::xfdf {

namespace {

struct FlagWord {
  int bit;
  const wchar_t* word;
};

// Bit 0x100 has no word; "togglenovie" is the spelling both sides of the exchange use.
const FlagWord kFlagWords[] = {
    {0x1, L"invisible"}, {0x2, L"hidden"},    {0x4, L"print"},   {0x8, L"nozoom"},        {0x10, L"norotate"},
    {0x20, L"noview"},   {0x40, L"readonly"}, {0x80, L"locked"}, {0x200, L"togglenovie"},
};

// The index is the style number, 0 to 4, in both directions, so the order must not change.
const wchar_t* const kStyleWords[] = {L"solid", L"dash", L"bevelled", L"inset", L"underline"};

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  // Room for the largest double: 309 digits before the point, plus sign, point and decimals.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return L"0";
  return std::wstring(buffer, result.ptr);
}

// Parses a number at text[pos] (blanks before it skipped); pos moves past it.
bool scanNumber(std::wstring_view text, size_t& pos, double& value) {
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  // Only the characters a decimal number can hold are copied; a longer run is no number a
  // record needs and is refused rather than copied without bound.
  char digits[128];
  size_t n = 0;
  bool negative = false;
  // The sign is taken by hand because from_chars refuses a leading plus.
  if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) negative = text[pos++] == L'-';
  size_t end = pos;
  while (end < text.size()) {
    const wchar_t c = text[end];
    // A sign continues the number only right after an exponent letter: "1e-3" is one number, while
    // "5-3" stops after the 5.
    const bool exponentSign =
        (c == L'+' || c == L'-') && end > pos && (text[end - 1] == L'e' || text[end - 1] == L'E');
    if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || exponentSign)) break;
    if (n + 1 >= sizeof digits) return false;
    digits[n++] = static_cast<char>(c);
    ++end;
  }
  double parsed = 0;
  auto result = std::from_chars(digits, digits + n, parsed, std::chars_format::general);
  if (n == 0 || result.ec != std::errc() || !std::isfinite(parsed)) return false;
  value = negative ? -parsed : parsed;
  // Advances by what from_chars used, not by what was copied: "1.2.3" gives 1.2 and leaves pos at
  // the second point.
  pos += static_cast<size_t>(result.ptr - digits);
  return true;
}

// Calls f on each item between separators, trimmed; empty items are skipped.
template <typename F>
void forEachItem(std::wstring_view text, wchar_t separator, F f) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view item = trimBlanks(text.substr(start, end - start));
    if (!item.empty()) f(item);
    // After the last item this passes text.size(), which ends the loop.
    start = end + 1;
  }
}

}  // namespace

// The result points into the caller's text, which must outlive it.
std::wstring_view trimBlanks(std::wstring_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring flagWords(int flags) {
  std::wstring out;
  for (const FlagWord& f : kFlagWords) {
    if (!(flags & f.bit)) continue;
    if (!out.empty()) out += L',';
    out += f.word;
  }
  return out;
}

// Words are searched for anywhere in the text, so order and separators do not matter but case
// does: "print,readonly" gives 0x44. "togglenovie" does not contain "noview", so it sets 0x200
// alone.
int parseFlagWords(std::wstring_view text) {
  int flags = 0;
  for (const FlagWord& f : kFlagWords)
    if (text.find(f.word) != std::wstring_view::npos) flags |= f.bit;
  return flags;
}

std::wstring formatColor(int32_t colorRef) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring out = L"#";
  for (int component = 0; component < 3; ++component) {
    // The lowest byte comes first and the top byte is ignored: 0x336699 becomes "#996633".
    const unsigned byte = (static_cast<uint32_t>(colorRef) >> (8 * component)) & 0xFF;
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

int32_t readColor(std::wstring_view text) {
  if (text.empty()) return kNoColor;
  return static_cast<int32_t>(services::parseHexColor(text));
}

std::wstring formatNumber(double value) { return formatFixed(value, 6); }
std::wstring formatNumber3(double value) { return formatFixed(value, 3); }

// Text after the number is ignored, so "12pt" reads as 12; on failure value is left unchanged.
bool parseNumber(std::wstring_view text, double& value) {
  size_t pos = 0;
  return scanNumber(text, pos, value);
}

std::wstring formatNumberList(const double* values, size_t count) {
  std::wstring out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += L',';
    out += formatNumber(values[i]);
  }
  return out;
}

// The result can be shorter than the list: "3,x,2" gives 3 and 2.
std::vector<double> parseNumberList(std::wstring_view text) {
  std::vector<double> values;
  forEachItem(text, L',', [&](std::wstring_view item) {
    double v;
    if (parseNumber(item, v)) values.push_back(v);
  });
  return values;
}

std::vector<double> parseDashes(const std::wstring* text) {
  // Null, meaning no text at all, gives a single dash of 3, whereas an empty text gives no dashes.
  if (!text) return {3.0};
  return parseNumberList(*text);
}

bool parseNumberTuple(std::wstring_view text, double* out, int count) {
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (i) {
      // The comma must follow the number directly; blanks are accepted only after it. On failure,
      // earlier entries of out are already overwritten.
      if (pos >= text.size() || text[pos] != L',') return false;
      ++pos;
    }
    if (!scanNumber(text, pos, out[i])) return false;
  }
  return true;
}

std::wstring formatGesture(const std::vector<double>& xy) {
  std::wstring out;
  // Steps by whole points, so an odd last value is dropped, and i + 1 keeps an empty vector from
  // underflowing.
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    if (i) out += L';';
    out += formatNumber(xy[i]) + L',' + formatNumber(xy[i + 1]);
  }
  return out;
}

std::vector<double> parseGesture(std::wstring_view text) {
  std::vector<double> xy;
  forEachItem(text, L';', [&](std::wstring_view item) {
    double p[2];
    // A malformed point is left out and its neighbours kept, so the result always holds complete
    // x, y pairs.
    if (parseNumberTuple(item, p, 2)) {
      xy.push_back(p[0]);
      xy.push_back(p[1]);
    }
  });
  return xy;
}

std::wstring styleWord(int style) { return style >= 0 && style < 5 ? kStyleWords[style] : L""; }

int parseStyleWord(std::wstring_view text) {
  for (int i = 0; i < 5; ++i)
    if (text == kStyleWords[i]) return i;
  // An unknown or empty word reads as solid.
  return 0;
}

}  // namespace kv::xfdf
