// The annotation list's plain rules, built and tested in both builds: the four sort modes with
// their group labels and orders, the type ranks, the item texts and heights, the items' images,
// the tool strip's layout and where the note window opens beside an item. Texts are UTF-16
// units held in wchar_t.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kv::panels {

enum AnnotSortMode { kAnnotSortPage = 1, kAnnotSortDate = 2, kAnnotSortAuthor = 3, kAnnotSortType = 4 };

// Highlight 1, Underline 2, StrikeOut 3, StickyNote 4, FreeText 5, Rectangle 6, Ellipse 7, Line 8,
// Polyline 9, Ink 10, Stamp 11, FileAttach 12, Redact 13 (by the annotation type codes); any
// other code ranks as its own value.
int annotTypeRank(int typeCode);

// The group labels: "%d Page"; the local date "%Y-%m-%d"; the type's text: the string 3500 +
// code for codes 1 to 13 (its built-in text where the program has none), and the stored
// subtype text for any other code (the strings end at 3513).
std::wstring pageGroupLabel(int page);
std::wstring dateGroupLabel(const std::tm& local);
int typeGroupStringId(int typeCode);  // 0 for a code without a string
std::wstring typeGroupFallback(int typeCode, const std::wstring& subtypeText);
// The tool buttons' tooltip texts and the type labels by string id (3500 to 3513, 3520), "" for
// another id.
std::wstring annotListBuiltInString(int id);

// One listed annotation as the sort sees it; index is the caller's.
struct AnnotListEntry {
  int page = 0;
  int64_t created = 0;
  int typeCode = 0;
  std::wstring label;  // the group label the sort compares (author mode: author or volume id)
  size_t index = 0;
};
// The mode's order: page then creation time; creation time; label (ordinal) then creation time;
// type rank then creation time. Equal keys keep their collected order.
void sortAnnotEntries(int mode, std::vector<AnnotListEntry>& entries);
bool annotEntryBefore(int mode, const AnnotListEntry& a, const AnnotListEntry& b);

// An annotation item's text: the caption, and when the first field's value is not empty, CR LF
// and the value. Its height in lines: 1 + its LF characters.
std::wstring annotItemText(const std::wstring& caption, const std::wstring& firstValue);
int itemLineCount(const std::wstring& text);

// An annotation item's image: its type code + 3 for codes 1 to 13, else the default image.
int annotItemImage(int typeCode, int defaultImage);
// A group node's image: the mode's number in page, date and author mode; the first
// annotation's image in type mode.
int groupImage(int mode, int firstAnnotImage);
// The View button's icon for a sort command (33161 to 33164), 0 for another.
int sortCommandIcon(int command);

// The tool strip: twelve 30 x 30 buttons in columns of 38 pixels from x 10, rows of 38 from y 26;
// columns = (client width - 10) / 38, at least one. bottom is the last button's bottom + 10 (6
// with the strip hidden): the buttons above the tree move their tops there.
struct StripRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct ToolStripLayout {
  int columns = 0;
  std::vector<StripRect> buttons;
  int bottom = 6;
};
ToolStripLayout toolStripLayout(int clientWidth, int buttonCount, bool shown);

// The note window beside an item, in screen coordinates: for a tree wider than tall, half its
// width and its full height, its left at the item text's right (moved left to end at the tree's
// right), its top at the tree's top; else the tree's width and half its height, its top at the
// item text's bottom (moved up to end at the tree's bottom), its left at the tree's left.
StripRect noteBesideItem(const StripRect& tree, const StripRect& itemText);

// The parts of a notification's value: flags in the high byte, the id in the low 24 bits
// (0xFFFFFF: all, -1).
inline uint32_t noticeFlags(uint32_t value) { return value & 0xFF000000u; }
inline int noticeId(uint32_t value) {
  const uint32_t id = value & 0xFFFFFFu;
  return id == 0xFFFFFFu ? -1 : static_cast<int>(id);
}
inline uint32_t noticeValue(uint32_t flags, int id) {
  return flags | (id < 0 ? 0xFFFFFFu : static_cast<uint32_t>(id) & 0xFFFFFFu);
}

}  // namespace kv::panels
