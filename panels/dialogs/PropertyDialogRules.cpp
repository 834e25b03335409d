/*
 * Formats document facts as display text and maps stored preference values to list indexes and
 * back, as free functions without shared state. Numbers are formatted in narrow buffers and passed
 * through widen, which suits the plain ASCII they hold. Out-of-range input is answered with a
 * default or a clamped value instead of an error. The index functions come in read and write
 * directions that must stay in step, and the path functions likewise share one separator.
 */
#include "panels/dialogs/PropertyDialogRules.h"

#include <climits>
#include <cstdio>

namespace kv::panels {

namespace {

std::wstring widen(const char* text) {
  // Each char becomes one wchar_t without any code page conversion, so only ASCII text comes
  // through correctly.
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

}  // namespace

std::wstring formatPdfDisplayDate(const std::wstring& text, const std::wstring& am, const std::wstring& pm) {
  if (text.size() <= 15 || text[0] != L'D' || text[1] != L':' || text[2] < L'0' || text[2] > L'9')
    return text;
  const std::wstring head = text.substr(0, 99);
  // Reads up to count digits and stops at the first other character, so a damaged field gives the
  // digits before it, or 0. The count also bounds the value to four digits, which keeps the
  // buffers below large enough.
  auto number = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count && i < head.size(); ++i) {
      if (head[i] < L'0' || head[i] > L'9') break;
      value = value * 10 + (head[i] - L'0');
    }
    return value;
  };
  // For example, D:20240305143000 has 16 characters and gives 2024/03/05 PM 02:30:00 with the
  // default markers.
  const int year = number(2, 4), month = number(6, 2), day = number(8, 2);
  const int hour = number(10, 2), minute = number(12, 2), second = number(14, 2);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%4d/%02d/%02d ", year, month, day);
  std::snprintf(time, sizeof time, " %02d:%02d:%02d", hour % 12, minute, second);
  return widen(date) + (hour < 12 ? am : pm) + widen(time);
}

std::wstring pdfPageSizeText(double x0, double y0, double x1, double y1) {
  const float width = static_cast<float>(x1 - x0), height = static_cast<float>(y1 - y0);
  char text[160];
  // Points are 1/72 inch: a 595 x 842 box reads 209.9 x 297.0 mm (8.26 x 11.69 in).
  std::snprintf(text, sizeof text, "%.1f x %.1f mm (%.2f x %.2f in)", width / 72.0 * 25.4,
                height / 72.0 * 25.4, width / 72.0, height / 72.0);
  return widen(text);
}

