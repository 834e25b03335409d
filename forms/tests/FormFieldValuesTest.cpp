// FormValues written through the update layer: texts, choices, buttons, display texts and icons,
// and what an incremental save keeps of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/objects/PdfDict.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "forms/tests/FormFixtures.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"

using namespace std::string_literals;

namespace {

// The session is built on the file's path, so file must stay declared before s. Each test starts
// from a newly built document.
struct FormValues : ::testing::Test {
  FormFile file{formDocument()};
  FormSession s{file.path};
  // The getter hands over a ByteString the caller must delete, hence the unique_ptr. A field
  // without a value reads as "<null>", which differs from an empty text.
  std::string value(const wchar_t* name) {
    std::unique_ptr<ByteString> v(s.model.GetFieldValue(s.field(name)));
    return bytesOf(v.get());
  }
};

}  // namespace

TEST_F(FormValues, TextIsStoredInPdfDocEncodingOrUtf16Be) {
  int name = s.field(L"name");
  // stored is the entry as PDF source, parentheses included. The accented letter has a one-byte
  // code in PDFDocEncoding; Hangul has none, so that text becomes UTF-16BE behind the mark FE FF.
  struct Case {
    const wchar_t* text;
    std::string stored;
  } cases[] = {
      {L"Kim", "(Kim)"},
      {L"caf\u00E9", "(caf\xE9)"},
      {L"\uD55C\uAE00", "(\xFE\xFF\xD5\x5C\xAE\x00)"s},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a change recorded by an earlier one would satisfy the count below.
    s.editor.ClearChanges();
    EXPECT_EQ(s.model.SetFieldValue(name, c.text), 1);
    EXPECT_EQ(s.entry(objName, "V"), c.stored);
    EXPECT_GE(s.editor.GetChangeCount(), 1) << "the widget is recorded for a repaint";
  }
  // Read back, the last case keeps its byte order mark: the getter returns the stored bytes and
  // does not convert them.
  std::unique_ptr<ByteString> v(s.model.GetFieldValue(name));
  EXPECT_EQ(bytesOf(v.get()), "\xFE\xFF\xD5\x5C\xAE\x00"s);
}

TEST_F(FormValues, TheEmptyTextStoresAnEmptyStringAndClearsTheDisplayTextNullRemovesV) {
  int name = s.field(L"name");
  PdfAnnot* widget = s.model.GetWidget(name, 0);
  ASSERT_NE(widget, nullptr);
  // A display text is put in place first, so that its removal by the empty value can be seen.
  ASSERT_EQ(s.model.SetWidgetDisplayText(name, 0, L"1,000", 1), 1);
  ASSERT_NE(widget->displayText, nullptr);
  EXPECT_EQ(bytesOf(widget->displayText), "1,000");
  EXPECT_EQ(s.model.SetFieldValue(name, L""), 1);
  EXPECT_EQ(s.entry(objName, "V"), "()");
  EXPECT_EQ(widget->displayText, nullptr);
  EXPECT_EQ(s.model.SetFieldValue(name, nullptr), 1);
  // An empty value and no value are different states: "()" is still an entry, while null takes the
  // entry out and the getter then returns null.
  EXPECT_EQ(s.entry(objName, "V"), "<absent>");
  EXPECT_EQ(value(L"name"), "<null>");
}

TEST_F(FormValues, AChoiceSetToItsCurrentTextKeepsIButItsWidgetsAreRegenerated) {
  int pick = s.field(L"pick");
  EXPECT_EQ(value(L"pick"), "b");
  s.editor.ClearChanges();
  EXPECT_EQ(s.model.SetFieldValue(pick, L"b"), 1);
  EXPECT_EQ(s.entry(objPick, "I"), "[2]") << "I is not rewritten";
  EXPECT_GE(s.editor.GetChangeCount(), 1);
  EXPECT_EQ(s.model.SetFieldValue(pick, L"c"), 1);
  EXPECT_EQ(s.entry(objPick, "V"), "(c)");
  EXPECT_EQ(s.entry(objPick, "I"), "[2]");
  EXPECT_EQ(s.model.GetSelectedIndex(pick), 2);
  EXPECT_EQ(s.model.SetFieldValue(pick, L"Durian"), 1);
  EXPECT_EQ(s.entry(objPick, "I"), "<absent>") << "a text no option exports selects none";
  EXPECT_EQ(s.model.GetSelectedIndex(pick), -1);
}

