// The detail values of a talk and the texts of its talker: how a value is cut to its input's
// size and made safe for the CDATA section that carries it, how one value is checked (and
// repaired) against its input, the trimming of user-info texts, and the declarations' yes/no
// and number attributes. Units are wchar_t: UTF-16 in the windows build, where sizes count
// UTF-16 units as the talk server does.
#pragma once

#include <string>
#include <string_view>

namespace kv::talk {

// Whether an input's size limits its values: a declaration without a size gives 0, and a
// negative one cannot cut anything, so neither limits (cutting to 0 would write every value of
// such an input empty).
inline bool LimitsValues(int size) { return size > 0; }

// The value cut to size units when it is longer and the size limits values; a cut never falls
// between the two halves of a surrogate pair (the high half goes too).
std::wstring CutToSize(std::wstring_view value, int size);

// Every "]]>" written "]] >": a CDATA section ends at the first "]]>", so the value could not
// be carried whole. The result holds no "]]>".
std::wstring EscapeCdataEnd(std::wstring_view value);

// What a talk's "contents" carries for a value: cut, then escaped.
std::wstring ContentsValueText(std::wstring_view value, int size);

// The check of one value against its input. result: 1 fine, -3 a mandatory value is empty, -1
// a value is longer than the size. With repair an empty mandatory value becomes " " and a long
// one is cut; store then says that value is to be stored (and the result is 1).
struct FieldVerdict {
  int result = 1;
  bool store = false;
  std::wstring value;
};
FieldVerdict CheckFieldValue(std::wstring_view value, int size, bool mandatory, bool repair);

// A user-info value as a talker keeps it: trailing spaces, tabs, carriage returns and line
// feeds removed, leading ones kept.
std::wstring TrimTrailingBlanks(std::wstring_view value);

// A declaration's yes/no attribute: "y", "true" or "yes" in any case; null (missing) is no.
bool IsYes(const wchar_t* text);

// A declaration's number attribute: the decimal value of its leading digits (an optional sign
// first, blanks before it), clamped to the int range; 0 for null, empty or no digits.
int ReadDecimal(const wchar_t* text);

}  // namespace kv::talk