std::wstring pdfFileSizeText(long long length, const std::wstring& bytesWord) {
  if (length < 0) length = 0;
  // The unit is chosen before rounding: 1,048,576 bytes make exactly 1024 KB and so read 1.00 MB.
  const float kilobytes = static_cast<float>(length) / 1024.0f;
  char size[64];
  if (kilobytes < 1024.0f)
    std::snprintf(size, sizeof size, "%.2f KB", kilobytes);
  else
    std::snprintf(size, sizeof size, "%.2f MB", kilobytes / 1024.0f);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", length);
  std::string grouped;
  const size_t count = std::char_traits<char>::length(digits);
  for (size_t i = 0; i < count; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: with 7 digits,
    // before indexes 1 and 4, as in 1,048,576.
    if (i > 0 && count >= 4 && (count - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return widen(size) + L" (" + widen(grouped.c_str()) + L" " + bytesWord + L")";
}

std::wstring pdfVersionText(double version) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", version);
  return widen(text);
}

int securityMethodStringId(const DocSecurity& security) {
  if (!security.encrypted) return kIdsNoSecurity;
  switch (security.algorithm) {
    case 1:
      return kIdsSecurityAes128;
    case 2:
      return kIdsSecurityAes256;
    default:
      return kIdsSecurityRc4;
  }
}

int securityDescriptionStringId(const DocSecurity& security) {
  return security.encrypted ? kIdsEncrypted : kIdsNotEncrypted;
}

int securityKeyBits(const DocSecurity& security) {
  if (!security.encrypted || security.algorithm != 0) return 0;
  // Lengths outside 5 to 16 bytes are clamped, so an unset length of 0 reads as 40 bits.
  int bytes = security.keyLength < 5 ? 5 : security.keyLength > 16 ? 16 : security.keyLength;
  return bytes * 8;
}

bool assemblyAllowed(int p, int revision, bool owner) {
  if (owner) return true;
  // Permission bits are numbered from 1, so bit 11 is 0x400 and the modify bit, bit 4, is 0x8.
  return revision >= 3 ? (p & 0x400) != 0 : (p & 0x8) != 0;
}

std::array<bool, 9> restrictionRows(const DocSecurity& s) {
  return {s.print, s.copy, s.annotate, s.assemble, false, false, s.modify, false, false};
}

std::vector<std::wstring> splitListText(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // The last part sets start to size() + 1, which ends the loop; a start equal to size() follows a
  // trailing separator and adds nothing.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

int readingOrderIndex(bool present, long long value) {
  if (!present) return 0;
  return value >= 0 && value <= 2 ? static_cast<int>(value) : 2;
}

int defaultViewModeIndex(bool present, long long value) {
  return present && value >= 1 && value <= 4 ? static_cast<int>(value) : 0;
}

int startAtLeftIndex(bool present, long long value) {
  // Together with startAtLeftValue this round-trips: values 0, 1 and 2 become indexes 1, 2 and 0,
  // and those write back 0, 1 and 2. Other values select index 0 and would be written back as 2.
  if (!present || value == 0) return 1;
  return value == 1 ? 2 : 0;
}

int startAtLeftValue(int index) { return index == 0 ? 2 : index == 1 ? 0 : 1; }

std::vector<std::pair<std::wstring, std::wstring>> languageEntries(const std::wstring& text) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const std::wstring& entry : splitListText(text)) {
    // Empty parts were already dropped by the split, so they don't count towards the three.
    if (entries.size() == 3) break;
    const size_t semicolon = entry.find(L';');
    // An entry without a semicolon keeps its whole text as the name and gets an empty code, which
    // languageIndex skips.
    if (semicolon == std::wstring::npos)
      entries.emplace_back(entry, std::wstring());
    else
      entries.emplace_back(entry.substr(0, semicolon), entry.substr(semicolon + 1));
  }
  return entries;
}

int languageIndex(const std::vector<std::pair<std::wstring, std::wstring>>& entries,
                  const std::wstring& lang) {
  if (lang.size() >= 10) return 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].second.empty() && entries[i].second == lang) return static_cast<int>(i);
  return 0;
}

std::wstring languageCode(const std::vector<std::pair<std::wstring, std::wstring>>& entries, int index) {
  // Index 0 gives empty text even if its entry has a code, and languageIndex turns empty text back
  // into 0.
  if (index <= 0 || index >= static_cast<int>(entries.size())) return std::wstring();
  return entries[index].second;
}

int slideShowSeconds(long long milliseconds) {
  // Division truncates towards zero, so 1,999 ms shows as 1 second.
  long long seconds = milliseconds / 1000;
  return seconds > INT_MAX ? INT_MAX : seconds < INT_MIN ? INT_MIN : static_cast<int>(seconds);
}

int slideShowMilliseconds(long long seconds) {
  if (seconds < 0) seconds = 0;
  // Clamping comes before the multiplication: 2,147,483 seconds make 2,147,483,000, just within an
  // int.
  if (seconds > INT_MAX / 1000) seconds = INT_MAX / 1000;
  return static_cast<int>(seconds * 1000);
}

std::pair<int, int> deviceResolutionValues(bool useSystem, int systemDpi, int custom) {
  if (useSystem) return {0, systemDpi <= 36 ? 72 : systemDpi};
  return {1, custom};
}

int listSelection(int index, int count) { return index >= 0 && index < count ? index : -1; }

std::wstring buildPropertyPath(const std::wstring& category, const std::wstring& subCategory) {
  return subCategory.empty() ? category : category + L"\\" + subCategory;
}

std::vector<std::wstring> splitPropertyPath(const std::wstring& path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // The text after the last separator is always added, so an empty path gives one empty part and a
  // trailing backslash gives an empty last part.
  for (;;) {
    const size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kv::panels
