// The lesson-progress records' plain code: record keys of a grade and a class, the edits of the
// "keys" list, a record's value and its date, the "latest" key's preselection, the grades a book
// offers, and the record list's arithmetic (its last column, its check area, a key's caption).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv::reader {

// The file beside the book's other per-book files: the document's name without folder and
// extension followed by ".Progress.ini". configFolder ends with a backslash.
std::wstring ProgressFilePath(const std::wstring& configFolder, const std::wstring& documentPath);

// "%s%02d": grade "3" and class 7 give "307".
std::wstring ProgressKey(const std::wstring& grade, int classNumber);

// The keys of a "keys" value in file order, empty pieces skipped.
std::vector<std::wstring> SplitKeys(const std::wstring& keys);
// "keys" without the key (whole pieces only), no empty pieces, no comma at either end; found is
// set when the key was there.
std::wstring RemoveKey(const std::wstring& keys, const std::wstring& key, bool* found = nullptr);
// "keys" after saving the key: removed where it was, then put in front.
std::wstring KeysAfterSave(const std::wstring& keys, const std::wstring& key);

// A civil date; "%Y-%m-%d" both ways.
struct ProgressDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const ProgressDate& o) const { return year == o.year && month == o.month && day == o.day; }
};
std::optional<ProgressDate> ParseProgressDate(const std::wstring& text);
std::wstring FormatProgressDate(const ProgressDate& date);

// A record's value "page,label,date"; a date that does not parse reads as none.
struct ProgressValue {
  std::wstring page, label;
  std::optional<ProgressDate> date;
};
ProgressValue ParseProgressValue(const std::wstring& value);
std::wstring ProgressValueText(int page, const std::wstring& label, const ProgressDate& date);

// The combo indexes "latest" preselects: the value of its first character less 1 and of its last
// two characters less 1; -1 for a part that is no number.
struct ProgressSelection {
  int gradeIndex = -1, classIndex = -1;
  bool operator==(const ProgressSelection& o) const {
    return gradeIndex == o.gradeIndex && classIndex == o.classIndex;
  }
};
ProgressSelection LatestSelection(const std::wstring& latest);

// "elementary" in any case declares an elementary-school book.
bool IsElementaryGradeText(const std::wstring& text);
// The grade box's items: 1 to 6 for an elementary-school book, else 1 to 3.
std::vector<std::wstring> GradeItems(bool elementary);
// The class box's items "1" to "15".
std::vector<std::wstring> ClassItems();

// The list's rows are 50 pixels high.
constexpr int kProgressRowHeight = 50;
// The last column's width: the client width less 221, less a scroll bar's width when the rows
// fill the client height.
int ProgressLastColumnWidth(int clientWidth, int clientHeight, int itemCount, int scrollBarWidth);
// Whether a point lies in a row's check area: from row left + 8 to row left + 44, 28 pixels high,
// centred vertically.
bool InProgressCheckArea(int rowLeft, int rowTop, int rowBottom, int x, int y);
// A key's caption in the list: "%d-%d" of its first character and its last two ("307" shows
// "3-7"); the key itself when it is not three digits.
std::wstring ProgressKeyCaption(const std::wstring& key);

}  // namespace kv::reader
