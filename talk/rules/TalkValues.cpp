/*
 * Prepares and checks single values, and reads attribute texts, without keeping state.
 * CheckFieldValue judges a value and, when repairing, shortens it with CutToSize, the same cut
 * that ContentsValueText applies, so a repaired value passes through the later cut unchanged.
 * Sizes that are zero or negative switch the length rules off in both.
 */
#include "talk/rules/TalkValues.h"

#include <climits>

#include "services/xml/XmlRules.h"

namespace kv::talk {

std::wstring CutToSize(std::wstring_view value, int size) {
  // LimitsValues comes first so that a negative size is never cast to a huge size_t.
  if (!LimitsValues(size) || value.size() <= static_cast<size_t>(size)) return std::wstring(value);
  size_t end = static_cast<size_t>(size);
  const unsigned last = static_cast<unsigned>(value[end - 1]);
  // With size 3, two letters and a surrogate pair are cut to the two letters, one unit below the
  // size.
  if (last >= 0xD800 && last <= 0xDBFF) --end;  // a high surrogate whose low half is cut off
  return std::wstring(value.substr(0, end));
}

std::wstring EscapeCdataEnd(std::wstring_view value) {
  std::wstring out;
  out.reserve(value.size());
  size_t from = 0;
  for (;;) {
    const size_t at = value.find(L"]]>", from);
    if (at == std::wstring_view::npos) break;
    out.append(value.substr(from, at - from));
    out.append(L"]] >");
    // Resumes after the whole match; "]]]>" matches at 1 and becomes "]]] >".
    from = at + 3;
  }
  out.append(value.substr(from));
  return out;
}

std::wstring ContentsValueText(std::wstring_view value, int size) {
  // Cutting first makes the size count the value's own units; the blanks added by escaping may
  // take the result past it.
  return EscapeCdataEnd(CutToSize(value, size));
}

FieldVerdict CheckFieldValue(std::wstring_view value, int size, bool mandatory, bool repair) {
  FieldVerdict verdict;
  if (value.empty()) {
    if (!mandatory) return verdict;
    if (!repair) {
      verdict.result = -3;
      return verdict;
    }
    // The result keeps its initial 1, so a caller has to look at store to notice a repair.
    verdict.store = true;
    verdict.value = L" ";
    return verdict;
  }
  if (LimitsValues(size) && value.size() > static_cast<size_t>(size)) {
    if (!repair) {
      verdict.result = -1;
      return verdict;
    }
    verdict.store = true;
    verdict.value = CutToSize(value, size);
  }
  return verdict;
}

std::wstring TrimTrailingBlanks(std::wstring_view value) {
  size_t end = value.size();
  while (end > 0) {
    const wchar_t c = value[end - 1];
    if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') break;
    --end;
  }
  return std::wstring(value.substr(0, end));
}

// The null test has to precede the call, which receives the bare pointer.
bool IsYes(const wchar_t* text) { return text && kv::xml::attributeBool(text); }

int ReadDecimal(const wchar_t* text) {
  if (!text) return 0;
  while (*text == L' ' || *text == L'\t' || *text == L'\r' || *text == L'\n') ++text;
  bool negative = false;
  // Steps past either sign, but only "-" sets negative.
  if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    // Past the int range the value stays clamped, however many digits follow.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*text - L'0');
  }
  // Negating before clamping lets -2147483648 through exactly, while +2147483648 becomes INT_MAX.
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace kv::talk
