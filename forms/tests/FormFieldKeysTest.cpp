// The test keys classroom documents put on fields, the fields of a test group, and values
// through FDF and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/FormText.h"
#include "forms/tests/FormFixtures.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"

using namespace std::string_literals;

namespace {

// Each test gets a new fixture, so values set in one do not reach the next. s is declared after
// file because it opens the file's path, and it is destroyed first.
struct FormKeys : ::testing::Test {
  FormFile file{formDocument()};
  FormSession s{file.path};
  // Turns the collected field indexes into object numbers, which the tests can compare with the
  // fixture's constants whatever the order of the field list.
  std::vector<int> group(const wchar_t* prefix, int max = 64) {
    std::vector<int> out((size_t)max, -1);
    int n = s.model.CollectGroupFields(prefix, out.data(), max);
    // n counts the matches and may exceed max, so the smaller of the two tells how many slots were
    // filled.
    out.resize((size_t)std::min(n, max));
    std::vector<int> objs;
    for (int i : out) objs.push_back(s.model.GetField(i)->ref.num);
    return objs;
  }
};

}  // namespace

TEST_F(FormKeys, TestGroupsByPrefixAndByArea) {
  EXPECT_EQ(group(nullptr), (std::vector<int>{objTestQ1, objTestQa1, objTestQa2, objArea, objScore}));
  EXPECT_EQ(group(L""), group(nullptr));
  // The area's overlapping question first, then the group's own fields, the area left out.
  EXPECT_EQ(group(L"TAVROTEST_G1"), (std::vector<int>{objTestQa1, objScore}));
  // No area plays a part here: the prefix alone decides, and TAVROTEST_Q1 does not begin with it.
  EXPECT_EQ(group(L"TAVROTEST_QA_"), (std::vector<int>{objTestQa1, objTestQa2}));
  EXPECT_EQ(group(L"nothing"), std::vector<int>());
  // The count is of all, the indexes only as many as there is room for.
  int one[1] = {-1};
  // The count 5 is the length of the full list above, while the array has room for its first
  // entry.
  EXPECT_EQ(s.model.CollectGroupFields(nullptr, one, 1), 5);
  EXPECT_EQ(s.model.GetField(one[0])->ref.num, objTestQ1);
}

TEST_F(FormKeys, InheritableTestKeysAnswerOnlyTheirOwnType) {
  int score = s.field(L"TAVROTEST_G1.score"), area = s.field(L"TAVROTEST_G1.AREA"),
      q1 = s.field(L"TAVROTEST_Q1");
  ASSERT_GE(score, 0);
  ASSERT_GE(area, 0);
  // An integer where a real is asked for gives the default; the parent's real is inherited.
  EXPECT_EQ(s.model.GetFieldRealAttr(score, "TAVRO_SCORE", -1), -1);
  // The default -1 differs from the stored numbers, so 4.5 can only have come from a dictionary.
  EXPECT_EQ(s.model.GetFieldRealAttr(area, "TAVRO_SCORE", -1), 4.5);
  EXPECT_EQ(s.model.GetFieldRealAttr(q1, "TAVRO_KEY", -1), 2.5) << "the AcroForm answers last";
  EXPECT_EQ(s.model.GetFieldRealAttr(q1, "TAVRO_INT", -1), -1);
  std::unique_ptr<ByteString> style(s.model.GetFieldNameAttr(area, "TAVRO_STYLE"));
  EXPECT_EQ(bytesOf(style.get()), "Bold");
  EXPECT_EQ(s.model.GetFieldNameAttr(score, "TAVRO_STYLE"), nullptr) << "its own integer hides the name";
  EXPECT_EQ(s.model.GetFieldBoolAttr(area, "TAVRO_ON"), 1);
  // The boolean getter takes no default and answers -1 when it finds no value, which keeps
  // "absent" apart from 1.
  EXPECT_EQ(s.model.GetFieldBoolAttr(q1, "TAVRO_ON"), -1);
  std::unique_ptr<ByteString> format(s.model.GetScoreFormat(q1));
  EXPECT_EQ(bytesOf(format.get()), "%d points");
  EXPECT_EQ(s.model.GetScoreFormat(area), nullptr);
}

