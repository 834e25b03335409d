/*
 * Answers questions about skin names, paths and addresses by looking at the text alone: no file is
 * opened and no state is kept, so calls may come in any order. The two joins merely concatenate
 * and unify separators; they do not judge the name, so IsSafeSkinName has to be asked before a
 * name from a skin is joined. The comparisons that ignore case share one fold limited to A-Z,
 * which keeps their results independent of the locale.
 */
#include "reader/rules/SkinNameRules.h"

#include <cstddef>

namespace kv::reader {

namespace {

wchar_t SkinAsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

bool IsSkinNameBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::wstring SkinPictureBaseName(const std::wstring& path) {
  size_t slash = path.rfind(L'/');
  // The '\' search is a fallback, so a '/' wins even when a '\' follows it: "a/b\c.png" gives
  // "b\c".
  if (slash == std::wstring::npos) slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  std::wstring base = path.substr(slash + 1);
  const size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  return base;
}

bool SkinDigestNameMatches(const std::wstring& path, const std::string& digestText) {
  if (digestText.size() != 32) return false;
  const std::wstring base = SkinPictureBaseName(path);
  if (base.size() != 32) return false;
  for (size_t i = 0; i < 32; ++i) {
    // Going through unsigned char keeps a digest byte of 0x80 or more from being sign-extended
    // into another wide character. No case is folded here, unlike in HomePageDigestMatches.
    if (base[i] != wchar_t(static_cast<unsigned char>(digestText[i]))) return false;
  }
  return true;
}

std::wstring JoinSkinPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder + L"\\" + name;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring SkinPicturePath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder + L"\\" + name;
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

bool IsSafeSkinName(const std::wstring& name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/') return false;
  for (wchar_t c : name) {
    if (c < 0x20 || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|')
      return false;
  }
  // Every part between separators: the system drops trailing dots and blanks from a part, so
  // "..", ". ." and "..." all climb out of the folder.
  size_t start = 0;
  // The <= is needed for a trailing separator: after "a\" start equals the size, and one more
  // round finds the empty part and refuses the name.
  while (start <= name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = name.size();
    const std::wstring part = name.substr(start, end - start);
    if (part.empty()) return false;  // "a//b" or a trailing separator
    // Starts false for "." alone, so ".\a.png" passes; for other parts one character besides dot
    // and blank clears it.
    bool onlyDots = part != L".";
    for (wchar_t c : part)
      if (c != L'.' && c != L' ') onlyDots = false;
    if (onlyDots) return false;
    start = end + 1;
  }
  return true;
}

bool IsSkinWebAddress(const std::wstring& name) {
  auto startsWith = [&](const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
      // Only the name is folded, so a prefix has to be written in lower case.
      if (i >= name.size() || SkinAsciiLower(name[i]) != prefix[i]) return false;
    }
    return true;
  };
  return startsWith(L"http://") || startsWith(L"https://");
}

std::wstring SkinFetchAddress(const std::wstring& address) {
  std::wstring result = address;
  const size_t colon = result.find(L"://");
  if (colon == std::wstring::npos) return result;
  for (size_t i = 0; i < colon; ++i) result[i] = SkinAsciiLower(result[i]);
  return result;
}

std::optional<SkinAddress> SplitSkinAddress(const std::wstring& address) {
  const size_t slash = address.rfind(L'/');
  if (slash == std::wstring::npos || slash < 2 || slash + 1 >= address.size()) return std::nullopt;
  return SkinAddress{address.substr(0, slash + 1), address.substr(slash + 1)};
}

std::vector<std::wstring> SubSkinKeys(const std::wstring& extraList) {
  std::wstring list = extraList;
  // The comma is added only after a non-empty list. Duplicates stay: "Print" as the extra list is
  // visited first and again at the end.
  if (!list.empty()) list += L",";
  list += L"Normal,FullScreen,Newspaper,Scrap,Print";
  std::vector<std::wstring> keys;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(L',', start);
    if (end == std::wstring::npos) end = list.size();
    size_t first = start, last = end;
    while (first < last && IsSkinNameBlank(list[first])) ++first;
    while (last > first && IsSkinNameBlank(list[last - 1])) --last;
    if (last > first) keys.push_back(list.substr(first, last - first));
    start = end + 1;
  }
  return keys;
}

bool HomePageDigestMatches(const std::string& digestText, const std::wstring& urlx) {
  if (digestText.size() != 32 || urlx.size() != 32) return false;
  for (size_t i = 0; i < 32; ++i) {
    if (SkinAsciiLower(wchar_t(static_cast<unsigned char>(digestText[i]))) != SkinAsciiLower(urlx[i]))
      return false;
  }
  return true;
}

bool SkinTextEquals(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size() || SkinAsciiLower(a[i]) != SkinAsciiLower(b[i])) return false;
  }
  // The loop proves only that b is a prefix; "TITLE2" against "TITLE" fails here.
  return i == a.size();
}

}  // namespace kv::reader
