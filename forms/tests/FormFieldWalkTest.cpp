// The walk of the field tree: which fields it finds, their full names and their widgets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/document/annots/PdfAnnot.h"
#include "forms/tests/FormFixtures.h"
#include "tests/support/PdfFixture.h"

using namespace std::string_literals;

namespace {

// Puts a zero byte before each ASCII character, after the FE FF byte order mark, so "kid" becomes
// FE FF 00 6B 00 69 00 64. The s suffix on "\0" is needed: as a plain C string that literal would
// have length zero and the high bytes would vanish.
std::string be(const std::string& ascii) {
  std::string out = "\xFE\xFF"s;
  for (char c : ascii) out += "\0"s + c;
  return out;
}

// The member order matters: the session opens file.path, so the file has to be written first.
// Destruction runs the other way, so the session closes before the folder object goes.
struct FormWalk : ::testing::Test {
  FormFile file{formDocument()};
  FormSession s{file.path};
};

}  // namespace

// The expected names carry one byte order mark at the very front, whatever the number of parts
// joined, and the dot itself is two bytes. Literals with zero bytes inside need the s suffix, or
// they would be cut at the first zero.
TEST_F(FormWalk, FullNamesAreUtf16BeJoinedByDots) {
  struct Case {
    int obj;
    std::string name;
  } cases[] = {
      {objName, be("name")},
      {objHangul, "\xFE\xFF\xD5\x5C\xAE\x00"s},
      {objCafe, be("caf") + "\0\xE9"s},
      {objKid, be("parent") + "\0.\0k\0i\0d"s},
      {objOther, be("parent") + "\0.\0o\0t\0h\0e\0r"s},
      {objScore, be("TAVROTEST_G1") + "\0.\0s\0c\0o\0r\0e"s},
      {objRadio, be("choice")},
  };
  for (const Case& c : cases) {
    int i = s.model.FindFieldByObjNum(c.obj);
    ASSERT_GE(i, 0) << c.obj;
    EXPECT_EQ(bytesOf(s.model.GetFieldName(i)), c.name) << c.obj;
  }
  // The lookup by wide name has to lead to the same index as the lookup by object number,
  // whichever encoding the file used for /T.
  EXPECT_EQ(s.field(L"parent.kid"), s.model.FindFieldByObjNum(objKid));
  EXPECT_EQ(s.field(L"\uD55C\uAE00"), s.model.FindFieldByObjNum(objHangul));
  EXPECT_EQ(s.field(L"caf\u00E9"), s.model.FindFieldByObjNum(objCafe));
  EXPECT_EQ(s.field(L"parent"), -1) << "an intermediate node is no field";
}

// Objects 21 and 22 have no /T of their own, so they are widgets of field 20 and not fields below
// it.
TEST_F(FormWalk, PureWidgetKidsMakeOneFieldAndTheDuplicateIsReachedOnce) {
  int radio = s.field(L"choice");
  ASSERT_GE(radio, 0);
  ASSERT_EQ(s.model.GetWidgetCount(radio), 2);
  EXPECT_EQ(s.model.GetWidgetRef(radio, 0), objRadioA);
  EXPECT_EQ(s.model.GetWidgetRef(radio, 1), objRadioB);
  EXPECT_EQ(s.model.GetWidgetIndex(radio, objRadioB), 1);
  EXPECT_EQ(s.model.FindFieldByWidget(objRadioA), radio);
  EXPECT_EQ(bytesOf(s.model.GetFieldType(radio)), "Btn");
  // 49152 is 32768 + 16384, the Radio and NoToggleToOff bits of /Ff.
  EXPECT_EQ(s.model.GetFieldFlags(radio), 49152);
  // The name listed twice in Fields, and the widget listed in Fields and in its parent's Kids.
  std::set<int> refs;
  for (int i = 0; i < s.model.GetFieldCount(); ++i) {
    // insert reports false in second when the number is already in the set, which is how a field
    // recorded twice shows up.
    EXPECT_TRUE(refs.insert(s.model.GetField(i)->ref.num).second) << "field " << i << " twice";
    for (int w = 0; w < s.model.GetWidgetCount(i); ++w) EXPECT_NE(s.model.GetWidgetRef(i, w), 0);
  }
}

// The inline dictionary has no object number to refer to it by, and object 23 has neither /P nor a
// place in an Annots array. Object 71 does lie on page 1, but its Kids lead only to 70 and to
// itself; 72 and 73 are each other's parent and kid.
TEST_F(FormWalk, DirectDictionariesPagelessWidgetsAndLoopsAreLeftOut) {
  EXPECT_EQ(s.field(L"direct"), -1);
  EXPECT_EQ(s.field(L"nopage"), -1);
  EXPECT_EQ(s.model.FindFieldByObjNum(objNoPage), -1);
  for (int obj : {objLoop, objLoopKid, objCycleA, objCycleB})
    EXPECT_EQ(s.model.FindFieldByObjNum(obj), -1) << obj;
  // Every other field of the fixture has a widget on a page.
  std::set<int> expected = {objName,   objHangul,  objCafe,    objAgree, objPick,  objList,    objOpted,
                            objSig,    objPage2a,  objPage2b,  objRadio, objKid,   objOther,   objPush,
                            objTestQ1, objTestQa1, objTestQa2, objArea,  objScore, objReadOnly};
  // Comparing whole sets catches extra fields as well as missing ones. The nodes 30 and 50 are not
  // expected, only the kids below them.
  std::set<int> found;
  for (int i = 0; i < s.model.GetFieldCount(); ++i) found.insert(s.model.GetField(i)->ref.num);
  EXPECT_EQ(found, expected);
}

