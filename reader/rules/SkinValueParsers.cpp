/*
 * Turns the text of skin settings into positions, rectangles, colours and command ids, and builds
 * numbered section names. Numbers read from text go through ScanSkinInt, which stops at the first
 * character after the digits. ParseSkinPosition, ParseSkinColor and the two id lookups live with
 * what follows a number, while ParseSkinButtonSpec uses ParseSkinIntField and insists that the
 * number fills its field. No state is kept between calls.
 */
#include "reader/rules/SkinValueParsers.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#include "reader/rules/SkinNameRules.h"

namespace kv::reader {

namespace {

bool IsSkinValueBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// One "%d": blanks, an optional sign and at least one digit; saturated at the int limits. On
// success pos is after the last digit.
bool ScanSkinInt(const std::wstring& text, size_t& pos, int& value) {
  // Works on a copy, so a failed scan leaves both pos and value as they were; callers rely on this
  // to keep their defaults.
  size_t p = pos;
  while (p < text.size() && IsSkinValueBlank(text[p])) ++p;
  bool negative = false;
  // Either sign is stepped over but just one, so "+-5" fails at the digit test.
  if (p < text.size() && (text[p] == L'+' || text[p] == L'-')) negative = text[p++] == L'-';
  if (p >= text.size() || text[p] < L'0' || text[p] > L'9') return false;
  int64_t magnitude = 0;
  for (; p < text.size() && text[p] >= L'0' && text[p] <= L'9'; ++p) {
    // Once the magnitude passes 2147483648 further digits are stepped over without being added. It
    // stays below about 2.2e10, so 64 bits cannot overflow, and pos still ends after the last
    // digit.
    if (magnitude <= int64_t(INT_MAX) + 1) magnitude = magnitude * 10 + (text[p] - L'0');
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = signedValue > INT_MAX ? INT_MAX : signedValue < INT_MIN ? INT_MIN : int(signedValue);
  pos = p;
  return true;
}

// A whole field that is one integer, blanks allowed around it.
bool ParseSkinIntField(const std::wstring& field, int& value) {
  size_t pos = 0;
  if (!ScanSkinInt(field, pos, value)) return false;
  while (pos < field.size() && IsSkinValueBlank(field[pos])) ++pos;
  // "12a" stops at index 2 and is refused here. The test below also refuses the two int limits
  // when written out exactly, since they look the same as saturated values.
  if (pos != field.size()) return false;
  // A saturated value is no number the skin meant.
  return value != INT_MAX && value != INT_MIN;
}

}  // namespace

SkinPosition ParseSkinPosition(const std::wstring& text) {
  SkinPosition position;
  size_t pos = 0;
  if (pos >= text.size()) return position;
  // The two letters are taken as they stand, blanks included and without a check of their value.
  // "LB,10" gives L, B and x = 10, leaves y at 4 and sets fields to 3; "LB 10" stops at 2 because
  // no comma follows.
  position.horizontal = text[pos++];
  position.fields = 1;
  if (pos >= text.size()) return position;
  position.vertical = text[pos++];
  position.fields = 2;
  if (pos >= text.size() || text[pos] != L',') return position;
  ++pos;
  if (!ScanSkinInt(text, pos, position.x)) return position;
  position.fields = 3;
  if (pos >= text.size() || text[pos] != L',') return position;
  ++pos;
  if (!ScanSkinInt(text, pos, position.y)) return position;
  position.fields = 4;
  return position;
}

std::optional<SkinButtonSpec> ParseSkinButtonSpec(const std::wstring& spec) {
  std::wstring fields[5];
  size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    // A comma without a blank does not separate, so "a,b, 1, 2, 3, 4" has the name "a,b".
    const size_t comma = spec.find(L", ", start);
    if (i < 4) {
      if (comma == std::wstring::npos) return std::nullopt;
      fields[i] = spec.substr(start, comma - start);
      start = comma + 2;
    } else {
      // Another separator after the fourth would mean a sixth field.
      if (comma != std::wstring::npos) return std::nullopt;
      fields[i] = spec.substr(start);
    }
  }
  if (fields[0].empty()) return std::nullopt;
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    if (!ParseSkinIntField(fields[i + 1], numbers[i])) return std::nullopt;
  }
  // Widened so that the sums below cannot overflow: x = 2147483000 with width 1000 gives
  // 2147484000 and is refused. As sizes are not negative, the sums need no test at the lower
  // limit; a size of 0 is accepted.
  const int64_t x = numbers[0], y = numbers[1], width = numbers[2], height = numbers[3];
  if (width < 0 || height < 0 || x + width > INT_MAX || y + height > INT_MAX) return std::nullopt;
  SkinButtonSpec result;
  result.name = fields[0];
  result.rect = {int(x), int(y), int(x + width), int(y + height)};
  return result;
}