TEST_F(FormValues, SelectionsWriteTiIAndTheExportValues) {
  int pick = s.field(L"pick"), list = s.field(L"list");
  // ti, i and v are the expected entries after the call. A choice from pick is stored as a bare
  // string, one from list as an array even when it holds a single text.
  struct Case {
    int field;
    std::vector<int> indices;
    int top;
    std::string ti, i, v;
  } cases[] = {
      {pick, {0}, -1, "<absent>", "[0]", "(a)"},
      {pick, {2}, 1, "1", "[2]", "(c)"},
      {list, {0, 2}, 0, "0", "[0 2]", "[(x) (z)]"},
      // An index that never comes up ends the collection of the later ones.
      {list, {2, 1}, -1, "<absent>", "[2 1]", "[(z)]"},
      {pick, {7}, -1, "<absent>", "[7]", "<absent>"},
      {list, {}, -1, "<absent>", "<absent>", "<absent>"},
  };
  // The cases run in order on one document, so "<absent>" after a case that wrote the entry shows
  // that it was removed: a top of -1 takes out the TI that the case before had set.
  for (const Case& c : cases) {
    int obj = c.field == pick ? objPick : objList;
    EXPECT_EQ(s.model.SetSelectedIndices(c.field, c.indices.data(), (int)c.indices.size(), c.top), 1);
    EXPECT_EQ(s.entry(obj, "TI"), c.ti);
    EXPECT_EQ(s.entry(obj, "I"), c.i);
    EXPECT_EQ(s.entry(obj, "V"), c.v);
  }
  EXPECT_EQ(s.model.SetSelectedIndex(pick, 1), 1);
  // The -9 filling shows that just the returned number of slots is written, although there is room
  // for four.
  int out[4] = {-9, -9, -9, -9};
  EXPECT_EQ(s.model.GetSelectedIndices(pick, out, 4), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], -9);
  // Index -1 clears the selection; it is not stored as an index.
  EXPECT_EQ(s.model.SetSelectedIndex(pick, -1), 1);
  EXPECT_EQ(s.entry(objPick, "I"), "<absent>");
}

TEST_F(FormValues, ARadioButtonStaysOnAndACheckBoxTurnsOff) {
  int radio = s.field(L"choice"), agree = s.field(L"agree");
  EXPECT_EQ(s.model.IsWidgetOn(radio, 0), 1);
  // The answer 1 does not mean that the state changed: switching off the radio button that is on
  // is accepted and leaves V and the widget as they were.
  EXPECT_EQ(s.model.SetButtonState(radio, 0, 0), 1);
  EXPECT_EQ(s.entry(objRadio, "V"), "/A");
  EXPECT_EQ(s.model.IsWidgetOn(radio, 0), 1);

  // Switching on the second widget must also set the first one to Off, since V belongs to the
  // group while AS belongs to each widget.
  EXPECT_EQ(s.model.SetButtonState(radio, 1, 1), 1);
  EXPECT_EQ(s.entry(objRadio, "V"), "/B");
  EXPECT_EQ(s.entry(objRadioA, "AS"), "/Off");
  EXPECT_EQ(s.entry(objRadioB, "AS"), "/B");
  EXPECT_EQ(value(L"choice"), "B");

  EXPECT_EQ(s.model.SetButtonState(agree, 0, 1), 1);
  EXPECT_EQ(s.entry(objAgree, "V"), "/Yes");
  EXPECT_EQ(s.entry(objAgree, "AS"), "/Yes");
  EXPECT_EQ(s.model.IsWidgetOn(agree, 0), 1);
  EXPECT_EQ(s.model.SetButtonState(agree, 0, 0), 1);
  EXPECT_EQ(s.entry(objAgree, "V"), "/Off");
  EXPECT_EQ(s.entry(objAgree, "AS"), "/Off");
  EXPECT_EQ(s.model.IsWidgetOn(agree, 0), 0);
  // V holds the name Off here, yet the getter reports no value for a box that is off.
  EXPECT_EQ(value(L"agree"), "<null>");

  // By value: a radio group takes the state a widget names, an unknown text clears it.
  EXPECT_EQ(s.model.SetFieldValue(radio, L"A"), 1);
  EXPECT_EQ(s.entry(objRadioA, "AS"), "/A");
  EXPECT_EQ(s.entry(objRadioB, "AS"), "/Off");
  // Unlike the check box above, which stores /Off, a text that names no state removes V and turns
  // the widgets off; the call still returns 1.
  EXPECT_EQ(s.model.SetFieldValue(radio, L"Z"), 1);
  EXPECT_EQ(s.entry(objRadio, "V"), "<absent>");
  EXPECT_EQ(s.entry(objRadioA, "AS"), "/Off");
}

