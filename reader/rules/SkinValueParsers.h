// The value texts of skin INI files that several windows share: a popup button's place
// ("%c%c,%d,%d"), a button-map button ("name, x, y, w, h") and a colour ("%d,%d,%d"). Skin files
// are untrusted: numbers saturate at the 32-bit limits and rectangles never overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::reader {

// A popup button's anchor letters and offsets; what the text does not give keeps its default
// ("RT,4,4"). fields: how many of the four values the text gave, as a scan of "%c%c,%d,%d"
// counts them (a field stops the scan where it does not match).
struct SkinPosition {
  wchar_t horizontal = L'R';
  wchar_t vertical = L'T';
  int x = 4;
  int y = 4;
  int fields = 0;
};
SkinPosition ParseSkinPosition(const std::wstring& text);

struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
struct SkinButtonSpec {
  std::wstring name;
  SkinRect rect;  // x, y, x + width, y + height
};
// Five fields separated by exactly ", ". Refused: fewer or more fields, an empty name, a number
// field that is not a base-10 integer, a negative size, and a rectangle whose edges leave the
// 32-bit range.
std::optional<SkinButtonSpec> ParseSkinButtonSpec(const std::wstring& spec);

// The command id a progress-window button's name gives: "TITLE" 1011, "MESSAGE" 1124, "CANCEL"
// and "CLOSE" 2, "PROGRESS" 1122 (any case); any other name is read as a base-10 number (0,
// which makes no button, when it does not start with one).
int ProgressControlIdFromName(const std::wstring& name);

// The command id a skin command name gives (the tool bars' and the popup buttons' "Cmd"), any
// case; any other name is read as a base-10 number (0, which makes no button, when it does not
// start with one).
int SkinCommandIdFromName(const std::wstring& name);

// Three numbers as "%d,%d,%d" scans them (blanks before each number; anything after the third
// is ignored), or nothing. Each part keeps its low byte, as the system's colour macro does.
std::optional<uint32_t> ParseSkinColor(const std::wstring& text);

// How far a loop over numbered sections ("Button-NN", "PopupButton-NN") may go for a count read
// from a skin: at most 999, never below 0.
int SkinSectionLimit(int count);
// "prefix-NN" with NN as "%02d".
std::wstring SkinSectionName(const wchar_t* prefix, int number);

}  // namespace kv::reader
