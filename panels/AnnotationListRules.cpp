/*
 * Holds the annotation list's decisions apart from its window: order, group captions, images and
 * layout. Everything is computed from the arguments, with no shared state. Type codes 1 to 13
 * drive the ranks, string ids and images, so a new type means changing each of these together.
 */
#include "panels/AnnotationListRules.h"

#include <algorithm>
#include <cwchar>

namespace kv::panels {

// The ranks put the text marks first: Highlight 1, Underline 2, StrikeOut 3, then StickyNote 4.
// Slot 0 is only filler. Codes outside the table rank as themselves, so 14 and up follow the known
// types.
int annotTypeRank(int typeCode) {
  // By type code 1 to 13: Highlight, StickyNote, Line, Polyline, Underline, Rectangle, Ellipse,
  // Ink, StrikeOut, FreeText, Stamp, FileAttach, Redact.
  static const int kRanks[14] = {0, 1, 4, 8, 9, 2, 6, 7, 10, 3, 5, 11, 12, 13};
  if (typeCode >= 1 && typeCode <= 13) return kRanks[typeCode];
  return typeCode;
}

std::wstring pageGroupLabel(int page) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%d Page", page);
  return text;
}

std::wstring dateGroupLabel(const std::tm& local) {
  wchar_t text[48];
  std::swprintf(text, 48, L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

// Code 2 gives 3502; 0 means the type has no string, and typeGroupFallback then uses the subtype's
// own text.
int typeGroupStringId(int typeCode) { return typeCode >= 1 && typeCode <= 13 ? 3500 + typeCode : 0; }

std::wstring annotListBuiltInString(int id) {
  static const wchar_t* const kTypes[] = {
      L"Annotation Types", L"Text Highlight", L"Sticky Note",     L"Straight Line", L"Line",
      L"Underline",        L"Rectangle",      L"Ellipse",         L"Ink",           L"Strike-Out",
      L"Text Box",         L"Image Stamp",    L"File Attachment", L"Redact"};
  if (id >= 3500 && id <= 3513) return kTypes[id - 3500];
  if (id == 3520) return L"Text";
  return std::wstring();
}

std::wstring typeGroupFallback(int typeCode, const std::wstring& subtypeText) {
  const int id = typeGroupStringId(typeCode);
  return id ? annotListBuiltInString(id) : subtypeText;
}

// Ties in the chosen key, and unknown modes, fall through to the creation time. It must stay a
// strict order, false for equal entries, because std::stable_sort relies on that.
bool annotEntryBefore(int mode, const AnnotListEntry& a, const AnnotListEntry& b) {
  switch (mode) {
    case kAnnotSortPage:
      if (a.page != b.page) return a.page < b.page;
      break;
    case kAnnotSortAuthor:
      if (a.label != b.label) return a.label < b.label;
      break;
    case kAnnotSortType: {
      const int ra = annotTypeRank(a.typeCode), rb = annotTypeRank(b.typeCode);
      if (ra != rb) return ra < rb;
      break;
    }
    default:
      break;
  }
  return a.created < b.created;
}

void sortAnnotEntries(int mode, std::vector<AnnotListEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [mode](const AnnotListEntry& a, const AnnotListEntry& b) {
    return annotEntryBefore(mode, a, b);
  });
}

std::wstring annotItemText(const std::wstring& caption, const std::wstring& firstValue) {
  if (firstValue.empty()) return caption;
  return caption + L"\r\n" + firstValue;
}

int itemLineCount(const std::wstring& text) {
  // Counting '\n' makes the "\r\n" from annotItemText one break; an empty text is still one line.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
}

int annotItemImage(int typeCode, int defaultImage) {
  return typeCode >= 1 && typeCode <= 13 ? typeCode + 3 : defaultImage;
}

// Outside type mode the mode's number is itself the image index, so renumbering the modes changes
// the icons.
int groupImage(int mode, int firstAnnotImage) { return mode == kAnnotSortType ? firstAnnotImage : mode; }

int sortCommandIcon(int command) {
  switch (command) {
    case 33161:
      return 543;
    case 33162:
      return 544;
    case 33163:
      return 545;
    case 33164:
      return 554;
    default:
      return 0;
  }
}

ToolStripLayout toolStripLayout(int clientWidth, int buttonCount, bool shown) {
  ToolStripLayout l;
  if (!shown) {
    l.bottom = 6;
    return l;
  }
  // At least one column, or a narrow window would make the division below one by zero. A width of
  // 200 gives 190 / 38 = 5 columns, so button 6 lands in column 1, row 1, at left 48 and top 64.
  l.columns = std::max(1, (clientWidth - 10) / 38);
  for (int i = 0; i < buttonCount; ++i) {
    const int column = i % l.columns, row = i / l.columns;
    StripRect r;
    r.left = column * 38 + 10;
    r.top = row * 38 + 26;
    r.right = r.left + 30;
    r.bottom = r.top + 30;
    l.buttons.push_back(r);
  }
  l.bottom = l.buttons.empty() ? 6 : l.buttons.back().bottom + 10;
  return l;
}

// A wide tree gets a note of half its width beside the text, any other a note of half its height
// below it. The note is pushed back inside the far edge: in a tree from 0 to 400 with text ending
// at 250, 250 + 200 is too far, so left becomes 200 and the note may cover the item.
StripRect noteBesideItem(const StripRect& tree, const StripRect& itemText) {
  const int tw = tree.right - tree.left, th = tree.bottom - tree.top;
  StripRect r;
  if (tw > th) {
    const int w = tw / 2;
    r.left = itemText.right;
    if (r.left + w > tree.right) r.left = tree.right - w;
    r.top = tree.top;
    r.right = r.left + w;
    r.bottom = r.top + th;
  } else {
    const int h = th / 2;
    r.top = itemText.bottom;
    if (r.top + h > tree.bottom) r.top = tree.bottom - h;
    r.left = tree.left;
    r.right = r.left + tw;
    r.bottom = r.top + h;
  }
  return r;
}

}  // namespace kv::panels
