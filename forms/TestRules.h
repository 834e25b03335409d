// The classroom tests' plain rules, free of windows and of the document: how a typed answer is
// matched against the alternatives of a correct answer, how a group's score is figured and
// written into its format, what role a test field's name gives it, and where a page rectangle
// and a mark land in a rendered page image.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testrules {

// The name markers.
inline constexpr std::wstring_view kTestPrefix = L"TAVROTEST_";
inline constexpr std::wstring_view kUnknownAnswer = L"__UNKNOWN__";
inline constexpr std::wstring_view kNothingChecked = L"__NOTHING__";
inline constexpr std::wstring_view kSurplusEntry = L"_UNKNDOWN_";

// Only the Latin letters A to Z and a to z are folded.
bool EqualLatinCase(std::wstring_view a, std::wstring_view b);
std::wstring LowerLatin(std::wstring_view s);
// Trimmed of the given characters at both ends.
std::wstring Trim(std::wstring_view s, std::wstring_view characters);
// Trimmed of carriage returns, line feeds, tabs and spaces.
inline std::wstring TrimAnswer(std::wstring_view s) { return Trim(s, L"\r\n\t "); }
// The non-empty pieces of the text between the separator characters.
std::vector<std::wstring> Pieces(std::wstring_view s, std::wstring_view separators);
// Whether the text is one of the "^"-separated pieces of list.
bool IsAmongPieces(std::wstring_view list, std::wstring_view text);
// The text before the first "^" (the whole text without one).
std::wstring BeforeCaret(std::wstring_view s);

// The position of the alternative that matches the answer among the non-empty alternatives
// (separated by "|" or "^", runs of them counting as one), or -1. The answer is first cut at its
// own first "|" or "^" and trimmed of spaces and tabs, in place.
int MatchAlternatives(std::wstring_view alternatives, std::wstring* answer, bool ignoreCase);
// The first entry of expected that the answer matches, or -1 (also for an empty answer).
int FindMatchingIndex(const std::vector<std::wstring>& expected, const std::wstring& answer, bool ignoreCase);

// What a test field's full name makes it.
enum class TestRole { None, Question, Answer };
struct TestName {
  TestRole role = TestRole::None;
  std::wstring base;  // the common start of the question's and its answers' names
};
// A name beginning with the test prefix that ends in ".Q" is a question; one that ends in ".A",
// or holds ".A." after its first character, an answer of base + ".Q" (whether that question
// exists is the caller's to find).
TestName ClassifyTestName(std::wstring_view name);
// The question field's name of an answer's name (".A" at the end, else the part before the
// first ".A." at a position of 1 or more), empty when there is none.
std::wstring QuestionNameOf(std::wstring_view answerName);
// The group a reset-form action of a test field empties: the name up to its first "." (the whole
// name when there is none or it is the first character).
std::wstring ResetGroupOf(std::wstring_view fieldName);
// An answer's palette field: every ".A" of the name replaced by the suffix (".COLOR", ".WIDTH").
std::wstring PaletteName(std::wstring_view answerName, std::wstring_view suffix);

// A group's score: what the scorable questions added up to, then the figures the tags show.
struct ScoreTally {
  double pointsRight = 0;  // SC
  double deductions = 0;   // SW
  double possible = 0;     // P
  int right = 0;           // C
  int wrong = 0;           // W
  int total = 0;           // T
  void Add(bool isRight, bool answered, double score, double deduction);
};
struct ScoreFigures {
  double s = 0, sc = 0, sw = 0, p = 0, r = 0;
  int c = 0, w = 0, t = 0;
};
// S = SC - SW, scaled to the perfect score when it is above 0 (P then becomes it); R = S x 100 /
// P. With a perfect score and nothing possible, S and R are 0 and P the perfect score.
ScoreFigures FinishScore(const ScoreTally& tally, double perfect);
// "%.2f" without trailing zeros and then without a trailing point: 2.5, 3, 0.
std::wstring ScoreNumber(double v);
// The format (the default "<S>/<P>  (<C>/<T>)" when empty) with every tag replaced, in the order
// <S>, <SC>, <SW>, <C>, <W>, <T>, <R>, <P>.
std::wstring ScoreText(std::wstring_view format, const ScoreFigures& f);

// The two corners of a page-space rectangle (x0, y0, x1, y1) in the pixels of a page image of the
// crop box at the scale, turned by the rotation (0, 90, 180 or 270 after taking it modulo 360;
// any other gives all zeros). In place.
void PageRectToImageRect(const double crop[4], int rotation, double scale, double rect[4]);

// The transform (s, 0, 0, s, dx, dy) that fits a mark of the design box into the rectangle,
// keeping its proportions and centring it, after an inset of the given fraction on each side.
struct FitMatrix {
  double s = 0, dx = 0, dy = 0;
};
FitMatrix FitMark(double boxWidth, double boxHeight, double inset, double x, double y, double w, double h);

}  // namespace testrules
