// The classroom tests' checking over an in-memory form: the scan and its naming rules, checking
// Text, MultiText, Check and plain questions with the marks and expected texts it sets,
// clearing, filling in, groups, and scoring into a score field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/TestChecker.h"
#include "forms/TestRules.h"
#include "forms/tests/TestFormFixture.h"

namespace {

using testform::Field;
using testform::Form;

// A Text question "TAVROTEST_T" and its answer box.
Field& TextQuestion(Form& form, const std::wstring& base, const std::wstring& correct) {
  Field& q = form.Add(base + L".Q", L"Btn");
  q.exports[0] = correct;
  q.names["TAVROTEST_TYPE"] = L"Text";
  form.Add(base + L".A");
  // Looked up again because q may dangle by now: Add appends to the fields vector, which can move
  // its storage. The caller's reference has the same limit and must be used before another field
  // is added.
  return form.fields[(size_t)form.FindField(base + L".Q")];
}

// Scans in its constructor, so a test adds its fields with their types and groups first; a field
// added later needs a new Checker. The form is held by reference and must outlive it. The callback
// captures this, so a copy would report to the first object's repainted list.
struct Checker {
  Form& form;
  TestChecker checker{&form};
  std::vector<int> repainted;
  explicit Checker(Form& f) : form(f) {
    checker.invalidate = [this](TestObject* o) { repainted.push_back(o->widgetObjNum); };
    checker.Scan(-1);
  }
  // A name that was never added gives -99, a number no widget has, so a nullptr tells something
  // about the scan only if the field exists.
  TestObject* Of(const std::wstring& name, int widget = 0) { return checker.Find(form.ObjOf(name, widget)); }
  void Set(const std::wstring& name, const std::wstring& v) {
    form.fields[(size_t)form.FindField(name)].value = v;
  }
};

}  // namespace

TEST(TestChecker, TheScanFollowsTheNames) {
  Form form;
  form.Add(L"TAVROTEST_1.A");  // no question 1
  TextQuestion(form, L"TAVROTEST_2", L"x");
  form.Add(L"TAVROTEST_2.A.extra");
  form.Add(L"OTHER.Q", L"Btn");
  // ClassifyTestName does give this name the role Answer, with the base TAVROTEST_, but there is
  // no field TAVROTEST_.Q, so it must get no object.
  form.Add(L"TAVROTEST_.A");
  form.Add(L".Q", L"Btn");
  Field& group1 = form.Add(L"TAVROTEST_G1.Q", L"Btn", 2);
  group1.names["TAVROTEST_GROUP"] = L"G";
  Field& group2 = form.Add(L"TAVROTEST_G2.Q", L"Btn");
  group2.names["TAVROTEST_GROUP"] = L"G";
  Field& spot = form.Add(L"TAVROTEST_S.Q", L"Btn");
  spot.names["TAVROTEST_TYPE"] = L"SpotDifference";
  spot.exports[0] = L"On";
  spot.value = L"On";
  // The answer comes before its question in model order, so a scan that looked only among the
  // questions already passed would drop it.
  Field& line = form.Add(L"TAVROTEST_L.A", L"Ch");
  line.names["TAVROTEST_TYPE"] = L"Line";
  Field& lq = form.Add(L"TAVROTEST_L.Q", L"Btn");
  lq.names["TAVROTEST_TYPE"] = L"Line";
  Checker c(form);

  EXPECT_EQ(c.Of(L"TAVROTEST_1.A"), nullptr) << "an answer without its question";
  ASSERT_NE(c.Of(L"TAVROTEST_2.Q"), nullptr);
  EXPECT_TRUE(c.Of(L"TAVROTEST_2.Q")->isQuestion);
  ASSERT_NE(c.Of(L"TAVROTEST_2.A.extra"), nullptr);
  EXPECT_EQ(c.checker.QuestionOf(c.Of(L"TAVROTEST_2.A.extra")), c.Of(L"TAVROTEST_2.Q"));
  EXPECT_EQ(c.checker.QuestionOf(c.Of(L"TAVROTEST_2.A")), c.Of(L"TAVROTEST_2.Q"));
  EXPECT_EQ(c.Of(L"OTHER.Q"), nullptr);
  EXPECT_EQ(c.Of(L"TAVROTEST_.A"), nullptr);
  EXPECT_EQ(c.Of(L".Q"), nullptr);
  // The first question of a group in model order is its head; the others take no clicks.
  EXPECT_EQ(c.Of(L"TAVROTEST_G1.Q")->groupHead, 1);
  EXPECT_EQ(c.Of(L"TAVROTEST_G1.Q")->checkOnClick, 1);
  EXPECT_EQ(c.Of(L"TAVROTEST_G1.Q", 1)->groupHead, 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_G2.Q")->groupHead, 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_G2.Q")->checkOnClick, 0);
  // A found spot shows again after a scan; the line answer's object is a line's.
  EXPECT_EQ(c.Of(L"TAVROTEST_S.Q")->markState, 1);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->kind, TestObjectKind::Line);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.Q")->kind, TestObjectKind::Plain);
  // The player's setting off: no question checks on click.
  TestChecker off(&form);
  off.Scan(0);
  EXPECT_EQ(off.Find(form.ObjOf(L"TAVROTEST_2.Q"))->checkOnClick, 0);
}