TEST_F(FormValues, CheckBoxesWithPlainOptionsSpeakInOptionTexts) {
  int opted = s.field(L"opted");
  // The widget's state is /1, an index into the options counted from 0, and the getters translate
  // it to that option's text.
  EXPECT_EQ(value(L"opted"), "Second");
  std::unique_ptr<ByteString> exportValue(s.model.GetWidgetExportValue(opted, 0));
  EXPECT_EQ(bytesOf(exportValue.get()), "Second");
  EXPECT_EQ(s.model.SetFieldValue(opted, L"First"), 1);
  EXPECT_EQ(s.entry(objOpted, "V"), "<absent>") << "no widget's state spells First";
  // The translation also works the other way: the text Second finds the widget whose state is its
  // index, and the state name is what gets stored.
  EXPECT_EQ(s.model.SetFieldValue(opted, L"Second"), 1);
  EXPECT_EQ(s.entry(objOpted, "V"), "/1");
}

TEST_F(FormValues, PushButtonsHaveNoValueAndTakeIcons) {
  int push = s.field(L"push");
  EXPECT_EQ(s.model.SetFieldValue(push, L"x"), 0);
  EXPECT_EQ(value(L"push"), "<null>");
  // Setting the state of a push button is accepted, although setting a value is refused with 0.
  EXPECT_EQ(s.model.SetButtonState(push, 0, 1), 1);
  EXPECT_EQ(s.model.GetWidgetCheckStyle(s.field(L"agree"), 0), 1) << "caption 4 is the check";
  EXPECT_EQ(s.model.GetWidgetCheckStyle(s.field(L"choice"), 0), 2) << "caption l is the dot";
  EXPECT_EQ(s.model.SetButtonIcon(push, 0, 64), 1);
  // TP 1 tells a viewer to show the icon without the caption. MK may hold other entries too, so
  // the test looks for this part of its text.
  EXPECT_NE(s.entry(objPush, "MK").find("/TP 1"), std::string::npos) << s.entry(objPush, "MK");
  EXPECT_EQ(s.model.SetButtonIcon(s.field(L"agree"), 0, 64), 0) << "only push buttons take icons";
}

TEST_F(FormValues, SignaturesAndTheirFilters) {
  int sig = s.field(L"sig");
  EXPECT_EQ(s.model.IsSigned(sig), 1);
  std::unique_ptr<ByteString> filter(s.model.GetSignatureFilter(sig)),
      sub(s.model.GetSignatureSubFilter(sig));
  EXPECT_EQ(bytesOf(filter.get()), "Kaviro.Sign");
  EXPECT_EQ(bytesOf(sub.get()), "kv.detached");
  EXPECT_EQ(s.model.IsSigned(s.field(L"name")), 0);
  // Being signed does not give the field a text value: reading gives null and writing is refused
  // with 0.
  EXPECT_EQ(value(L"sig"), "<null>");
  EXPECT_EQ(s.model.SetFieldValue(sig, L"x"), 0);
}

