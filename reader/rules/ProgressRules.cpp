/*
 * Turns lesson-progress records into text and back and works out the record list's measures, from
 * its arguments alone. A grade and a class make a key; SplitKeys, RemoveKey and KeysAfterSave edit
 * the comma list of such keys so that the one saved last comes first. ParseProgressValue and
 * ProgressValueText are the two directions of a record's value and share one date format. Keys are
 * read back by position, both for the preselection and for the caption.
 */
#include "reader/rules/ProgressRules.h"

#include <cstdio>

namespace kv::reader {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring JoinKeys(const std::vector<std::wstring>& keys) {
  std::wstring out;
  for (const std::wstring& k : keys) {
    if (!out.empty()) out += L',';
    out += k;
  }
  return out;
}

// The digits of text[from, to) as a number; -1 when one is no digit or there are none.
int Digits(const std::wstring& text, size_t from, size_t to) {
  // The callers pass ranges of at most four characters, so v can't overflow. They need no separate
  // test for -1, as it falls below their own lower limits.
  if (from >= to || to > text.size()) return -1;
  int v = 0;
  for (size_t i = from; i < to; ++i) {
    if (!IsDigit(text[i])) return -1;
    v = v * 10 + (text[i] - L'0');
  }
  return v;
}

}  // namespace

std::wstring ProgressFilePath(const std::wstring& configFolder, const std::wstring& documentPath) {
  const size_t slash = documentPath.find_last_of(L"\\/:");
  std::wstring name = slash == std::wstring::npos ? documentPath : documentPath.substr(slash + 1);
  // The dot is sought after the folder is gone, so one in a folder name cuts nothing. Of several
  // the last counts: "a.b.pdf" leaves "a.b".
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return configFolder + name + L".Progress.ini";
}

std::wstring ProgressKey(const std::wstring& grade, int classNumber) {
  wchar_t digits[16];
  // Two digits are the least, not the most: the readers of a key take its last two characters, so
  // a class must stay below 100.
  std::swprintf(digits, 16, L"%02d", classNumber);
  return grade + digits;
}

std::vector<std::wstring> SplitKeys(const std::wstring& keys) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= keys.size()) {
    size_t comma = keys.find(L',', start);
    if (comma == std::wstring::npos) comma = keys.size();
    if (comma > start) out.push_back(keys.substr(start, comma - start));
    // Past the last piece comma equals the size, so start becomes size + 1 and ends the loop.
    start = comma + 1;
  }
  return out;
}

std::wstring RemoveKey(const std::wstring& keys, const std::wstring& key, bool* found) {
  std::vector<std::wstring> kept;
  bool there = false;
  for (std::wstring& k : SplitKeys(keys)) {
    if (k == key) {
      // The loop goes on after a match, so duplicates go too: "101,307,101" without "101" leaves
      // "307".
      there = true;
      continue;
    }
    kept.push_back(std::move(k));
  }
  if (found) *found = there;
  return JoinKeys(kept);
}

std::wstring KeysAfterSave(const std::wstring& keys, const std::wstring& key) {
  const std::wstring rest = RemoveKey(keys, key);
  return rest.empty() ? key : key + L"," + rest;
}

std::optional<ProgressDate> ParseProgressDate(const std::wstring& text) {
  // Exactly four, two and two digits between hyphens.
  if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return std::nullopt;
  const int y = Digits(text, 0, 4), m = Digits(text, 5, 7), d = Digits(text, 8, 10);
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > days) return std::nullopt;
  return ProgressDate{y, m, d};
}

std::wstring FormatProgressDate(const ProgressDate& date) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

ProgressValue ParseProgressValue(const std::wstring& value) {
  ProgressValue out;
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // After a piece without a comma behind it start is size + 1, so missing fields become empty
    // and parts has three entries. Text behind a third comma is ignored.
    if (start > value.size()) {
      parts.emplace_back();
      continue;
    }
    size_t comma = value.find(L',', start);
    if (comma == std::wstring::npos) comma = value.size();
    parts.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  out.page = parts[0];
  out.label = parts[1];
  out.date = ParseProgressDate(parts[2]);
  return out;
}

std::wstring ProgressValueText(int page, const std::wstring& label, const ProgressDate& date) {
  // The label must hold no comma: ParseProgressValue would take the text behind it for the date.
  return std::to_wstring(page) + L"," + label + L"," + FormatProgressDate(date);
}

ProgressSelection LatestSelection(const std::wstring& latest) {
  ProgressSelection s;
  if (latest.empty()) return s;
  const int grade = Digits(latest, 0, 1);
  if (grade > 0) s.gradeIndex = grade - 1;
  // With fewer than three characters the class would overlap the grade. "307" gives the indexes 2
  // and 6; a zero part stays -1.
  if (latest.size() >= 3) {
    const int cls = Digits(latest, latest.size() - 2, latest.size());
    if (cls > 0) s.classIndex = cls - 1;
  }
  return s;
}

bool IsElementaryGradeText(const std::wstring& text) {
  static const wchar_t kWord[] = L"elementary";
  if (text.size() != 10) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

std::vector<std::wstring> GradeItems(bool elementary) {
  std::vector<std::wstring> items;
  for (int g = 1; g <= (elementary ? 6 : 3); ++g) items.push_back(std::to_wstring(g));
  return items;
}

std::vector<std::wstring> ClassItems() {
  std::vector<std::wstring> items;
  for (int c = 1; c <= 15; ++c) items.push_back(std::to_wstring(c));
  return items;
}

int ProgressLastColumnWidth(int clientWidth, int clientHeight, int itemCount, int scrollBarWidth) {
  int width = clientWidth - 221;
  // Rows that fill the height exactly count as filling it: 8 rows of 50 in 400 pixels take the
  // scroll bar's width off.
  if (static_cast<long long>(itemCount) * kProgressRowHeight >= clientHeight) width -= scrollBarWidth;
  return width;
}

bool InProgressCheckArea(int rowLeft, int rowTop, int rowBottom, int x, int y) {
  // In a row from 0 to 50 top is 11, so y from 11 to 38 hits.
  const int top = rowTop + (rowBottom - rowTop - 28) / 2;
  return x >= rowLeft + 8 && x < rowLeft + 44 && y >= top && y < top + 28;
}

std::wstring ProgressKeyCaption(const std::wstring& key) {
  const int grade = Digits(key, 0, 1);
  const int cls = key.size() >= 3 ? Digits(key, key.size() - 2, key.size()) : -1;
  if (grade < 0 || cls < 0) return key;
  return std::to_wstring(grade) + L"-" + std::to_wstring(cls);
}

}  // namespace kv::reader