TEST_F(FormKeys, LineDestsNeedFourNumbers) {
  int area = s.field(L"TAVROTEST_G1.AREA");
  double v[4] = {-1, -1, -1, -1};
  EXPECT_EQ(s.model.GetLineDest(area, 0, &v[0], &v[1], &v[2], &v[3]), 1);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 2, 3.5, 4}));
  // A failed call must leave its outputs alone, so w is filled with -1 afresh for each index; the
  // index -1 covers the range below the list.
  for (int k : {1, 2, 3, -1}) {
    double w[4] = {-1, -1, -1, -1};
    EXPECT_EQ(s.model.GetLineDest(area, k, &w[0], &w[1], &w[2], &w[3]), 0) << k;
    EXPECT_EQ(w[0], -1);
  }
  EXPECT_EQ(s.model.GetLineDest(s.field(L"TAVROTEST_G1.score"), 0, &v[0], &v[1], &v[2], &v[3]), 0);
}

TEST_F(FormKeys, FdfExportThenImportGivesBackEveryValue) {
  // The changes cover a UTF-16 text, a field on another page, a check box, the second radio widget
  // and a choice, so the export meets several ways of storing a value.
  ASSERT_EQ(s.model.SetFieldValue(s.field(L"name"), L"\uD55C\uAE00 Kim"), 1);
  ASSERT_EQ(s.model.SetFieldValue(s.field(L"p2a"), L"second page"), 1);
  ASSERT_EQ(s.model.SetButtonState(s.field(L"agree"), 0, 1), 1);
  ASSERT_EQ(s.model.SetButtonState(s.field(L"choice"), 1, 1), 1);
  ASSERT_EQ(s.model.SetFieldValue(s.field(L"pick"), L"c"), 1);
  std::map<std::string, std::string> before;
  for (int i = 0; i < s.model.GetFieldCount(); ++i) {
    std::unique_ptr<ByteString> v(s.model.GetFieldValue(i));
    // Values are kept by name, so the later comparison does not depend on field order; a null
    // value counts as the empty text on both sides.
    before[pdfTextToUtf8(s.model.GetFieldName(i))] = v ? pdfTextToUtf8(v.get()) : "";
  }
  const std::string fdfPath = file.dir.path("values.fdf");
  int exported;
  {
    // The inner scope destroys the writer before the file is read back; exported lives outside it
    // because the import must report the same count.
    XQzFDFWriter fdf(nullptr);
    exported = s.model.ExportFdfValues(&fdf);
    ASSERT_EQ(fdf.saveAs(fdfPath.c_str()), 0);
  }
  EXPECT_EQ(exported, s.model.GetFieldCount());

  // A new copy of the same form still has its initial values, so the changed ones can only arrive
  // through the FDF file.
  FormFile fresh{formDocument(), "fresh.pdf"};
  FormSession t{fresh.path};
  FdfDocument fdf(new ByteString(fdfPath.c_str()), nullptr);
  ASSERT_TRUE(fdf.isOk());
  ASSERT_NE(fdf.fields, nullptr);
  EXPECT_EQ(t.model.ImportFdfValues(fdf.fields), exported);
  for (int i = 0; i < t.model.GetFieldCount(); ++i) {
    std::unique_ptr<ByteString> v(t.model.GetFieldValue(i));
    std::string name = pdfTextToUtf8(t.model.GetFieldName(i));
    EXPECT_EQ(v ? pdfTextToUtf8(v.get()) : "", before[name]) << name;
  }
  // Equal values do not prove that the widgets were switched, so their appearance states are
  // checked as well.
  EXPECT_EQ(t.entry(objRadioB, "AS"), "/B");
  EXPECT_EQ(t.entry(objAgree, "AS"), "/Yes");
}

TEST(FormText, NamesConvertBetweenTheirForms) {
  // The s suffix keeps the zero bytes that would end a plain C string. The literal is split before
  // "a" because \x00a would be read as a single hex escape.
  EXPECT_EQ(fullNameOfWide(L"a.\uD55C"),
            "\xFE\xFF\x00"
            "a\x00.\xD5\x5C"s);
  // U+1F600 lies above the 16-bit range and becomes the surrogate pair D83D DE00.
  EXPECT_EQ(fullNameOfWide(L"\U0001F600"), "\xFE\xFF\xD8\x3D\xDE\x00"s);
  // The length 10 is explicit because of the zero bytes: 2 for the mark, 2 for "a", 4 for the pair
  // and 2 for a lone low surrogate, which turns into U+FFFD.
  ByteString name(
      "\xFE\xFF\x00"
      "a\xD8\x3D\xDE\x00\xDC\x00",
      10);
  EXPECT_EQ(pdfTextToUtf8(&name), "a\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(wideToUtf8(L"caf\u00E9"), "caf\xC3\xA9");
}
