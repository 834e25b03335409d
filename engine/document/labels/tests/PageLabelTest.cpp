// Page labels: the label number tree of the catalog and the label text of each page.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/labels/PageLabelRange.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// A document of pages pages whose catalog carries the given PageLabels entry (object 3 on).
std::vector<std::string> labelledDoc(int pages, const std::string& labels,
                                     std::vector<std::string> extra = {}) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + (int)extra.size() + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /PageLabels " + labels + " >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>"};
  for (const std::string& e : extra) objects.push_back(e);
  for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R >>");
  return objects;
}

std::string labelOf(PdfCatalog* catalog, int page) {
  PageLabelRange* range = catalog->findPageLabelRange(page);
  if (!range) return "(none)";
  wchar_t buffer[64];
  int n = range->formatLabel(page, buffer, 64);
  std::string out;
  for (int i = 0; i < n; ++i) out += buffer[i] < 128 ? (char)buffer[i] : '?';
  return out;
}

std::string allLabels(const std::string& path) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  if (!doc.isOk()) return "";
  std::string out;
  for (int i = 1; i <= doc.getNumPages(); ++i) out += (i > 1 ? " " : "") + labelOf(doc.getCatalog(), i);
  return out;
}

class PageLabels : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

}  // namespace

TEST_F(PageLabels, RangesFromTheNumberTree) {
  struct Case {
    int pages;
    const char* labels;
    const char* expected;
  } cases[] = {
      {6, "<< /Nums [0 << /S /r >> 4 << /S /D /St 1 >> ] >>", "i ii iii iv 1 2"},
      {3, "<< /Nums [0 << /P (A-) /S /D /St 3 >>] >>", "A-3 A-4 A-5"},
      {3, "<< /Nums [0 << /P (X) >>] >>", "X X X"},
      {4, "<< /Nums [0 << /S /A /St 25 >>] >>", "Y Z AA BB"},
      {3, "<< /Nums [0 << /S /a /St 52 >>] >>", "zz aaa bbb"},
      {2, "<< /Nums [0 << /S /R /St 3999 >>] >>", "MMMCMXCIX 4000"},
      {2, "<< /Nums [0 << /S /r /St -1 >>] >>", "-1 0"},
      {2, "<< /Nums [0 << /S /Q /P <FEFF00410042> >>] >>", "AB AB"},
      // The third pair has a string key: only the first two ranges of this array are kept.
      {4, "<< /Nums [0 << /S /D >> 1 << /S /r >> (2) << /S /A >> 3 << /S /R >>] >>", "1 i ii iii"},
      // Out of order: the last qualifying range in list order wins.
      {4, "<< /Nums [2 << /S /A >> 0 << /S /D >>] >>", "1 2 3 4"},
      {2, "<< /Kids [<< /Nums [0 << /S /D /St 7 >>] >>] /Nums [1 << /S /r >>] >>", "7 i"},
      {2, "<< >>", "(none) (none)"},
      {2, "<< /Nums [1 << /S /D >>] >>", "(none) 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    TempFile file(makePdf(labelledDoc(c.pages, c.labels)));
    EXPECT_EQ(allLabels(file.path), c.expected);
  }
  TempFile none(makePdf(labelledDoc(1, "null")));
  PdfDocument doc(new ByteString(none.path.c_str()), nullptr);
  EXPECT_EQ(doc.getCatalog()->getPageLabels(), nullptr);
  EXPECT_EQ(doc.getCatalog()->findPageLabelRange(1), nullptr);
}

TEST_F(PageLabels, KidsThatLoopOrRepeatAreReadOnce) {
  // Object 3 lists itself and object 4 twice.
  TempFile file(
      makePdf(labelledDoc(2, "3 0 R", {"<< /Kids [3 0 R 4 0 R 4 0 R] >>", "<< /Nums [0 << /S /D >>] >>"})));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  EXPECT_EQ(doc.getCatalog()->getPageLabels()->size(), 1u);
}

TEST_F(PageLabels, FormattingIsBoundedByTheBuffer) {
  TempFile file(makePdf(labelledDoc(1,
                                    "<< /Nums [0 << /P (Chapter-) /S /D /St 2147483647 >> "
                                    "1 << /S /A /St 2147483647 >>] >>")));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  const std::vector<PageLabelRange*>& ranges = *doc.getCatalog()->getPageLabels();
  ASSERT_EQ(ranges.size(), 2u);
  wchar_t buffer[8];
  for (wchar_t& c : buffer) c = L'#';
  // A capacity below the prefix keeps its first characters and writes no NUL.
  EXPECT_EQ(ranges[0]->formatLabel(1, buffer, 4), 4);
  EXPECT_EQ(std::wstring(buffer, 5), L"Chap#");
  // No overflow past the largest start value: 64-bit arithmetic.
  wchar_t wide[40];
  int n = ranges[0]->formatLabel(INT_MAX, wide, 40);
  EXPECT_EQ(std::wstring(wide, n), L"Chapter-4294967293");
  // Letters: the largest start repeats the letter tens of millions of times; measuring is
  // cheap, and writing stops at the capacity.
  long long v = 2147483647LL + 2 - 1 - 1;
  EXPECT_EQ(ranges[1]->formatLabel(2, nullptr, 0), (int)((v + 25) / 26));
  for (wchar_t& c : buffer) c = L'#';
  EXPECT_EQ(ranges[1]->formatLabel(2, buffer, 8), 8);
  wchar_t letter = (wchar_t)('A' + (v - 1) % 26);
  EXPECT_EQ(std::wstring(buffer, 8), std::wstring(8, letter));
  EXPECT_EQ(ranges[1]->formatLabel(2, buffer, 0), (int)((v + 25) / 26));
}

TEST_F(PageLabels, RomanNumerals) {
  struct Case {
    long long v;
    const char* upper;
  } cases[] = {{1, "I"},    {4, "IV"},         {9, "IX"},           {14, "XIV"},    {40, "XL"}, {90, "XC"},
               {400, "CD"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {4000, "4000"}, {0, "0"},   {-7, "-7"}};
  for (const Case& c : cases) {
    ByteString upper, lower;
    formatRomanNumeral(c.v, &upper, true);
    formatRomanNumeral(c.v, &lower, false);
    EXPECT_STREQ(upper.data, c.upper);
    std::string expectLower = c.upper;
    for (char& ch : expectLower) ch = (char)tolower(ch);
    EXPECT_EQ(std::string(lower.data), expectLower);
  }
}

// Labels written by Ghostscript's pdfmark operator read back as the program meant them.
TEST_F(PageLabels, LabelsMadeByGhostscript) {
  if (!haveTool("gs")) GTEST_SKIP() << "gs missing";
  std::string ps = tempFile("labels.ps"), pdf = tempFile("labels.pdf");
  std::string program =
      "[ {Catalog} << /PageLabels << /Nums [ 0 << /S /r >> 4 << /S /D >> 6 << /P (A-) /S /D /St 3 >> "
      "8 << /S /A /St 26 >> ] >> >> /PUT pdfmark\n"
      "1 1 10 { pop showpage } for\n";
  FILE* f = fopen(ps.c_str(), "w");
  fputs(program.c_str(), f);
  fclose(f);
  ASSERT_TRUE(runCommand("gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o '" + pdf + "' '" + ps +
                         "' </dev/null >/dev/null 2>&1"));
  EXPECT_EQ(allLabels(pdf), "i ii iii iv 1 2 A-3 A-4 Z AA");
}
