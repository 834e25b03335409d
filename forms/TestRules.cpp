/*
 * Matches typed answers against lists of alternatives, reads a test field's role from its name,
 * turns a group's tally into score text, and places rectangles and marks in page images. The
 * functions keep no state between calls: results go out by return value, or in place through the
 * answer, tally or rectangle passed in. Scoring runs in a fixed order: questions are added to a
 * tally, FinishScore derives the figures from it, and ScoreText writes them into the format.
 */
#include "forms/TestRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace testrules {

namespace {

// Plain arithmetic instead of towlower, so the result doesn't depend on the locale; accented and
// non-Latin letters stay as they are.
wchar_t LowerOne(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

bool StartsWith(std::wstring_view s, std::wstring_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::wstring_view s, std::wstring_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ReplaceAll(std::wstring& s, std::wstring_view from, std::wstring_view to) {
  // An empty pattern is found at every position, so the loop would keep inserting.
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

bool EqualLatinCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerOne(a[i]) != LowerOne(b[i])) return false;
  return true;
}

std::wstring LowerLatin(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = LowerOne(c);
  return out;
}

std::wstring Trim(std::wstring_view s, std::wstring_view characters) {
  const size_t first = s.find_first_not_of(characters);
  // Text made up only of trimmed characters ends here; substr would throw on a start of npos.
  if (first == std::wstring_view::npos) return std::wstring();
  const size_t last = s.find_last_not_of(characters);
  return std::wstring(s.substr(first, last - first + 1));
}

std::vector<std::wstring> Pieces(std::wstring_view s, std::wstring_view separators) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find_first_of(separators, start);
    if (end == std::wstring_view::npos) end = s.size();
    // Leading, trailing and doubled separators give empty spans, which are dropped: "^a^^b" gives
    // "a" and "b". IsAmongPieces therefore never finds an empty text.
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool IsAmongPieces(std::wstring_view list, std::wstring_view text) {
  for (const std::wstring& piece : Pieces(list, L"^"))
    if (piece == text) return true;
  return false;
}

std::wstring BeforeCaret(std::wstring_view s) { return std::wstring(s.substr(0, s.find(L'^'))); }

// Positions count only non-empty alternatives: in "||cat|^dog" the answer "dog" is at 1. The
// caller's answer stays cut and trimmed even when nothing matches.
int MatchAlternatives(std::wstring_view alternatives, std::wstring* answer, bool ignoreCase) {
  if (!answer) return -1;
  const size_t cut = answer->find_first_of(L"|^");
  if (cut != std::wstring::npos) answer->resize(cut);
  *answer = Trim(*answer, L" \t");
  if (answer->empty() || alternatives.empty()) return -1;
  // Split from the left: the head before the first separator, the rest without its leading
  // separators, so that runs of separators count as one.
  int position = 0;
  std::wstring_view rest = alternatives;
  while (!rest.empty()) {
    const size_t at = rest.find_first_of(L"|^");
    const std::wstring_view head = rest.substr(0, at);
    if (at == std::wstring_view::npos) {
      rest = std::wstring_view();
    } else {
      rest = rest.substr(at);
      const size_t next = rest.find_first_not_of(L"|^");
      rest = next == std::wstring_view::npos ? std::wstring_view() : rest.substr(next);
    }
    if (head.empty()) continue;
    if (ignoreCase ? EqualLatinCase(head, *answer) : head == *answer) return position;
    ++position;
  }
  return -1;
}

int FindMatchingIndex(const std::vector<std::wstring>& expected, const std::wstring& answer,
                      bool ignoreCase) {
  if (answer.empty()) return -1;
  for (size_t p = 0; p < expected.size(); ++p) {
    // MatchAlternatives edits its answer, so each entry gets a fresh copy.
    std::wstring copy = answer;
    if (MatchAlternatives(expected[p], &copy, ignoreCase) >= 0) return (int)p;
  }
  return -1;
}

TestName ClassifyTestName(std::wstring_view name) {
  TestName out;
  if (!StartsWith(name, kTestPrefix)) return out;
  // The endings are tested before the inner ".A.", so "TAVROTEST_1.A.Q" is a question with base
  // "TAVROTEST_1.A", while "TAVROTEST_1.A.2" is an answer with base "TAVROTEST_1".
  if (EndsWith(name, L".Q")) {
    out.role = TestRole::Question;
    out.base = std::wstring(name.substr(0, name.size() - 2));
    return out;
  }
  if (EndsWith(name, L".A")) {
    out.role = TestRole::Answer;
    out.base = std::wstring(name.substr(0, name.size() - 2));
    return out;
  }
  const size_t at = name.find(L".A.");
  if (at != std::wstring_view::npos && at >= 1) {
    out.role = TestRole::Answer;
    out.base = std::wstring(name.substr(0, at));
  }
  return out;
}

// Takes the base as ClassifyTestName does for answers, but doesn't require the test prefix.
std::wstring QuestionNameOf(std::wstring_view answerName) {
  if (EndsWith(answerName, L".A")) return std::wstring(answerName.substr(0, answerName.size() - 2)) + L".Q";
  const size_t at = answerName.find(L".A.");
  if (at != std::wstring_view::npos && at >= 1) return std::wstring(answerName.substr(0, at)) + L".Q";
  return std::wstring();
}

std::wstring ResetGroupOf(std::wstring_view fieldName) {
  const size_t dot = fieldName.find(L'.');
  if (dot == std::wstring_view::npos || dot == 0) return std::wstring(fieldName);
  return std::wstring(fieldName.substr(0, dot));
}

std::wstring PaletteName(std::wstring_view answerName, std::wstring_view suffix) {
  std::wstring out(answerName);
  ReplaceAll(out, L".A", suffix);
  return out;
}

// A right question counts as right whatever answered says. An unanswered one costs no deduction
// but still raises total and possible, and so lowers the percentage.
void ScoreTally::Add(bool isRight, bool answered, double score, double deduction) {
  ++total;
  if (isRight) {
    ++right;
    pointsRight += score;
  } else if (answered) {
    ++wrong;
    deductions += deduction;
  }
  possible += score;
}

ScoreFigures FinishScore(const ScoreTally& tally, double perfect) {
  ScoreFigures f;
  f.sc = tally.pointsRight;
  f.sw = tally.deductions;
  f.p = tally.possible;
  f.c = tally.right;
  f.w = tally.wrong;
  f.t = tally.total;
  f.s = f.sc - f.sw;
  // Scaling divides by the old possible points, so it must come before P is replaced. With 6
  // points right, 1 deducted, 10 possible and a perfect score of 100, S goes from 5 to 50, P
  // becomes 100 and R is 50.
  if (perfect > 0) {
    // Nothing possible scales to nothing: the score is 0 of the perfect score.
    f.s = f.p != 0 ? f.s / f.p * perfect : 0;
    f.p = perfect;
  }
  f.r = f.p > 0 ? f.s * 100 / f.p : 0;
  return f;
}

std::wstring ScoreNumber(double v) {
  if (!std::isfinite(v)) v = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  // Two decimals are always printed, so stripping zeros stops at the point at the latest and
  // whole-number zeros survive: "100.00" becomes "100." and then "100".
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  if (s.empty() || s == "-") return L"0";
  return std::wstring(s.begin(), s.end());
}

std::wstring ScoreText(std::wstring_view format, const ScoreFigures& f) {
  std::wstring text = format.empty() ? std::wstring(L"<S>/<P>  (<C>/<T>)") : std::wstring(format);
  // Each tag includes its closing bracket, so replacing <S> leaves <SC> and <SW> alone.
  ReplaceAll(text, L"<S>", ScoreNumber(f.s));
  ReplaceAll(text, L"<SC>", ScoreNumber(f.sc));
  ReplaceAll(text, L"<SW>", ScoreNumber(f.sw));
  ReplaceAll(text, L"<C>", std::to_wstring(f.c));
  ReplaceAll(text, L"<W>", std::to_wstring(f.w));
  ReplaceAll(text, L"<T>", std::to_wstring(f.t));
  ReplaceAll(text, L"<R>", ScoreNumber(f.r));
  ReplaceAll(text, L"<P>", ScoreNumber(f.p));
  return text;
}

void PageRectToImageRect(const double crop[4], int rotation, double s, double rect[4]) {
  const double cx0 = crop[0], cy0 = crop[1], cx1 = crop[2], cy1 = crop[3];
  // All four coordinates are copied first because the cases overwrite rect while still needing
  // them.
  const double ax = rect[0], ay = rect[1], bx = rect[2], by = rect[3];
  // The double modulo brings negative angles into range: -90 becomes 270. Each corner is mapped on
  // its own and the pair is not reordered, so at 0, where y flips, a lower page corner given first
  // comes out with the larger pixel y.
  switch (((rotation % 360) + 360) % 360) {
    case 0:
      rect[0] = (ax - cx0) * s, rect[1] = (cy1 - ay) * s, rect[2] = (bx - cx0) * s, rect[3] = (cy1 - by) * s;
      break;
    case 90:
      rect[0] = (ay - cy0) * s, rect[1] = (ax - cx0) * s, rect[2] = (by - cy0) * s, rect[3] = (bx - cx0) * s;
      break;
    case 180:
      rect[0] = (cx1 - ax) * s, rect[1] = (ay - cy0) * s, rect[2] = (cx1 - bx) * s, rect[3] = (by - cy0) * s;
      break;
    case 270:
      rect[0] = (cy1 - ay) * s, rect[1] = (cx1 - ax) * s, rect[2] = (cy1 - by) * s, rect[3] = (cx1 - bx) * s;
      break;
    default:
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
      break;
  }
}

FitMatrix FitMark(double boxWidth, double boxHeight, double inset, double x, double y, double w, double h) {
  // x and y move before w and h shrink, since the inset is a fraction of the original size.
  if (inset != 0) {
    x += inset * w;
    y += inset * h;
    w -= 2 * inset * w;
    h -= 2 * inset * h;
  }
  FitMatrix m;
  if (boxWidth <= 0 || boxHeight <= 0) return m;
  // The smaller ratio keeps the whole mark inside, and the slack is split evenly. A 100 by 50 box
  // in a 200 by 200 rectangle at the origin with inset 0.1 leaves 160 by 160 from (20, 20), so s
  // is 1.6, dx 20 and dy 60.
  m.s = std::min(w / boxWidth, h / boxHeight);
  m.dx = x + (w - boxWidth * m.s) / 2;
  m.dy = y + (h - boxHeight * m.s) / 2;
  return m;
}

}  // namespace testrules