// The correct text holds three alternatives, cat, dog and kitten. Both | and ^ separate them for
// matching, but only the part before the ^ is shown or filled in, so kitten is accepted and never
// appears as the expected text.
TEST(TestChecker, ATextQuestionAndWhatItShows) {
  Form form;
  TextQuestion(form, L"TAVROTEST_T", L"cat|dog^kitten");
  Checker c(form);
  TestObject* q = c.Of(L"TAVROTEST_T.Q");
  TestObject* a = c.Of(L"TAVROTEST_T.A");
  struct Case {
    const wchar_t* typed;
    int right;
  } cases[] = {{L"Dog", 1}, {L" kitten ", 1}, {L"ca", 0}, {L"cat|x", 1}, {L"", 0}};
  // One checker runs through the cases in turn, so a check must also undo what the last one
  // showed. The fourth case proves it: ca leaves mark 0 and cat|dog on the answer box, and cat|x,
  // cut to cat, must remove both.
  for (const Case& k : cases) {
    c.Set(L"TAVROTEST_T.A", k.typed);
    EXPECT_EQ(c.checker.CheckAnswer(q, true), k.right) << k.typed;
    EXPECT_EQ(q->markState, k.right);
    // Wrong with show-correct (the default): the answer box shows the text before the "^".
    EXPECT_EQ(a->markState, k.right ? -1 : 0);
    EXPECT_EQ(a->answerText, k.right ? L"" : L"cat|dog") << k.typed;
  }
  EXPECT_EQ(c.checker.IsAnswered(q, true), 0) << "an empty box";
  c.Set(L"TAVROTEST_T.A", L"  \r\n");
  EXPECT_EQ(c.checker.IsAnswered(q, true), 0) << "only spaces";
  EXPECT_EQ(c.checker.IsAnswered(a, true), 0) << "an answer is never answered itself";

  // Field 0 is the question and field 1 its answer box. There is no new scan, so the setting has
  // to be read at the time of the check. An absent key reads as -1, under which the cases above
  // ignored case; the stored 0 makes Dog differ from dog.
  form.fields[0].bools["TAVROTEST_ANSWER_IGNORE_CASE"] = 0;
  c.Set(L"TAVROTEST_T.A", L"Dog");
  EXPECT_EQ(c.checker.CheckAnswer(q, true), 0);
  // Without show-correct the answer keeps no mark.
  form.fields[0].bools["TAVROTEST_SHOW_CORRECT_ANSWER"] = 0;
  // A new checker, because the answer object of the old one still carries mark 0. Dog is still in
  // the box and case still counts, so this check is wrong too and would otherwise show cat|dog.
  Checker quiet(form);
  quiet.checker.CheckAnswer(quiet.Of(L"TAVROTEST_T.Q"), true);
  EXPECT_EQ(quiet.Of(L"TAVROTEST_T.A")->markState, -1);
  EXPECT_EQ(quiet.Of(L"TAVROTEST_T.A")->answerText, L"");

  // Filling in writes the text before the "^"; clearing empties the box and the marks.
  EXPECT_EQ(c.checker.FillCorrectAnswer(q, true), 1);
  EXPECT_EQ(form.fields[1].value, L"cat|dog");
  // The second argument decides whether values are emptied, and the result counts those that were.
  // The marks go even when the values stay.
  EXPECT_EQ(c.checker.ClearAnswers(q, false, true), 0);
  EXPECT_EQ(form.fields[1].value, L"cat|dog") << "values kept";
  EXPECT_EQ(q->markState, -1);
  EXPECT_EQ(c.checker.ClearAnswers(q, true, true), 1);
  EXPECT_EQ(form.fields[1].value, L"");
}

