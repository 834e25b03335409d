/*
 * Forms the texts of the attachment list and decides which file name an attachment is written
 * under. A raw name passes through safeAttachmentName, which leaves a single folder component, and
 * uniqueAttachmentName then tries numbered variants of a name until its callback reports one as
 * free. pathInsideFolder checks a finished path by its text alone, without asking the file system.
 * The functions keep no state between calls, and their case folding covers ASCII letters only.
 */
#include "panels/AttachmentRules.h"

#include <cstdio>
#include <cwchar>

namespace kv::panels {

namespace {

std::wstring widen(const char* text) {
  std::wstring out;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong wide
  // character.
  for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

wchar_t lowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }
wchar_t upperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

bool equalNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The final component of a path: after the last separator or drive colon.
std::wstring finalComponent(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

void trimTrailingDotsAndBlanks(std::wstring& name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
}

// Whether the stem (the name before its first dot, trailing blanks ignored) is a device name.
bool isDeviceName(const std::wstring& name) {
  // With no dot, find gives npos and substr takes the whole name. The first dot counts, not the
  // last: "nul.tar.gz" has the stem "nul" and is a device name.
  std::wstring stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  static const wchar_t* const fixed[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$"};
  for (const wchar_t* device : fixed)
    if (equalNoCase(stem, device)) return true;
  if (stem.size() == 4 &&
      (equalNoCase(stem.substr(0, 3), L"com") || equalNoCase(stem.substr(0, 3), L"lpt"))) {
    const wchar_t digit = stem[3];
    // The superscript digits name the same ports.
    if ((digit >= L'0' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3) return true;
  }
  return false;
}

}  // namespace

std::wstring attachmentSizeText(int size) {
  // As an example, 1536 is below 1048576 and gives 1536 / 1024 = "1.5 KB".
  const double value = size;
  char text[64];
  if (value < 1024)
    std::snprintf(text, sizeof text, "%d Byte", size);
  else if (value < 1048576)
    std::snprintf(text, sizeof text, "%0.1f KB", value / 1024);
  else
    std::snprintf(text, sizeof text, "%0.2f MB", value / 1048576);
  return widen(text);
}

std::wstring attachmentPageText(int page) {
  if (page <= 0) return std::wstring();
  return std::to_wstring(page) + L" Page";
}

std::wstring attachmentSaveFilter(const std::wstring& path, std::wstring* lowerExtension) {
  // The dot is looked for in the last component, so a dot in a folder name is not taken for an
  // extension. "C:\a.b\Plan.PDF" gives "PDF File(*.pdf)|*.pdf||".
  const std::wstring name = finalComponent(path);
  const size_t dot = name.rfind(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
  std::wstring upper = extension, lower = extension;
  for (wchar_t& c : upper) c = upperAscii(c);
  for (wchar_t& c : lower) c = lowerAscii(c);
  if (lowerExtension) *lowerExtension = lower;
  return upper + L" File(*." + lower + L")|*." + lower + L"||";
}

bool isPdfPath(const std::wstring& path) {
  return path.size() >= 4 && equalNoCase(path.substr(path.size() - 4), L".pdf");
}

std::wstring safeAttachmentName(const std::wstring& name) {
  std::wstring out = finalComponent(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const wchar_t c = out[i];
    if (isHighSurrogate(c) && i + 1 < out.size() && isLowSurrogate(out[i + 1])) {
      ++i;  // a pair stays
      continue;
    }
    // The c < 0x20 test comes first and also catches a zero unit, which wcschr would otherwise
    // match against the terminator of its list. Half pairs reach this line because whole pairs
    // were skipped above.
    const bool reserved = c < 0x20 || c == 0x7F || std::wcschr(L"<>:\"/\\|?*", c) != nullptr ||
                          isHighSurrogate(c) || isLowSurrogate(c) || static_cast<unsigned long>(c) > 0x10FFFF;
    if (reserved) out[i] = L'_';
  }
  trimTrailingDotsAndBlanks(out);
  if (out.size() > kMaxAttachmentName - 1) {
    const size_t dot = out.rfind(L'.');
    std::wstring extension;
    // An extension counts as short up to 16 units with its dot, and a leading dot does not start
    // one. With ".docx" (5 units) the stem keeps 120 - 1 - 5 = 114 units, 119 in all.
    if (dot != std::wstring::npos && dot > 0 && out.size() - dot <= 16) extension = out.substr(dot);
    // One unit is left for a device name's prefix.
    size_t keep = kMaxAttachmentName - 1 - extension.size();
    // A surrogate pair is not split.
    if (keep > 0 && isHighSurrogate(out[keep - 1])) --keep;
    std::wstring stem = out.substr(0, keep);
    // The cut may end the stem on a dot or blank, which is trimmed again before the extension is
    // put back.
    trimTrailingDotsAndBlanks(stem);
    out = stem.empty() ? std::wstring() : stem + extension;
  }
  // Tested last, because trimming and cutting can produce a device name: "con. " becomes "con" and
  // then "_con".
  if (isDeviceName(out)) out.insert(out.begin(), L'_');
  if (out.empty()) out = L"attachment";
  return out;
}

bool pathInsideFolder(const std::wstring& folder, const std::wstring& path) {
  std::wstring base = folder;
  while (!base.empty() && isSeparator(base.back())) base.pop_back();
  // The path needs room for the folder, one separator and at least one more character. A folder
  // made of separators alone is refused.
  if (base.empty() || path.size() <= base.size() + 1) return false;
  // The separator test keeps "C:\out2\a" from passing as a file of "C:\out".
  if (!equalNoCase(path.substr(0, base.size()), base) || !isSeparator(path[base.size()])) return false;
  const std::wstring rest = path.substr(base.size() + 1);
  if (rest == L"." || rest == L"..") return false;
  return rest.find_first_of(L"\\/:") == std::wstring::npos;
}

std::wstring numberedAttachmentName(const std::wstring& name, int n) {
  if (n <= 1) return name;
  const size_t dot = name.rfind(L'.');
  const std::wstring suffix = L" (" + std::to_wstring(n) + L")";
  // A name without a dot, or with just a leading one, gets the number at its end: ".profile"
  // becomes ".profile (2)", while "a.txt" becomes "a (2).txt".
  if (dot == std::wstring::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

std::wstring uniqueAttachmentName(const std::wstring& name,
                                  const std::function<bool(const std::wstring&)>& taken, int maxTries) {
  for (int n = 1; n <= maxTries; ++n) {
    std::wstring candidate = numberedAttachmentName(name, n);
    if (!taken(candidate)) return candidate;
  }
  return std::wstring();
}

}  // namespace kv::panels
