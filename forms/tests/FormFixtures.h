#pragma once
// A form document with every field kind and flag the field model reads, opened for editing
// the way the book does it, with the annotation editor and the model bound to it.
#include <memory>
#include <string>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "forms/FormFieldModel.h"
#include "forms/FormWidgetEditor.h"
#include "tests/support/TestTempDir.h"

// Object numbers of the fixture's fields and widgets.
enum FormFixtureObject {
  objName = 10,    // Tx "name", merged with its widget, /Contents, /MaxLen 20
  objHangul = 11,  // Tx named in UTF-16BE
  objCafe = 12,    // Tx named in PDFDocEncoding ("café")
  objAgree = 13,   // check box "agree"
  objPick = 14,    // Ch "pick": export/display pairs, TI 1, V (b), I [2]
  objList = 15,    // Ch "list": plain options
  objOpted = 16,   // check box "opted" with plain Opt, on state /1
  objSig = 17,     // Sig "sig", signed
  objPage2a = 18,  // Tx "p2a" on page 2 without /P
  objPage2b = 19,  // Tx "p2b" on page 2 without /P
  objRadio = 20,   // radio group "choice" with pure-widget kids 21 and 22 (21 also in Fields)
  objRadioA = 21,
  objRadioB = 22,
  objNoPage = 23,  // Tx "nopage": on no page, no /P
  objParent = 30,  // "parent" with kids "kid" (31) and "other" (32)
  objKid = 31,
  objOther = 32,
  objPush = 40,     // push button "push", MK I
  objTestQ1 = 41,   // "TAVROTEST_Q1"
  objTestQa1 = 42,  // "TAVROTEST_QA_1", inside the area
  objTestQa2 = 43,  // "TAVROTEST_QA_2", outside the area
  objGroup = 50,    // "TAVROTEST_G1" with kids "AREA" (51) and "score" (52)
  objArea = 51,
  objScore = 52,
  objLoop = 70,  // a Kids chain that loops back (70 -> 71 -> 70) and a Parent cycle
  objLoopKid = 71,
  objCycleA = 72,
  objCycleB = 73,
  objReadOnly = 44  // read-only push button "locked"
};

std::string formDocument();
// A small quiz: TAVROTEST_1, a Text question (10; its check box's on-state /dog is the correct
// answer) and its answer box (11); TAVROTEST_2, a Check question (12) whose correct answer is
// box x, with the boxes x (13) and y (14); TAVROTEST_.SCORE (15), the score field of the group
// "TAVROTEST_".
std::string quizDocument();

struct FormSession : EditorSession {
  AnnotEditorWidgets widgets{&editor};
  FormFieldModel model{&widgets};
  explicit FormSession(const std::string& path) : EditorSession(path) { model.Load(doc, updater.get()); }
  ~FormSession() { model.Clear(); }
  // The index of a field by its name in UTF-8 (ASCII here), -1 when not found.
  int field(const wchar_t* name) const { return model.FindFieldByName(name); }
  // The field dictionary's entry as read now, printed PDF-like.
  std::string entry(int objNum, const char* key);
};

// A fixture file in a fresh temporary folder.
struct FormFile {
  TestTempDir dir;
  std::string path;
  explicit FormFile(const std::string& bytes, const char* name = "form.pdf");
};

std::string bytesOf(const ByteString* s);
