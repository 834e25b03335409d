/*
 * Checks, fills, clears and scores classroom test questions held in form fields. Scan must run
 * first: it makes a TestObject for each widget whose field name has a test role, and the other
 * methods find objects only among those. A question field ends in .Q, and its answers are either
 * one field ending in .A or several whose names begin that way; the correct answer is the export
 * value of the question's first widget. Marks and answer texts live in the objects and show
 * through Repaint, while values are read and written through the field source.
 */
#include "forms/TestChecker.h"

#include <algorithm>

#include "forms/TestRules.h"

using namespace testrules;

namespace {

bool StartsWith(const std::wstring& s, const std::wstring& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The size test comes first because the subtraction would wrap around for a name shorter than the
// suffix.
bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
  const std::wstring_view tail(suffix);
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Adds objects for widgets not yet known. Those already held are left as they are, field indexes
// included, so a changed form needs Clear before a new Scan.
void TestChecker::Scan(int checkOnClickSetting) {
  if (!fields) return;
  const int checkOnClick = checkOnClickSetting != 0;
  const int count = fields->FieldCount();
  for (int f = 0; f < count; ++f) {
    const std::wstring name = fields->FieldName(f);
    const TestName role = ClassifyTestName(name);
    if (role.role == TestRole::None) continue;
    const bool question = role.role == TestRole::Question;
    // An answer without its question field has nothing to be checked against, so it gets no
    // object.
    if (!question && fields->FindField(role.base + L".Q") < 0) continue;
    const int widgetCount = fields->WidgetCount(f);
    for (int i = 0; i < widgetCount; ++i) {
      const int objNum = fields->WidgetObjNum(f, i);
      // A widget that is no object of its own, or one reached before, gets no second object.
      if (objNum <= 0 || widgets.count(objNum)) continue;
      const std::wstring fieldType = fields->FieldType(f);
      const std::wstring testType = fields->NameAttr(f, "TAVROTEST_TYPE");
      TestObjectKind kind = TestObjectKind::Plain;
      // Only an answer field can be a Line or Coloring object, while both a question and an answer
      // can be a SpotDifference one.
      if (!question && fieldType == L"Ch" && testType == L"Line")
        kind = TestObjectKind::Line;
      else if (!question && testType == L"Coloring")
        kind = TestObjectKind::Coloring;
      else if (testType == L"SpotDifference")
        kind = TestObjectKind::SpotDifference;
      // The make callback may supply a derived object for the view; when it returns null the
      // widget is left out.
      std::unique_ptr<TestObject> object = make ? make(f, i, kind) : std::make_unique<TestObject>();
      if (!object) continue;
      object->kind = kind;
      object->fieldIndex = f;
      object->widgetIndex = i;
      object->widgetObjNum = objNum;
      object->name = name;
      object->fieldType = fieldType;
      object->testType = testType;
      object->isQuestion = question;
      if (kind == TestObjectKind::Line) {
        object->selectedLine = fields->SelectedOption(f);
        const int options = std::max(fields->OptionCount(f), 0);
        for (int k = 0; k < options; ++k) {
          std::array<double, 4> dest = {0, 0, 0, 0};
          // A failed read may leave dest partly written, so it is zeroed again. An entry is added
          // even then, to keep dests[k] in step with option k.
          if (!fields->LineDest(f, k, dest.data())) dest = {0, 0, 0, 0};
          object->dests.push_back(dest);
        }
      }
      if (question) {
        // A negative BoolAttr, neither yes nor no, counts as on for showing the answer and as off
        // for the automatic check.
        object->showCorrectAnswer = fields->BoolAttr(f, "TAVROTEST_SHOW_CORRECT_ANSWER") != 0;
        object->autoCheckAnswer = fields->BoolAttr(f, "TAVROTEST_AUTO_CHECK_ANSWER") > 0;
        object->group = fields->NameAttr(f, "TAVROTEST_GROUP");
        object->deduction = fields->RealAttr(f, "TAVROTEST_DEDUCTION", 0);
        object->score = fields->RealAttr(f, "TAVROTEST_SCORE", 1);
        object->checkOnClick = checkOnClick;
      }
      // A spot found before the document was saved, on either picture, is found again.
      if (kind == TestObjectKind::SpotDifference) object->markState = fields->IsWidgetOn(f, i) ? 1 : -1;
      // The raw pointer is taken before the move, as object is null afterwards. The widgets map
      // owns the object; groups only point to it.
      TestObject* kept = object.get();
      widgets.emplace(objNum, std::move(object));
      if (question && !kept->group.empty()) {
        auto found = groups.find(kept->group);
        if (found == groups.end()) {
          // The first question met in a group leads it. Later ones lose their check on click and
          // their head flag, so that ScoreGroup counts the group once.
          groups[kept->group].push_back(kept);
        } else {
          kept->checkOnClick = 0;
          kept->groupHead = 0;
          found->second.push_back(kept);
        }
      }
    }
  }
}

void TestChecker::Clear() {
  // The groups go first, since they point to objects the widgets map deletes. Pointers handed out
  // by Find or ObjectsOf are dead after this.
  groups.clear();
  widgets.clear();
}

TestObject* TestChecker::Find(int widgetObjNum) const {
  auto found = widgets.find(widgetObjNum);
  return found == widgets.end() ? nullptr : found->second.get();
}

// For an answer this is the object of its question's first widget, found by name; null when that
// field or its object does not exist.
TestObject* TestChecker::QuestionOf(TestObject* object) const {
  if (!object) return nullptr;
  if (object->isQuestion) return object;
  if (widgets.empty() || !fields) return nullptr;
  const std::wstring question = QuestionNameOf(object->name);
  if (question.empty()) return nullptr;
  const int field = fields->FindField(question);
  return field < 0 ? nullptr : Find(fields->WidgetObjNum(field, 0));
}

std::vector<TestObject*> TestChecker::ObjectsOf(int field) const {
  std::vector<TestObject*> out;
  if (!fields || field < 0) return out;
  const int n = fields->WidgetCount(field);
  for (int i = 0; i < n; ++i)
    if (TestObject* o = Find(fields->WidgetObjNum(field, i))) out.push_back(o);
  return out;
}

// Null means the question is handled by itself. The group branches call back with followGroup
// false, which ends the recursion after one level. The object must not be null.
const std::vector<TestObject*>* TestChecker::GroupOf(TestObject* object, bool followGroup) const {
  if (!followGroup || object->group.empty()) return nullptr;
  auto found = groups.find(object->group);
  return found == groups.end() || found->second.empty() ? nullptr : &found->second;
}

std::wstring TestChecker::Base(const TestObject* question) const {
  // Cuts the two characters of .Q: q1.Q gives q1, from which q1.A is built.
  return question->name.size() >= 2 ? question->name.substr(0, question->name.size() - 2) : std::wstring();
}

// Matches by prefix, so q1.A1 and q1.A2 both belong to q1.Q. They come in field order, which
// matters because a MultiText check pairs the first answer with the first piece, and so on.
std::vector<int> TestChecker::AnswerFields(const TestObject* question) const {
  std::vector<int> out;
  const std::wstring prefix = Base(question) + L".A";
  const int count = fields->FieldCount();
  for (int f = 0; f < count; ++f)
    if (f != question->fieldIndex && StartsWith(fields->FieldName(f), prefix)) out.push_back(f);
  return out;
}

int TestChecker::IsAnswered(TestObject* object, bool followGroup) {
  if (!object || !fields || !object->isQuestion) return 0;
  if (const auto* members = GroupOf(object, followGroup)) {
    // One answered member is enough for the whole group to count as answered.
    for (TestObject* member : *members)
      if (IsAnswered(member, false) == 1) return 1;
    return 0;
  }
  const std::wstring& type = object->testType;
  if (type == L"Coloring") return 0;
  if (type == L"Check" || type == L"MultiText") {
    for (int f : AnswerFields(object)) {
      const std::wstring v = fields->Value(f);
      // A MultiText entry is trimmed before the test, whereas a Check value is taken as it stands.
      if (!(type == L"MultiText" ? TrimAnswer(v) : v).empty()) return 1;
    }
    return 0;
  }
  const int single = fields->FindField(Base(object) + L".A");
  if (single < 0) return 0;
  const std::wstring v = fields->Value(single);
  return !(type == L"Text" ? TrimAnswer(v) : v).empty();
}

// Returns 1 for a right answer and 0 for a wrong one, and also 0 without touching any mark when
// the question has no known correct answer. Besides comparing, it sets the marks and, if the
// question asks for it, the correct answers on the answer widgets.
int TestChecker::CheckAnswer(TestObject* object, bool followGroup) {
  if (!object || !fields || !object->isQuestion) return 0;
  if (const auto* members = GroupOf(object, followGroup)) {
    bool all = true;
    for (TestObject* member : *members) {
      // The call stands before && all so that each member is still checked after a wrong one.
      all = CheckAnswer(member, false) == 1 && all;
      // The member's own mark is taken back because the group's result goes on its first member.
      member->markState = -1;
    }
    members->front()->markState = all ? 1 : 0;
    for (TestObject* member : *members) Repaint(member);
    return all ? 1 : 0;
  }
  const std::wstring correct = fields->WidgetExportValue(object->fieldIndex, 0);
  if (correct.empty() || EqualLatinCase(correct, kUnknownAnswer)) return 0;
  const std::wstring& type = object->testType;
  // Case is ignored unless the attribute is 0, but order only when it is above 0, so a negative
  // reading gives no case and strict order.
  const bool ignoreCase = fields->BoolAttr(object->fieldIndex, "TAVROTEST_ANSWER_IGNORE_CASE") != 0;
  const bool ignoreOrder = fields->BoolAttr(object->fieldIndex, "TAVROTEST_ANSWER_IGNORE_ORDER") > 0;
  const int single = fields->FindField(Base(object) + L".A");
  std::vector<int> answers;
  std::vector<bool> wrong;
  std::vector<std::wstring> expected;
  bool right = false;
  // A single .A field decides before the type is looked at. The answers and wrong lists then stay
  // empty, and the marking below takes the same branch.
  if (single >= 0) {
    std::wstring user = fields->Value(single);
    right = type == L"Text" ? MatchAlternatives(correct, &user, ignoreCase) >= 0 : user == correct;
  } else if (type == L"Check") {
    answers = AnswerFields(object);
    // Joins the values of the checked boxes in field order: values 1, none and 3 give 1^3. The
    // correct answer must list its pieces in that same order to be equal.
    std::wstring user;
    for (int f : answers) {
      const std::wstring v = fields->Value(f);
      if (v.empty()) continue;
      if (!user.empty()) user += L'^';
      user += v;
    }
    right = (user.empty() ? std::wstring(kNothingChecked) : user) == correct;
  } else if (type == L"MultiText") {
    answers = AnswerFields(object);
    for (std::wstring& piece : expected = Pieces(correct, L"^"))
      if (ignoreCase) piece = LowerLatin(piece);
    wrong.assign(answers.size(), false);
    for (size_t j = 0; j < answers.size(); ++j) {
      std::wstring v = TrimAnswer(fields->Value(answers[j]));
      if (ignoreOrder) {
        // Each match uses up its piece, so one answer cannot count twice: with a^b expected and a
        // entered in both fields, the second is wrong and b remains to be shown for it.
        const int p = FindMatchingIndex(expected, v, ignoreCase);
        if (p >= 0)
          expected.erase(expected.begin() + p);
        else
          wrong[j] = true;
      } else {
        // With more answer fields than pieces, the surplus ones are compared with an empty entry.
        const std::wstring entry = j < expected.size() ? expected[j] : std::wstring();
        wrong[j] = MatchAlternatives(entry, &v, ignoreCase) == -1;
      }
    }
    right = !answers.empty() && std::find(wrong.begin(), wrong.end(), true) == wrong.end();
  }

  // Sets what the answer widgets show. In general -1 with no text leaves a widget without a
  // correction, but the meaning of markState depends on the type, as for Line below.
  if (object->showCorrectAnswer && !widgets.empty()) {
    if (single >= 0) {
      const int n = fields->WidgetCount(single);
      for (int i = 0; i < n; ++i) {
        TestObject* w = Find(fields->WidgetObjNum(single, i));
        if (!w) continue;
        if (type == L"SpotDifference") {
          // A right answer leaves the mark alone, since for a spot it records that the spot was
          // found.
          if (!right) {
            w->markState = 0;
            w->answerText.clear();
          }
        } else if (right) {
          w->markState = -1;
          w->answerText.clear();
        } else if (type == L"Line") {
          // For a Line the mark is the index of the correct option rather than a yes or no; it
          // stays 0 when no option has that export value.
          int k = 0;
          const int options = fields->OptionCount(single);
          for (int o = 0; o < options; ++o)
            if (fields->OptionExportValue(single, o) == correct) {
              k = o;
              break;
            }
          w->markState = k;
          w->answerText.clear();
        } else if (w->fieldType == L"Btn") {
          // Of a group of buttons, the one whose export value is the correct answer gets the mark,
          // not the one the user chose.
          w->markState = fields->WidgetExportValue(single, i) == correct ? 1 : -1;
          w->answerText.clear();
        } else if (type == L"Text" && correct.find(L'^') != std::wstring::npos) {
          w->markState = 0;
          // Several accepted texts are written with ^ between them; only one is shown, the same
          // one FillCorrectAnswer enters.
          w->answerText = BeforeCaret(correct);
        } else {
          w->markState = 0;
          w->answerText = correct;
        }
        Repaint(w);
      }
    } else if (type == L"Check" || type == L"MultiText") {
      for (size_t j = 0; j < answers.size(); ++j) {
        TestObject* w = Find(fields->WidgetObjNum(answers[j], 0));
        // AnswerFields looks at names only, not at roles, so an object that is itself a question
        // is passed over here.
        if (!w || w->isQuestion) continue;
        if (type == L"Check") {
          // After a wrong answer the boxes that should be checked get 1, whether the user checked
          // them or not.
          w->markState = right                                                              ? -1
                         : IsAmongPieces(correct, fields->WidgetExportValue(answers[j], 0)) ? 1
                                                                                            : -1;
          w->answerText.clear();
        } else if (!wrong[j]) {
          w->markState = -1;
          w->answerText.clear();
        } else {
          w->markState = 0;
          if (ignoreOrder) {
            // Any order is allowed, so the pieces no answer matched are dealt out to the wrong
            // entries one by one; when they run out the text is empty.
            w->answerText = expected.empty() ? std::wstring() : expected.front();
            if (!expected.empty()) expected.erase(expected.begin());
          } else {
            w->answerText = j < expected.size() ? expected[j] : std::wstring(kSurplusEntry);
          }
        }
        Repaint(w);
      }
    }
  }
  object->markState = right ? 1 : 0;
  Repaint(object);
  // A question field may have several widgets, and all of them show the same result.
  for (TestObject* other : ObjectsOf(object->fieldIndex)) {
    if (other == object) continue;
    other->markState = object->markState;
    Repaint(other);
  }
  return right ? 1 : 0;
}

// Returns the sum of what SetValue reported. With clearValues false only marks and answer texts
// go, and the user's entries stay.
int TestChecker::ClearAnswers(TestObject* object, bool clearValues, bool followGroup) {
  if (!object || !fields || !object->isQuestion) return 0;
  if (const auto* members = GroupOf(object, followGroup)) {
    int sum = 0;
    for (TestObject* member : *members) sum += ClearAnswers(member, clearValues, false);
    return sum;
  }
  int count = 0;
  // An empty field is not written again, as each write goes through the model and counts as a
  // change.
  if (clearValues && !fields->Value(object->fieldIndex).empty())
    count = fields->SetValue(object->fieldIndex, L"");
  object->ClearAnswer();
  Repaint(object);
  for (TestObject* other : ObjectsOf(object->fieldIndex)) {
    if (other == object) continue;
    other->ClearAnswer();
    Repaint(other);
  }
  // A Coloring question's answer objects are left alone unless the values are to be cleared too.
  if (clearValues || object->testType != L"Coloring") {
    const int single = fields->FindField(Base(object) + L".A");
    const std::vector<int> answers = single >= 0 ? std::vector<int>{single} : AnswerFields(object);
    for (int f : answers) {
      if (clearValues && !fields->Value(f).empty()) count += fields->SetValue(f, L"");
      for (TestObject* w : ObjectsOf(f)) {
        w->ClearAnswer();
        if (clearValues) w->ResetSelection();
        Repaint(w);
      }
    }
  }
  return count;
}

// Enters the correct answer as the user's value without checking it; marks stay as they were.
// Returns the sum of what SetValue reported.
int TestChecker::FillCorrectAnswer(TestObject* object, bool followGroup) {
  if (!object || !fields || !object->isQuestion) return 0;
  if (const auto* members = GroupOf(object, followGroup)) {
    int sum = 0;
    for (TestObject* member : *members) sum += FillCorrectAnswer(member, false);
    return sum;
  }
  const std::wstring& type = object->testType;
  if (type == L"Coloring") return 0;
  const std::wstring correct = fields->WidgetExportValue(object->fieldIndex, 0);
  if (correct.empty() || correct == kUnknownAnswer) return 0;
  const int single = fields->FindField(Base(object) + L".A");
  if (single >= 0) {
    if (type == L"Line") {
      const int options = fields->OptionCount(single);
      for (int k = 0; k < options; ++k) {
        if (fields->OptionExportValue(single, k) != correct) continue;
        // The selection is kept in two places, the object that draws the line and the field
        // itself, so both are set.
        if (TestObject* w = Find(fields->WidgetObjNum(single, 0))) w->selectedLine = k;
        fields->SetSelectedIndex(single, k);
        break;
      }
      // Lines are set by index and not through SetValue, so they add nothing to the sum.
      return 0;
    }
    const bool cut = type == L"Text" && correct.find(L'^') != std::wstring::npos;
    return fields->SetValue(single, cut ? BeforeCaret(correct) : correct);
  }
  int sum = 0;
  if (type == L"Check") {
    for (int f : AnswerFields(object)) {
      const std::wstring on = fields->WidgetExportValue(f, 0);
      if (!on.empty() && IsAmongPieces(correct, on)) sum += fields->SetValue(f, on);
    }
  } else if (type == L"MultiText") {
    const std::vector<std::wstring> pieces = Pieces(correct, L"^");
    size_t j = 0;
    for (int f : AnswerFields(object)) {
      // Pieces go to the fields in order and surplus fields are emptied: red^blue over three
      // fields gives red, blue and nothing.
      sum += fields->SetValue(f, j < pieces.size() ? pieces[j] : std::wstring());
      ++j;
    }
  }
  return sum;
}

// Here group is a name prefix of the fields to score, not the group attribute that links questions
// in Scan. Returns how many questions were counted, also when there is no .SCORE field to write
// to.
int TestChecker::ScoreGroup(const std::wstring& group) {
  if (!fields || group.empty()) return 0;
  const int scoreField = fields->FindField(group + L".SCORE");
  ScoreTally tally;
  int scored = 0;
  for (int f : fields->GroupFields(group)) {
    if (!EndsWith(fields->FieldName(f), L".Q")) continue;
    TestObject* w = Find(fields->WidgetObjNum(f, 0));
    // Of linked questions only the head is counted, and CheckAnswer then judges the whole group
    // through it with the head's score and deduction.
    if (!w || !w->isQuestion || w->testType == L"Coloring" || (!w->group.empty() && !w->groupHead)) continue;
    const bool right = CheckAnswer(w, true) == 1;
    ++scored;
    // A wrong answer is passed on apart from a missing one, so IsAnswered is asked only when the
    // check failed.
    if (scoreField >= 0) tally.Add(right, !right && IsAnswered(w, true) == 1, w->score, w->deduction);
  }
  if (scoreField >= 0) {
    const ScoreFigures figures =
        FinishScore(tally, fields->RealAttr(scoreField, "TAVROTEST_PERFECT_SCORE", -1.0));
    fields->SetValue(scoreField, ScoreText(fields->ScoreFormat(scoreField), figures));
  }
  return scored;
}

int TestChecker::ClearGroup(const std::wstring& group) {
  if (!fields) return 0;
  int count = 0;
  for (int f : fields->GroupFields(group)) {
    // The value is cleared even when the field has no test object; the loop below then has nothing
    // to reset.
    if (!fields->Value(f).empty()) count += fields->SetValue(f, L"");
    for (TestObject* w : ObjectsOf(f)) {
      w->ClearAnswer();
      w->ResetSelection();
      Repaint(w);
    }
  }
  return count;
}
