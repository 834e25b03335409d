// The classroom tests' matching and score text over random answers, alternatives and formats,
// the page-to-image mapping and mark fitting over any numbers, and the checking over a small
// form whose names, types, values and keys come from the input: every operation on every
// object, then a group scored and emptied. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/TestChecker.h"
#include "forms/TestRules.h"
#include "forms/tests/TestFormFixture.h"
#include "fuzz/FuzzByteReader.h"

namespace {

// A short text of characters that matter to the rules (separators, tags, spaces, letters of
// both cases, a Hangul syllable) and random ones.
std::wstring Text(FuzzByteReader& in) {
  static const wchar_t alphabet[] = L"|^ \t\r\n<>SCWTRPaAbBqQ._\uD64D";
  const int n = in.below(24);
  std::wstring s;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = in.byte();
    s.push_back(b & 0x80 ? wchar_t(b | (in.byte() << 8))
                         : alphabet[b % (sizeof alphabet / sizeof *alphabet - 1)]);
  }
  return s;
}

std::wstring Name(FuzzByteReader& in) {
  static const wchar_t* const bases[] = {L"TAVROTEST_1", L"TAVROTEST_2", L"TAVROTEST_", L"", L"OTHER"};
  static const wchar_t* const tails[] = {L".Q", L".A", L".A.1", L".A.2", L".SCORE", L".AREA", L"", L".A.A"};
  return std::wstring(bases[in.below(5)]) + tails[in.below(8)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzByteReader in{data, size};
  std::wstring answer = Text(in);
  const std::wstring alternatives = Text(in);
  testrules::MatchAlternatives(alternatives, &answer, in.byte() & 1);
  testrules::FindMatchingIndex(testrules::Pieces(alternatives, L"^"), Text(in), in.byte() & 1);
  testrules::ScoreTally tally;
  for (int i = in.below(6); i > 0; --i) tally.Add(in.byte() & 1, in.byte() & 1, in.number(4), in.number(4));
  testrules::ScoreText(Text(in), testrules::FinishScore(tally, in.number(4)));
  double crop[4], rect[4];
  for (double& v : crop) v = in.number(8);
  for (double& v : rect) v = in.number(8);
  testrules::PageRectToImageRect(crop, (int)(int16_t)(in.byte() | (in.byte() << 8)), in.number(16), rect);
  testrules::FitMark(in.number(8), in.number(8), in.number(64), in.number(8), in.number(8), in.number(8),
                     in.number(8));

  static const wchar_t* const types[] = {L"Text",           L"MultiText", L"Check", L"Line",
                                         L"SpotDifference", L"Coloring",  L"",      L"Other"};
  static const wchar_t* const fieldTypes[] = {L"Tx", L"Btn", L"Ch"};
  testform::Form form;
  for (int f = in.below(10); f > 0; --f) {
    testform::Field& field = form.Add(Name(in), fieldTypes[in.below(3)], in.below(3));
    field.value = Text(in);
    for (std::wstring& on : field.exports) on = in.byte() & 1 ? field.value : Text(in);
    for (int k = in.below(4); k > 0; --k) field.options.push_back(Text(in));
    if (in.byte() & 1) field.names["TAVROTEST_TYPE"] = types[in.below(8)];
    if (in.byte() & 1) field.names["TAVROTEST_GROUP"] = in.byte() & 1 ? L"G" : L"";
    if (in.byte() & 1) field.bools["TAVROTEST_ANSWER_IGNORE_ORDER"] = in.below(3) - 1;
    if (in.byte() & 1) field.bools["TAVROTEST_SHOW_CORRECT_ANSWER"] = in.below(3) - 1;
    if (in.byte() & 1) field.reals["TAVROTEST_SCORE"] = in.number(4);
    if (in.byte() & 1) field.reals["TAVROTEST_PERFECT_SCORE"] = in.number(4);
    if (in.byte() & 1) field.format = Text(in);
  }
  TestChecker checker(&form);
  checker.Scan(in.below(3) - 1);
  std::vector<TestObject*> objects;
  checker.ForEach([&](TestObject* o) { objects.push_back(o); });
  for (TestObject* o : objects) {
    checker.QuestionOf(o);
    checker.IsAnswered(o, true);
    checker.CheckAnswer(o, true);
    checker.FillCorrectAnswer(o, in.byte() & 1);
    checker.CheckAnswer(o, false);
    checker.ClearAnswers(o, in.byte() & 1, true);
  }
  checker.ScoreGroup(L"TAVROTEST_");
  checker.ScoreGroup(Name(in));
  checker.ClearGroup(L"TAVROTEST_1");
  checker.Clear();
  return 0;
}