TEST_F(FormValues, TheSavedUpdateHoldsTheValuesAndStatesAndQpdfFindsItClean) {
  // One change of each kind, text, check box, radio group and choice, goes into the same save.
  ASSERT_EQ(s.model.SetFieldValue(s.field(L"name"), L"Kim"), 1);
  ASSERT_EQ(s.model.SetButtonState(s.field(L"agree"), 0, 1), 1);
  ASSERT_EQ(s.model.SetButtonState(s.field(L"choice"), 1, 1), 1);
  ASSERT_EQ(s.model.SetSelectedIndex(s.field(L"pick"), 0), 1);
  const std::string out = file.dir.path("saved.pdf");
  ASSERT_TRUE(s.save(out));
  // The outside check runs where qpdf is installed; the checks after it do not depend on it. Both
  // output streams are collected so that a failure shows the report.
  if (haveTool("qpdf")) {
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(out) + " 2>&1", &report), 0) << report;
  }
  // A second session reads the saved file from disk, so values held in memory by the first one
  // cannot make these checks pass.
  FormSession again(out);
  EXPECT_EQ(again.entry(objName, "V"), "(Kim)");
  EXPECT_EQ(again.entry(objAgree, "AS"), "/Yes");
  EXPECT_EQ(again.entry(objRadio, "V"), "/B");
  // This widget was not set directly; its Off comes from switching on the other one, and the save
  // must include it.
  EXPECT_EQ(again.entry(objRadioA, "AS"), "/Off");
  EXPECT_EQ(again.entry(objPick, "V"), "(a)");
  EXPECT_EQ(again.model.IsWidgetOn(again.field(L"choice"), 1), 1);
}

TEST(FormFieldMarks, WithoutZapfDingbatsMarksThatNameAFontAreDrawnAgain) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R] >>");
  f.object(4, "<< /Fields [10 0 R 11 0 R] /DA (/Helv 0 Tf 0 g) >>");
  // This button is on, and its on appearance, object 20, draws the mark as a character of the
  // ZapfDingbats font.
  f.object(10,
           "<< /Type /Annot /Subtype /Widget /FT /Btn /T (glyph) /Rect [10 10 30 30] /AS /Yes /V /Yes "
           "/MK << /CA (4) >> /AP << /N << /Yes 20 0 R /Off 21 0 R >> >> >>");
  // This button is off, and its on appearance, object 22, fills a rectangle without using a font.
  // Both buttons share the empty object 21 for Off.
  f.object(11,
           "<< /Type /Annot /Subtype /Widget /FT /Btn /T (drawn) /Rect [40 10 60 30] /AS /Off "
           "/AP << /N << /Yes 22 0 R /Off 21 0 R >> >> >>");
  f.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  f.stream(20, "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /ZaDb 5 0 R >> >>",
           "BT /ZaDb 12 Tf 4 4 Td (4) Tj ET");
  f.stream(21, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  f.stream(22, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 4 4 12 12 re f");
  FormFile file(f.finishClassic("/Root 1 0 R"));
  EditorSession s(file.path);
  // Declared outside the loop because the model of each pass is given a pointer to it.
  AnnotEditorWidgets widgets(&s.editor);
  // The pass with the font comes first and must leave the stored mark in place; the pass without
  // it then starts from a document whose marks are still the original ones.
  for (bool zapf : {true, false}) {
    FormFieldModel model(&widgets, zapf);
    model.Load(s.doc, s.updater.get());
    ASSERT_EQ(model.GetFieldCount(), 2);
    PdfAnnot* glyph = model.GetWidget(0, 0);
    PdfAnnot* drawn = model.GetWidget(1, 0);
    if (zapf) {
      EXPECT_TRUE(glyph->appearance.isRef()) << "with the font the stored mark stays";
      continue;
    }
    // The glyph mark is generated as paths and shown (AS is the on state); the mark drawn as
    // paths already keeps its stream, and the button that is off shows its off appearance.
    EXPECT_TRUE(glyph->onAppearance.isStream());
    // The shown appearance has to follow the generated one: replacing the on appearance alone
    // would leave the old glyph on the page.
    EXPECT_TRUE(glyph->appearance.isStream());
    EXPECT_TRUE(drawn->onAppearance.isRef());
    // Object 22 is the button's own on stream and 21 its off stream, so the numbers prove that
    // neither was replaced.
    EXPECT_EQ(drawn->onAppearance.getRefNum(), 22);
    EXPECT_TRUE(drawn->appearance.isRef());
    EXPECT_EQ(drawn->appearance.getRefNum(), 21);
    model.Clear();
  }
}