// The first two markers differ only in case but act differently, as the checks below show, so they
// must not be compared with case ignored. __NOTHING__ makes leaving all boxes off the right
// answer.
TEST(TestChecker, UnknownAndNothing) {
  Form form;
  TextQuestion(form, L"TAVROTEST_U", L"__unknown__");
  TextQuestion(form, L"TAVROTEST_V", L"__UNKNOWN__");
  Field& check = form.Add(L"TAVROTEST_C.Q", L"Btn");
  check.names["TAVROTEST_TYPE"] = L"Check";
  check.exports[0] = L"__NOTHING__";
  form.Add(L"TAVROTEST_C.A.1", L"Btn").exports[0] = L"one";
  form.Add(L"TAVROTEST_C.A.2", L"Btn").exports[0] = L"two";
  Checker c(form);
  // The typed text equals the expected text exactly, so the 0 comes from the marker and not from a
  // mismatch.
  c.Set(L"TAVROTEST_U.A", L"__unknown__");
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_U.Q"), true), 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_U.Q")->markState, -1) << "never marked";
  c.Set(L"TAVROTEST_U.A", L"");
  EXPECT_EQ(c.checker.FillCorrectAnswer(c.Of(L"TAVROTEST_U.Q"), true), 1) << "but filled in";
  EXPECT_EQ(form.fields[1].value, L"__unknown__");
  EXPECT_EQ(c.checker.FillCorrectAnswer(c.Of(L"TAVROTEST_V.Q"), true), 0) << "the exact marker is neither";
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_V.Q"), true), 0);
  // A Check question with no box on is right exactly for the marker.
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_C.Q"), true), 1);
  c.Set(L"TAVROTEST_C.A.1", L"one");
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_C.Q"), true), 0);
}

TEST(TestChecker, CheckBoxesInModelOrder) {
  Form form;
  Field& q = form.Add(L"TAVROTEST_C.Q", L"Btn");
  q.names["TAVROTEST_TYPE"] = L"Check";
  q.exports[0] = L"one^three";
  for (const wchar_t* on : {L"one", L"two", L"three"})
    form.Add(std::wstring(L"TAVROTEST_C.A.") + on, L"Btn").exports[0] = on;
  Checker c(form);
  TestObject* question = c.Of(L"TAVROTEST_C.Q");
  EXPECT_EQ(c.checker.IsAnswered(question, true), 0);
  c.Set(L"TAVROTEST_C.A.two", L"two");
  EXPECT_EQ(c.checker.IsAnswered(question, true), 1);
  EXPECT_EQ(c.checker.CheckAnswer(question, true), 0);
  // Wrong: the right choices show their check mark, the others nothing.
  EXPECT_EQ(c.Of(L"TAVROTEST_C.A.one")->markState, 1);
  EXPECT_EQ(c.Of(L"TAVROTEST_C.A.two")->markState, -1);
  EXPECT_EQ(c.Of(L"TAVROTEST_C.A.three")->markState, 1);
  c.Set(L"TAVROTEST_C.A.two", L"");
  EXPECT_EQ(c.checker.FillCorrectAnswer(question, true), 2);
  EXPECT_EQ(form.fields[1].value, L"one");
  EXPECT_EQ(form.fields[2].value, L"");
  EXPECT_EQ(form.fields[3].value, L"three");
  EXPECT_EQ(c.checker.CheckAnswer(question, true), 1);
  // A right check takes back the mark that the wrong one left on this box.
  EXPECT_EQ(c.Of(L"TAVROTEST_C.A.one")->markState, -1);
}

