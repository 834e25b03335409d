/*
 * Builds the strings of the file association and picks the viewer's place in Explorer's lists,
 * without touching the registry itself. The letter from chooseOpenWithLetter is the one to pass to
 * moveToFrontOfMruList.
 */
#include "shell/AssociationRules.h"

namespace kv::app {

std::wstring associationIconText(std::wstring_view shortPath) {
  const std::wstring path(shortPath);
  return path.find(L' ') != std::wstring::npos ? L"\"" + path + L"\",1" : path + L",1";
}

std::wstring associationOpenCommand(std::wstring_view shortPath) {
  const std::wstring path(shortPath);
  return path.find(L' ') != std::wstring::npos ? L"\"" + path + L"\" \"%1\"" : path + L" \"%1\"";
}

std::wstring associationProgramName(std::wstring_view shortPath, std::wstring_view fallback) {
  const size_t slash = shortPath.rfind(L'\\');
  return std::wstring(slash == std::wstring_view::npos ? fallback : shortPath.substr(slash + 1));
}

OpenWithLetter chooseOpenWithLetter(const std::map<wchar_t, std::wstring>& values, std::wstring_view appExe,
                                    std::wstring_view programName) {
  wchar_t lastUsed = 0;
  for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
    auto it = values.find(letter);
    if (it == values.end()) continue;
    lastUsed = letter;
    // The comparison is exact, including case, and the first match ends the search with nothing to
    // write.
    if (it->second == appExe || it->second == programName) return {letter, false};
  }
  // Gaps are not reused: with a and c taken by other programs the answer is d, not b.
  return {lastUsed == 0 || lastUsed == L'z' ? L'a' : static_cast<wchar_t>(lastUsed + 1), true};
}

// Letter b with the old list "cab" gives "bca".
std::wstring moveToFrontOfMruList(wchar_t letter, std::wstring_view oldList) {
  std::wstring list(1, letter);
  for (wchar_t c : oldList) {
    if (c != letter) list += c;
  }
  return list;
}

}  // namespace kv::app