int ProgressControlIdFromName(const std::wstring& name) {
  if (SkinTextEquals(name, L"TITLE")) return 1011;
  if (SkinTextEquals(name, L"MESSAGE")) return 1124;
  if (SkinTextEquals(name, L"CANCEL") || SkinTextEquals(name, L"CLOSE")) return 2;
  if (SkinTextEquals(name, L"PROGRESS")) return 1122;
  size_t pos = 0;
  int id = 0;
  // Only the start has to be a number: "12abc" gives 12 and "-5" gives -5.
  return ScanSkinInt(name, pos, id) ? id : 0;
}

int SkinCommandIdFromName(const std::wstring& name) {
  // Names are compared whole, so "GOTO" cannot catch "GOTO_LAST" and the order of the rows is free
  // as long as names differ. "TITLE" has another id here than in ProgressControlIdFromName, so the
  // two lookups are not interchangeable.
  static const struct {
    const wchar_t* name;
    int id;
  } kCommands[] = {
      {L"LOGO", 32903},
      {L"HELP", 57664},
      {L"TITLE", 32921},
      {L"PAGE_NO", 1099},
      {L"TOTAL_PAGE", 32914},
      {L"ZOOM", 32816},
      {L"HAND_TOOL", 32842},
      {L"ZOOM_TOOL", 32826},
      {L"VIEW_SINGLEPAGE", 32803},
      {L"VIEW_DOUBLEPAGE", 32804},
      {L"ZOOM_IN", 32786},
      {L"ZOOM_OUT", 32787},
      {L"ID_PLAYER_AUTO_OPEN", 33773},
      {L"FIT_TO_PAGE", 32779},
      {L"FIT_TO_WIDTH", 32823},
      {L"FIT_TO_HEIGHT", 32851},
      {L"GOTO_FIRST", 32796},
      {L"GOTO_PREV", 32771},
      {L"GOTO_NEXT", 32772},
      {L"GOTO_LAST", 32797},
      {L"GOTO", 32801},
      {L"VIEW_OUTLINE", 23368},
      {L"VIEW_SEARCH", 23341},
      {L"VIEW_ADDDOC", 23340},
      {L"VIEW_BOOKMARK", 32892},
      {L"VIEW_PAGETHUMB", 32864},
      {L"VIEW_ANNOTATION", 33157},
      {L"ANNOT_FREE_LINE", 32944},
      {L"ANNOT_MEMO", 32942},
      {L"ANNOT_DELETE", 33033},
      {L"VIEW_EMBEDDEDFILE", 33290},
      {L"PRINT", 57607},
      {L"SAVE", 57604},
      {L"MENU", 32841},
      {L"FULL_SCREEN", 32800},
      {L"RESTORE", 32854},
      {L"NO_SKIN", 32920},
      {L"MINIMIZE_WINDOW", 32931},
      {L"MAXIMIZE_WINDOW", 32932},
      {L"RESTORE_WINDOW", 32933},
      {L"EXIT", 57665},
  };
  for (const auto& command : kCommands)
    if (SkinTextEquals(name, command.name)) return command.id;
  size_t pos = 0;
  int id = 0;
  return ScanSkinInt(name, pos, id) ? id : 0;
}

std::optional<uint32_t> ParseSkinColor(const std::wstring& text) {
  int parts[3];
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // The comma must stand directly after the previous number: "1, 2,3" is read, "1 ,2,3" is
      // not.
      if (pos >= text.size() || text[pos] != L',') return std::nullopt;
      ++pos;
    }
    if (!ScanSkinInt(text, pos, parts[i])) return std::nullopt;
  }
  // The first part lands in the lowest byte: "255,128,0" gives 0x0080FF. Parts wrap rather than
  // clamp, so 256 becomes 0 and -1 becomes 255.
  return uint32_t(parts[0] & 0xFF) | uint32_t(parts[1] & 0xFF) << 8 | uint32_t(parts[2] & 0xFF) << 16;
}

int SkinSectionLimit(int count) { return count < 0 ? 0 : count > 999 ? 999 : count; }

std::wstring SkinSectionName(const wchar_t* prefix, int number) {
  std::wstring digits = std::to_wstring(number);
  // Pads without cutting: with the prefix "Button", 7 gives "Button-07" and 123 gives
  // "Button-123".
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), L'0');
  return std::wstring(prefix) + L"-" + digits;
}

}  // namespace kv::reader