TEST(TestChecker, MultiTextInOrderOrAnyOrder) {
  Form form;
  Field& q = form.Add(L"TAVROTEST_M.Q", L"Btn");
  q.names["TAVROTEST_TYPE"] = L"MultiText";
  q.exports[0] = L"a^b";
  // The right pieces in the wrong places: a belongs to the first field and b to the second, so
  // both fail in order, and each then shows the piece of its own position.
  form.Add(L"TAVROTEST_M.A.1").value = L"b";
  form.Add(L"TAVROTEST_M.A.2").value = L"a";
  Checker c(form);
  TestObject* question = c.Of(L"TAVROTEST_M.Q");
  EXPECT_EQ(c.checker.CheckAnswer(question, true), 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_M.A.1")->answerText, L"a");
  EXPECT_EQ(c.Of(L"TAVROTEST_M.A.2")->answerText, L"b");
  form.fields[0].bools["TAVROTEST_ANSWER_IGNORE_ORDER"] = 1;
  EXPECT_EQ(c.checker.CheckAnswer(question, true), 1);
  EXPECT_EQ(c.Of(L"TAVROTEST_M.A.1")->markState, -1);
  form.fields[0].bools.erase("TAVROTEST_ANSWER_IGNORE_ORDER");
  c.Set(L"TAVROTEST_M.A.1", L"A");
  c.Set(L"TAVROTEST_M.A.2", L" b\r\n");
  EXPECT_EQ(c.checker.CheckAnswer(question, true), 1) << "case ignored, spaces trimmed";

  // A third field: wrong in order mode, and it shows the surplus marker.
  form.Add(L"TAVROTEST_M.A.3").value = L"c";
  Checker three(form);
  EXPECT_EQ(three.checker.CheckAnswer(three.Of(L"TAVROTEST_M.Q"), true), 0);
  EXPECT_EQ(three.Of(L"TAVROTEST_M.A.3")->markState, 0);
  EXPECT_EQ(three.Of(L"TAVROTEST_M.A.3")->answerText, testrules::kSurplusEntry);
  EXPECT_EQ(three.Of(L"TAVROTEST_M.A.1")->markState, -1);
  // Filling in gives the pieces in order, the empty text after them.
  EXPECT_EQ(three.checker.FillCorrectAnswer(three.Of(L"TAVROTEST_M.Q"), true), 3);
  EXPECT_EQ(form.fields[1].value, L"a");
  EXPECT_EQ(form.fields[2].value, L"b");
  EXPECT_EQ(form.fields[3].value, L"");
}

TEST(TestChecker, PlainAndLineAnswersAreMarked) {
  Form form;
  Field& radio = form.Add(L"TAVROTEST_R.Q", L"Btn");
  radio.exports[0] = L"B";
  Field& answer = form.Add(L"TAVROTEST_R.A", L"Btn", 2);
  answer.exports = {L"A", L"B"};
  answer.value = L"A";
  Field& lq = form.Add(L"TAVROTEST_L.Q", L"Btn");
  lq.names["TAVROTEST_TYPE"] = L"Line";
  lq.exports[0] = L"dog";
  Field& la = form.Add(L"TAVROTEST_L.A", L"Ch");
  la.names["TAVROTEST_TYPE"] = L"Line";
  la.options = {L"cat", L"dog", L"cow"};
  la.value = L"cat";
  la.selected = 0;
  la.dests = {{{200, 60, 240, 80}}, {{1, 2, 3, 4}}};  // the third destination cannot be read
  Checker c(form);
  // The line drawn and the destinations, one per option.
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->selectedLine, 0);
  // LineDest fails for option 2, yet the list gets an entry of zeros for it, so that dests stays
  // indexed by option.
  ASSERT_EQ(c.Of(L"TAVROTEST_L.A")->dests.size(), 3u);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->dests[1][2], 3);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->dests[2], (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_R.Q"), true), 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_R.A", 0)->markState, -1);
  EXPECT_EQ(c.Of(L"TAVROTEST_R.A", 1)->markState, 1) << "the right radio button";
  EXPECT_EQ(c.checker.CheckAnswer(c.Of(L"TAVROTEST_L.Q"), true), 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->markState, 1) << "the expected line's destination";
  // The result is 0 although the line is filled in: what changes is the selection, from cat at 0
  // to dog at 1, in the object and in the field.
  EXPECT_EQ(c.checker.FillCorrectAnswer(c.Of(L"TAVROTEST_L.Q"), true), 0);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->selectedLine, 1);
  EXPECT_EQ(form.fields[3].selected, 1);
  c.checker.ClearAnswers(c.Of(L"TAVROTEST_L.Q"), true, true);
  EXPECT_EQ(c.Of(L"TAVROTEST_L.A")->selectedLine, -1);
}

