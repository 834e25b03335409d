// The classroom tests' checking, free of windows: the test objects of a form's specially named
// fields, keyed by their widgets' object numbers, and what the test manager does with them:
// find an answer's question, tell whether a question is answered, check it and set the marks,
// clear answers, fill in the correct ones, score a group into its score field and empty a group.
// The fields are reached through TestFieldSource (the form-field model in the program, an
// in-memory form in tests); the objects the program draws and clicks derive from TestObject.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// What checking reads and writes of the form's fields. Texts are wide; a missing value is empty.
class TestFieldSource {
public:
  virtual ~TestFieldSource() = default;
  virtual int FieldCount() = 0;
  virtual std::wstring FieldName(int field) = 0;
  // -1 when no field has the full name.
  virtual int FindField(const std::wstring& name) = 0;
  // The field's FT ("Tx", "Btn", "Ch", ...).
  virtual std::wstring FieldType(int field) = 0;
  virtual std::wstring Value(int field) = 0;
  // Answers the number of fields written (0 or 1).
  virtual int SetValue(int field, const std::wstring& value) = 0;
  virtual int WidgetCount(int field) = 0;
  // 0 when the widget is not an indirect object.
  virtual int WidgetObjNum(int field, int widget) = 0;
  virtual std::wstring WidgetExportValue(int field, int widget) = 0;
  virtual bool IsWidgetOn(int field, int widget) = 0;
  virtual int OptionCount(int field) = 0;
  virtual std::wstring OptionExportValue(int field, int option) = 0;
  virtual void SetSelectedIndex(int field, int option) = 0;
  // The inheritable test keys: a name's text (empty when absent), a boolean (-1 when absent),
  // a real (the fallback when absent or an integer).
  virtual std::wstring NameAttr(int field, const char* key) = 0;
  virtual int BoolAttr(int field, const char* key) = 0;
  virtual double RealAttr(int field, const char* key, double fallback) = 0;
  virtual std::wstring ScoreFormat(int field) = 0;
  // A choice field's one selected option, -1 unless exactly one is selected.
  virtual int SelectedOption(int field) { return -1; }
  // A line answer's destination k (TAVRO_LINE_DESTS: x0, y0, x1, y1 in page space); false when
  // it cannot be read.
  virtual bool LineDest(int field, int k, double out[4]) { return false; }
  // The fields of a group (the prefix's fields and the area's overlapping ones), in model order.
  virtual std::vector<int> GroupFields(const std::wstring& group) = 0;
};

// What kind of test object a field's widget gets.
enum class TestObjectKind { Plain, Line, Coloring, SpotDifference };

// One widget of a test field as checking sees it; the program's objects derive from it.
class TestObject {
public:
  virtual ~TestObject() = default;
  // markState -1 and no answer text; a coloring answer also drops its picture.
  virtual void ClearAnswer() {
    markState = -1;
    answerText.clear();
  }
  // A line answer forgets the line drawn; other objects have no selection.
  virtual void ResetSelection() {
    if (kind == TestObjectKind::Line) selectedLine = -1;
  }

  TestObjectKind kind = TestObjectKind::Plain;
  int fieldIndex = -1;
  int widgetIndex = 0;
  int widgetObjNum = 0;
  std::wstring name, fieldType, testType;
  bool isQuestion = false;
  int showCorrectAnswer = 0;
  int autoCheckAnswer = 0;
  int checkOnClick = 1;
  int groupHead = 1;
  std::wstring group;
  double score = 0, deduction = 0;
  // The mark: -1 none; a question 1 right, 0 wrong; an answer as checking sets it.
  int markState = -1;
  std::wstring answerText;
  // A line answer: the line drawn (-1 none), the destinations one per option, the user's pen.
  int selectedLine = -1;
  std::vector<std::array<double, 4>> dests;
  int lineWidth = 2;
  unsigned lineColor = 0;  // red | green << 8 | blue << 16
  // A spot-difference question's looks, as its widget gives them (colours as lineColor, -1
  // none): the frame, the fill and the found spot, their opacity (0 to 255) and the frame's
  // width in points.
  int strokeColor = -1, fillColor = -1, foundColor = 0, opacity = 255;
  double borderWidth = 2.0;
};

class TestChecker {
public:
  // Makes the object of a widget; the default makes a plain TestObject.
  using Maker = std::function<std::unique_ptr<TestObject>(int field, int widget, TestObjectKind kind)>;

  explicit TestChecker(TestFieldSource* fields) : fields(fields) {}

  // The objects of every test field's widgets: questions (".Q") and answers whose question
  // exists. checkOnClick is the player setting (-1 absent: questions check on click).
  void Scan(int checkOnClickSetting);
  void Clear();
  bool Empty() const { return widgets.empty(); }
  TestObject* Find(int widgetObjNum) const;
  TestObject* QuestionOf(TestObject* object) const;
  // The objects of one field's widgets that exist.
  std::vector<TestObject*> ObjectsOf(int field) const;
  template <class F>
  void ForEach(F f) const {
    for (const auto& entry : widgets) f(entry.second.get());
  }

  int IsAnswered(TestObject* object, bool followGroup);
  int CheckAnswer(TestObject* object, bool followGroup);
  int ClearAnswers(TestObject* object, bool clearValues, bool followGroup);
  int FillCorrectAnswer(TestObject* object, bool followGroup);
  int ScoreGroup(const std::wstring& group);
  int ClearGroup(const std::wstring& group);

  Maker make;
  // Called after each mark or answer change of an object (the program repaints it).
  std::function<void(TestObject*)> invalidate;

private:
  // The members of a question's group when it follows its group, else null.
  const std::vector<TestObject*>* GroupOf(TestObject* object, bool followGroup) const;
  // The answer fields of a question without a single ".A" field: every other field whose name
  // begins with base + ".A", in model order.
  std::vector<int> AnswerFields(const TestObject* question) const;
  std::wstring Base(const TestObject* question) const;
  void Repaint(TestObject* object) {
    if (invalidate) invalidate(object);
  }

  TestFieldSource* fields;
  std::unordered_map<int, std::unique_ptr<TestObject>> widgets;
  std::map<std::wstring, std::vector<TestObject*>> groups;
};
