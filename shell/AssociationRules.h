// The texts of the file association, as plain functions: the icon and open-command values
// made from the program's short path, the program's file name, the letter the viewer takes in
// an Explorer "OpenWithList" and the "MRUList" that puts it first.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kv::app {

// "\"path\",1" when the path holds a space, else "path,1".
std::wstring associationIconText(std::wstring_view shortPath);
// "\"path\" \"%1\"" when the path holds a space, else "path \"%1\"".
std::wstring associationOpenCommand(std::wstring_view shortPath);
// The part after the last backslash, `fallback` when there is none.
std::wstring associationProgramName(std::wstring_view shortPath, std::wstring_view fallback);

// The letter of the viewer in an OpenWithList whose values a to z are given (missing letters
// absent from the map): the first letter naming appExe or programName; else the one after the
// last letter in use (a when none is, or after z). write tells that the value must be written.
struct OpenWithLetter {
  wchar_t letter = L'a';
  bool write = false;
};
OpenWithLetter chooseOpenWithLetter(const std::map<wchar_t, std::wstring>& values, std::wstring_view appExe,
                                    std::wstring_view programName);
// The letter followed by the old list without it.
std::wstring moveToFrontOfMruList(wchar_t letter, std::wstring_view oldList);

}  // namespace kv::app