TEST(TestChecker, GroupsAreCheckedAsOneAndScored) {
  Form form;
  auto question = [&](const wchar_t* base, const wchar_t* correct, double score, double deduction) {
    // The reference holds to the end of the lambda because no field is added after TextQuestion.
    // An empty group name reads the same as no group, and a score of 1 or a deduction of 0 is left
    // to the defaults.
    Field& q = TextQuestion(form, base, correct);
    q.names["TAVROTEST_GROUP"] = L"";
    if (score != 1) q.reals["TAVROTEST_SCORE"] = score;
    if (deduction) q.reals["TAVROTEST_DEDUCTION"] = deduction;
  };
  question(L"TAVROTEST_Q1", L"a", 2.5, 0);
  question(L"TAVROTEST_Q2", L"b", 2.5, 0);
  question(L"TAVROTEST_Q3", L"c", 1, 0.5);
  question(L"TAVROTEST_Q4", L"d", 1, 0.5);  // grouped with 5: one question
  question(L"TAVROTEST_Q5", L"e", 1, 0.5);
  form.fields[(size_t)form.FindField(L"TAVROTEST_Q4.Q")].names["TAVROTEST_GROUP"] = L"pair";
  form.fields[(size_t)form.FindField(L"TAVROTEST_Q5.Q")].names["TAVROTEST_GROUP"] = L"pair";
  Field& score = form.Add(L"TAVROTEST_.SCORE");
  Checker c(form);
  c.Set(L"TAVROTEST_Q1.A", L"a");
  c.Set(L"TAVROTEST_Q2.A", L"B");
  c.Set(L"TAVROTEST_Q3.A", L"x");
  c.Set(L"TAVROTEST_Q4.A", L"d");
  // Q5 unanswered: the pair is wrong but answered.
  EXPECT_EQ(c.checker.ScoreGroup(L"TAVROTEST_"), 4);
  EXPECT_EQ(score.value, L"4/7  (2/4)");
  EXPECT_EQ(c.Of(L"TAVROTEST_Q4.Q")->markState, 0) << "the head shows the pair's mark";
  EXPECT_EQ(c.Of(L"TAVROTEST_Q5.Q")->markState, -1);
  c.Set(L"TAVROTEST_Q5.A", L"e");
  score.format = L"<S>|<SC>|<SW>|<C>|<W>|<T>|<R>|<P>";
  c.checker.ScoreGroup(L"TAVROTEST_");
  // The pair is now right: 6 earned less 0.5 gives 5.5, and 5.5 / 7 is 78.57 percent.
  EXPECT_EQ(score.value, L"5.5|6|0.5|3|1|4|78.57|7");
  EXPECT_EQ(c.Of(L"TAVROTEST_Q4.Q")->markState, 1);
  score.reals["TAVROTEST_PERFECT_SCORE"] = 100;
  score.format.clear();
  c.checker.ScoreGroup(L"TAVROTEST_");
  EXPECT_EQ(score.value, L"78.57/100  (3/4)");
  // No score field: still checked and counted, nothing written.
  const int writes = form.writes;
  EXPECT_EQ(c.checker.ScoreGroup(L"TAVROTEST_Q1"), 1);
  EXPECT_EQ(form.writes, writes);
  // Emptying the group: every non-empty value, the score's too.
  EXPECT_EQ(c.checker.ClearGroup(L"TAVROTEST_"), 6);
  EXPECT_EQ(score.value, L"");
  EXPECT_EQ(c.Of(L"TAVROTEST_Q1.Q")->markState, -1);
  // By prefix an empty group would match every field, so the checker itself has to answer 0 for
  // it.
  EXPECT_EQ(c.checker.ScoreGroup(L""), 0);
}