TEST_F(FormWalk, WidgetsWithoutPFindTheirPageThroughTheAnnotsArrays) {
  for (const wchar_t* name : {L"p2a", L"p2b"}) {
    int i = s.field(name);
    ASSERT_GE(i, 0);
    // Pages count from 1. Only the Annots of object 4, the second page, lists these widgets.
    EXPECT_EQ(s.model.GetWidgetPage(i, 0), 2);
  }
  EXPECT_EQ(s.model.GetWidgetPage(s.field(L"name"), 0), 1);
}

// Pages copied with their widgets keep the first page's /P: the page whose Annots lists the
// widget holds it.
TEST(FormWalkCopies, AWidgetWhosePNamesAnotherPageIsFoundOnThePageListingIt) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R] >>");
  f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [11 0 R] >>");
  f.object(5, "<< /Fields [10 0 R 11 0 R] >>");
  f.object(10, "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (a) /Rect [0 0 10 10] >>");
  // /P names the first page, but only object 4 lists this widget, so the answer has to be 2.
  f.object(11, "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (b) /Rect [0 0 10 10] >>");
  FormFile file(f.finishClassic("/Root 1 0 R"));
  FormSession s(file.path);
  ASSERT_EQ(s.model.GetFieldCount(), 2);
  EXPECT_EQ(s.model.GetWidgetPage(s.field(L"a"), 0), 1);
  EXPECT_EQ(s.model.GetWidgetPage(s.field(L"b"), 0), 2);
}

TEST_F(FormWalk, OptionsOfBothKindsAndTheirAccessors) {
  int pick = s.field(L"pick"), list = s.field(L"list");
  ASSERT_GE(pick, 0);
  ASSERT_GE(list, 0);
  EXPECT_EQ(s.model.GetOptionCount(pick), 3);
  // The accessors hand over strings the caller must free, hence the unique_ptr. Index 1 is the
  // pair [(b) (Banana)]: the second string is the text, the first the export value.
  std::unique_ptr<ByteString> text(s.model.GetOptionText(pick, 1)),
      value(s.model.GetOptionExportValue(pick, 1));
  EXPECT_EQ(bytesOf(text.get()), "Banana");
  EXPECT_EQ(bytesOf(value.get()), "b");
  // With three options, 3 is the first index past the end.
  EXPECT_EQ(s.model.GetOptionText(pick, 3), nullptr);
  EXPECT_EQ(s.model.GetOptionText(pick, -1), nullptr);
  EXPECT_EQ(s.model.GetOptionCount(list), 3);
  // A plain option is a single string that serves as both text and export value.
  std::unique_ptr<ByteString> plain(s.model.GetOptionText(list, 2)),
      plainValue(s.model.GetOptionExportValue(list, 2));
  EXPECT_EQ(bytesOf(plain.get()), "z");
  EXPECT_EQ(bytesOf(plainValue.get()), "z");
  EXPECT_EQ(s.model.GetTopIndex(pick), 1);
  // Without a /TI entry the answer is -1, which keeps it apart from a real top index of 0.
  EXPECT_EQ(s.model.GetTopIndex(list), -1);
  EXPECT_EQ(s.model.GetMaxLen(s.field(L"name")), 20);
  EXPECT_EQ(s.model.GetMaxLen(list), 0);
}

TEST(FormFieldModel, OutOfRangeAndUnboundQueriesAnswerZeroNullOrMinusOne) {
  // Never loaded, so even index 0 is out of range for it.
  FormFieldModel model;
  EXPECT_EQ(model.GetFieldCount(), 0);
  EXPECT_EQ(model.GetFieldName(0), nullptr);
  EXPECT_EQ(model.FindFieldByName(L"x"), -1);
  EXPECT_EQ(model.FindFieldByObjNum(10), -1);
  EXPECT_EQ(model.GetFieldValue(0), nullptr);
  EXPECT_EQ(model.SetFieldValue(0, L"x"), 0);
  EXPECT_EQ(model.GetSelectedIndex(0), -1);
  EXPECT_EQ(model.GetTopIndex(0), -1);
  EXPECT_EQ(model.CollectGroupFields(nullptr, nullptr, 0), 0);
  FormFile file{formDocument()};
  FormSession s{file.path};
  int n = s.model.GetFieldCount();
  // n is the first index past the last field, the boundary a wrong comparison would let through.
  for (int i : {-1, n, n + 100}) {
    EXPECT_EQ(s.model.GetFieldName(i), nullptr);
    EXPECT_EQ(s.model.GetFieldFlags(i), 0);
    EXPECT_EQ(s.model.GetWidgetCount(i), 0);
    EXPECT_EQ(s.model.GetWidgetPage(i, 0), 0);
    EXPECT_EQ(s.model.IsWidgetOn(i, 0), 0);
    EXPECT_EQ(s.model.SetButtonState(i, 0, 1), 0);
    EXPECT_EQ(s.model.GetLineDest(i, 0, nullptr, nullptr, nullptr, nullptr), 0);
  }
  int name = s.field(L"name");
  EXPECT_EQ(s.model.GetWidgetRef(name, 1), 0);
  EXPECT_EQ(s.model.GetWidgetRef(name, -1), 0);
  // The field exists and has one widget, so here it is the widget index 5 that must be refused.
  EXPECT_EQ(s.model.SetWidgetDisplayText(name, 5, L"x", 0), 0);
}
