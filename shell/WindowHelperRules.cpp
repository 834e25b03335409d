/*
 * Converts, splits and compares the texts behind the window helpers, without system calls or
 * shared state. The hexadecimal functions work on digit pairs, and the filter functions fit
 * together: splitFilterString makes the "description|pattern|" items that findFilterIndex
 * searches. The splitting itself is left to the file services' splitString.
 */
#include "shell/WindowHelperRules.h"

#include "services/files/FileRules.h"

namespace kv::app {

namespace {

// Only A to Z change, so comparisons do not depend on the locale; accented letters in different
// cases stay different.
wchar_t lowerAsciiChar(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring lowered(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = lowerAsciiChar(c);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> hexToBytes(std::wstring_view text) {
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hexDigitValue(text[2 * i]), lo = hexDigitValue(text[2 * i + 1]);
    // One bad digit rejects the whole text, whereas hexDecodeString counts it as 0: "G1" gives
    // nothing here and the character 1 there.
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return bytes;
}

std::wstring bytesToHex(const uint8_t* bytes, size_t count) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::wstring hexDecodeString(std::wstring_view text) {
  std::wstring out(text.size() / 2, L'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = hexDigitValue(text[2 * i]), lo = hexDigitValue(text[2 * i + 1]);
    out[i] = static_cast<wchar_t>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
  }
  return out;
}

// The count includes items that were in the vector before the call.
size_t splitFilterString(std::wstring_view filter, std::vector<std::wstring>& items) {
  std::wstring rest(filter), description, pattern, tail;
  for (;;) {
    kv::files::splitString(rest, description, tail, L"|");
    kv::files::splitString(tail, pattern, rest, L"|");
    // The first empty part ends the list, which covers the usual closing bars: "PDF|*.pdf||" gives
    // the item "PDF|*.pdf|" and then stops.
    if (description.empty() || pattern.empty()) break;
    items.push_back(description + L"|" + pattern + L"|");
  }
  return items.size();
}

size_t findFilterIndex(const std::vector<std::wstring>& items, std::wstring_view extension) {
  // Callers may pass the extension in several forms: "pdf", ".pdf" and "*.pdf|" all become "pdf"
  // and are searched for as "|*.pdf|".
  const size_t last = extension.find_last_not_of(L"\r\n\t |");
  extension = last == std::wstring_view::npos ? std::wstring_view() : extension.substr(0, last + 1);
  const size_t first = extension.find_first_not_of(L"\r\n\t |*.");
  extension = first == std::wstring_view::npos ? std::wstring_view() : extension.substr(first);
  const std::wstring needle = lowered(L"|*." + std::wstring(extension) + L"|");
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t at = lowered(items[i]).find(needle);
    // A match at position 0 would mean an item without a description. In "PDF|*.pdf|" the match is
    // at 3, and the answer is the item's index plus one.
    if (at != std::wstring::npos && at > 0) return i + 1;
  }
  return items.size();
}

std::wstring makeDefaultSaveName(std::wstring_view filePath, std::wstring_view displayName,
                                 std::wstring_view sourcePath, std::wstring_view extension) {
  std::wstring name(displayName.empty() ? sourcePath : displayName);
  if (name.empty()) return std::wstring(filePath);
  const size_t slash = name.rfind(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(L'.');
  // With ".pdf", "a.PDF" loses its ending and comes out as "a.pdf", while "a.v2" keeps its own and
  // becomes "a.v2.pdf". A dot at the very start is part of the name and is not cut.
  if (dot != std::wstring::npos && dot > 0 &&
      lowered(std::wstring_view(name).substr(dot)) == lowered(extension))
    name.erase(dot);
  for (wchar_t& c : name) {
    if (std::wstring_view(L"\\/\"<>|?*:").find(c) != std::wstring_view::npos) c = L'_';
  }
  return name + std::wstring(extension);
}

size_t splitToArray(std::wstring_view text, std::wstring_view delimiter, std::vector<std::wstring>& items) {
  size_t appended = 0;
  std::wstring rest(text), head, tail;
  while (!rest.empty()) {
    kv::files::splitString(rest, head, tail, delimiter);
    if (!head.empty()) {
      items.push_back(head);
      ++appended;
    }
    // The unread remainder becomes the next text to split, and the loop ends when nothing remains.
    // "a||b" appends "a" and "b" and answers 2.
    rest.swap(tail);
  }
  return appended;
}

}  // namespace kv::app
