/*
 * Extracts a document name from a URL and tests whether a path lies below a folder, both by text
 * alone without touching the disk. The name search splits the URL into segments and hands the
 * first fitting value to decodeUrlComponent.
 */
#include "app/DocumentNameRules.h"

#include "engine/core/base/Utf8.h"
#include "shell/EngineSetupRules.h"
#include "shell/WindowHelperRules.h"

namespace kv::app {

namespace {

constexpr size_t kMaxNameUnits = 255;

std::wstring_view trimSpaces(std::wstring_view s) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

bool isCcn(std::wstring_view name) {
  if (name.size() != 3) return false;
  const wchar_t expected[] = L"ccn";
  for (size_t i = 0; i < 3; ++i) {
    wchar_t c = name[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != expected[i]) return false;
  }
  return true;
}

}  // namespace

std::wstring decodeUrlComponent(std::string_view bytes) {
  std::string decoded;
  decoded.reserve(bytes.size());
  // Escapes are gathered as bytes and converted together afterwards, because one character may
  // span several: "%EA%B0%80" is a single UTF-16 unit.
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '%' && i + 2 < bytes.size() && hexDigitValue(static_cast<unsigned char>(bytes[i + 1])) >= 0 &&
        hexDigitValue(static_cast<unsigned char>(bytes[i + 2])) >= 0) {
      decoded += static_cast<char>(hexDigitValue(static_cast<unsigned char>(bytes[i + 1])) * 16 +
                                   hexDigitValue(static_cast<unsigned char>(bytes[i + 2])));
      // Skips the two digits. A decoded byte is not looked at again, so "%2B" (2 * 16 + 11 = 43)
      // stays a plus sign while a bare "+" becomes a space.
      i += 2;
    } else {
      decoded += c == '+' ? ' ' : c;
    }
  }
  std::wstring out = utf8ToUtf16(decoded);
  if (out.size() > kMaxNameUnits) {
    out.resize(kMaxNameUnits);
    // A pair cut in half would leave a lone high surrogate.
    if (out.back() >= 0xD800 && out.back() < 0xDC00) out.pop_back();
  }
  return out;
}

std::wstring urlQueryDocumentName(std::wstring_view url) {
  size_t from = 0;
  // from may equal the size after a trailing "&", giving one last empty segment; the next step to
  // size + 1 ends the loop.
  while (from <= url.size()) {
    size_t to = url.find(L'&', from);
    if (to == std::wstring_view::npos) to = url.size();
    const std::wstring_view segment = trimSpaces(url.substr(from, to - from));
    const size_t equals = segment.find(L'=');
    if (equals != std::wstring_view::npos) {
      const std::wstring_view name = segment.substr(0, equals);
      // Split at the first "=", so later ones belong to the value.
      const std::wstring_view value = segment.substr(equals + 1);
      if (!value.empty() && isCcn(name)) return decodeUrlComponent(utf8OfWide(value));
    }
    from = to + 1;
  }
  return {};
}

namespace {

std::wstring normalisedPath(std::wstring_view path) {
  std::wstring out(path);
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return out;
}

}  // namespace

bool pathLiesInFolder(std::wstring_view path, std::wstring_view folder) {
  std::wstring p = normalisedPath(path), f = normalisedPath(folder);
  while (!f.empty() && f.back() == L'\\') f.pop_back();
  // At least one character must follow the separator; this also keeps the index p[f.size()] below
  // in range.
  if (f.empty() || p.size() <= f.size() + 1) return false;
  // The separator check rejects siblings: for "C:\Temp" and "C:\Temp2\a", position 7 holds "2".
  if (p.compare(0, f.size(), f) != 0 || p[f.size()] != L'\\') return false;
  // A full path holds no ".." once resolved; one that still does may lead anywhere.
  const std::wstring rest = L"\\" + p.substr(f.size() + 1) + L"\\";
  // rest has a separator added at both ends, so a ".." at the very end is found too, while a name
  // such as "a..b" is not.
  return rest.find(L"\\..\\") == std::wstring::npos;
}

}  // namespace kv::app
