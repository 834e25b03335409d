// Hostile field trees: the model builds what it can, answers 0, null or -1 elsewhere, and
// never runs away with the stack, the time or the memory.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/objects/PdfDict.h"
#include "forms/FormFieldList.h"
#include "forms/tests/FormFixtures.h"
#include "tests/support/PdfFixture.h"

namespace {

// One page (object 3) listing the given widgets; AcroForm object 4 with the given Fields.
std::string onePageForm(const std::map<int, std::string>& objects, const std::string& annots,
                        const std::string& fields) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + annots + "] >>");
  f.object(4, "<< /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) >>");
  for (const auto& [num, body] : objects) f.object(num, body);
  return f.finishClassic("/Root 1 0 R");
}

}  // namespace

TEST(FormFieldHostile, ATenThousandLevelTreeStopsAtTheDepthCap) {
  // Node 10 + k is the parent of node 11 + k; the last is a widget.
  const int levels = 10000;
  std::map<int, std::string> objects;
  for (int k = 0; k < levels; ++k) {
    int num = 10 + k;
    std::string parent = k > 0 ? "/Parent " + std::to_string(num - 1) + " 0 R " : "";
    objects[num] =
        "<< /T (n" + std::to_string(k) + ") " + parent + "/Kids [" + std::to_string(num + 1) + " 0 R] >>";
  }
  int leaf = 10 + levels;
  objects[leaf] = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Parent " + std::to_string(leaf - 1) +
                  " 0 R /Rect [0 0 10 10] >>";
  // A shallow field beside it still counts.
  objects[leaf + 1] = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (shallow) /Rect [0 20 10 30] >>";
  FormFile file(onePageForm(objects, std::to_string(leaf) + " 0 R " + std::to_string(leaf + 1) + " 0 R",
                            "10 0 R " + std::to_string(leaf + 1) + " 0 R"));
  FormSession s(file.path);
  EXPECT_EQ(s.model.GetFieldCount(), 1);
  EXPECT_GE(s.field(L"shallow"), 0);
}

TEST(FormFieldHostile, AHundredThousandFieldsAreFoundInOnePass) {
  const int count = 100000;
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string refs;
  for (int k = 0; k < count; ++k) refs += std::to_string(10 + k) + " 0 R ";
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + "] >>");
  f.object(4, "<< /Fields [" + refs + "] >>");
  for (int k = 0; k < count; ++k)
    f.object(10 + k,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(k) + ") /Rect [0 0 1 1] >>");
  FormFile file(f.finishClassic("/Root 1 0 R"));
  FormSession s(file.path);
  EXPECT_EQ(s.model.GetFieldCount(), count);
  EXPECT_EQ(s.model.GetWidgetRef(count - 1, 0), 10 + count - 1);
}

TEST(FormFieldHostile, WrongTypesEverywhereAnswerTheDefaults) {
  const std::string widget = "/Type /Annot /Subtype /Widget ";
  std::map<int, std::string> objects = {
      {10, "<< " + widget +
               "/FT /Ch /T (opt) /Opt [1 /x [(a)] [(b) 2] null << >> [(c) (C)] (d)] /TI -5 "
               "/Rect [0 0 10 10] >>"},
      {11, "<< " + widget +
               "/FT /Tx /T (len) /MaxLen -4 /Ff (x) /DA (/ Tf Tf 12 [[[) /Rect [nan inf -inf 1e999] >>"},
      {12, "<< " + widget + "/FT /Tx /T (huge) /MaxLen 2147483647 /Ff 1.5 /Rect [0 0 10] >>"},
      {13, "<< " + widget +
               "/FT /Btn /T (index) /Opt [(a) (b)] /V /2 /AP << /N << /2 5 0 R /Off 5 0 R >> >> "
               "/Rect [0 0 10 10] >>"},
      {14, "<< " + widget + "/FT /Ch /T (fewer) /Opt [[(a)]] /V 7 /I (x) /Rect [0 0 10 10] >>"},
      {5, "<< /Length 0 >>\nstream\n\nendstream"},
  };
  FormFile file(
      onePageForm(objects, "10 0 R 11 0 R 12 0 R 13 0 R 14 0 R", "10 0 R 11 0 R 12 0 R 13 0 R 14 0 R"));
  FormSession s(file.path);
  int opt = s.field(L"opt"), len = s.field(L"len"), huge = s.field(L"huge"), index = s.field(L"index"),
      fewer = s.field(L"fewer");
  // Only the well-formed pair and the string add strings; the last element read (a string)
  // sets the kind, so each of the three strings is an option.
  ASSERT_GE(opt, 0);
  EXPECT_EQ(s.model.GetOptionCount(opt), 3);
  std::unique_ptr<ByteString> last(s.model.GetOptionText(opt, 2));
  EXPECT_EQ(bytesOf(last.get()), "d");
  EXPECT_EQ(s.model.GetOptionText(opt, 3), nullptr);
  EXPECT_EQ(s.model.GetTopIndex(opt), -1);
  if (len >= 0) {
    EXPECT_EQ(s.model.GetMaxLen(len), 0);
    EXPECT_EQ(s.model.GetFieldFlags(len), 0);
    EXPECT_EQ(s.model.SetFieldValue(len, L"text"), 1);
  }
  if (huge >= 0) {
    EXPECT_EQ(s.model.GetMaxLen(huge), 2147483647);
    EXPECT_EQ(s.model.GetFieldFlags(huge), 0);
  }
  // State /2 with two options names no option: the name itself is the value.
  ASSERT_GE(index, 0);
  std::unique_ptr<ByteString> v(s.model.GetFieldValue(index));
  EXPECT_EQ(bytesOf(v.get()), "2");
  std::unique_ptr<ByteString> exported(s.model.GetWidgetExportValue(index, 0));
  EXPECT_EQ(bytesOf(exported.get()), "2");
  ASSERT_GE(fewer, 0);
  EXPECT_EQ(s.model.GetOptionCount(fewer), 0);
  EXPECT_EQ(s.model.GetFieldValue(fewer), nullptr);
  EXPECT_EQ(s.model.GetSelectedIndex(fewer), -1);
  EXPECT_EQ(s.model.SetSelectedIndex(fewer, 3), 1);
}
