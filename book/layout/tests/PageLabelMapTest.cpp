/*
 * Checks PageLabelMap in both directions, from page to label and from label to page. The small
 * cases write a PDF with a chosen PageLabels entry to a temporary file, open it and build the map
 * from its catalog and page count; the last case does the same with corpus files. Pages are
 * numbered from 1 in the map, while the ranges in the PDF start at a page index counted from 0.
 */
#include "book/layout/PageLabelMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestTempDir.h"

namespace {

// A document of count pages whose catalog has the given PageLabels entry.
std::string labelledPdf(int count, const std::string& labels) {
  // Pages are objects 3 to count + 2, because the catalog and the page tree take 1 and 2. The
  // order of the objects pushed below must match these references.
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /PageLabels " + labels + " >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>"};
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  return makePdf(objects);
}

// The members are initialised in the order of their declaration, and each needs the one before it:
// the document opens the file, and the map reads the document's catalog. Keep that order.
struct LabelledDoc {
  TempFile file;
  PdfDocument doc;
  PageLabelMap map;
  LabelledDoc(int count, const std::string& labels)
      : file(labelledPdf(count, labels)),
        doc(new ByteString(file.path.c_str()), nullptr),
        map(doc.getCatalog()->getPageLabels(), doc.getNumPages()) {}

  std::wstring label(int page) {
    wchar_t buffer[PageLabelMap::maxLabelLength + 2];
    int n = map.GetPageLabel(page, buffer, PageLabelMap::maxLabelLength + 2);
    // A negative count means that the map has no label for the page. Otherwise the count, not the
    // terminator, sets the length of the string.
    return n < 0 ? L"(none)" : std::wstring(buffer, (size_t)n);
  }
};

class PageLabelMapTest : public ::testing::Test {
protected:
  // Runs before each test body, so the lock exists before a document is opened.
  void SetUp() override { createRefCountLock(); }
};

TEST_F(PageLabelMapTest, WithoutRangesLabelsAreNumbers) {
  PageLabelMap map(nullptr, 20);
  EXPECT_EQ(map.FindPageByLabel(L"12"), 12);
  EXPECT_EQ(map.FindPageByLabel(L"x"), 0);
  // A number too large for an int becomes 2147483647, and it is not limited to the 20 pages of the
  // map.
  EXPECT_EQ(map.FindPageByLabel(L"99999999999999"), 2147483647);
  wchar_t buffer[8] = L"keep";
  EXPECT_EQ(map.GetPageLabel(3, buffer, 8), -1);
  EXPECT_EQ(std::wstring(buffer), L"keep");
  EXPECT_EQ(map.Build(), 0);
}

TEST_F(PageLabelMapTest, LabelsFromRangesAndNumbersWhereNoRangeCovers) {
  // Index 1 is page 2 and index 4 is page 5. Page 1 lies before the first range, so its label is
  // its own number; /St 7 makes page 5 A-7 and page 6 A-8.
  LabelledDoc d(6, "<< /Nums [1 << /S /r >> 4 << /P (A-) /S /D /St 7 >>] >>");
  std::vector<std::wstring> labels;
  for (int p = 1; p <= 6; ++p) labels.push_back(d.label(p));
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"1", L"i", L"ii", L"iii", L"A-7", L"A-8"}));
  EXPECT_EQ(d.map.FindPageByLabel(L"iii"), 4);
  EXPECT_EQ(d.map.FindPageByLabel(L"A-8"), 6);
  // Page 6 is labelled A-8, so its plain number is not found.
  EXPECT_EQ(d.map.FindPageByLabel(L"6"), 0);
  EXPECT_EQ(d.label(0), L"1");  // clamped
  EXPECT_EQ(d.label(99), L"A-8");
}

TEST_F(PageLabelMapTest, ALaterPageWithTheSameLabelWins) {
  LabelledDoc d(4, "<< /Nums [0 << /P (x) >>] >>");
  // A prefix without a style gives all four pages the label x, and Build counts the distinct
  // labels.
  EXPECT_EQ(d.map.Build(), 1);
  EXPECT_EQ(d.map.FindPageByLabel(L"x"), 4);
}

TEST_F(PageLabelMapTest, AHugeLetterRangeMakesAtMostTheLongestLabel) {
  // Each page would be about 77 million letters.
  LabelledDoc d(300, "<< /Nums [0 << /S /A /St 2000000000 >>] >>");
  std::wstring label = d.label(1);
  EXPECT_EQ((int)label.size(), PageLabelMap::maxLabelLength);
  // 2,000,000,000 is X in the cycle of 26 letters; page 1 + 26 k has it too.
  EXPECT_EQ(label.find_first_not_of(L'X'), std::wstring::npos);
  // The cut labels differ only in their repeated letter, so 300 pages share 26 labels. X returns
  // on pages 1, 27, 53 and so on, last on 1 + 26 x 11 = 287.
  EXPECT_EQ(d.map.Build(), 26);
  EXPECT_EQ(d.map.FindPageByLabel(label.c_str()), 287);
}

TEST_F(PageLabelMapTest, ShortOrMissingBuffersGetNothingOrATerminatedPrefix) {
  LabelledDoc d(2, "<< /Nums [0 << /P (Chapter-) /S /D >>] >>");
  wchar_t buffer[6] = L"keep";
  EXPECT_EQ(d.map.GetPageLabel(1, buffer, 0), 0);
  EXPECT_EQ(d.map.GetPageLabel(1, buffer, -4), 0);
  EXPECT_EQ(std::wstring(buffer), L"keep");
  EXPECT_EQ(d.map.GetPageLabel(1, nullptr, 10), 0);
  // Six places hold five characters and the terminator; the count returned leaves the terminator
  // out.
  EXPECT_EQ(d.map.GetPageLabel(2, buffer, 6), 5);
  EXPECT_EQ(std::wstring(buffer), L"Chapt");
}

// Every corpus file with labels: each page's label leads back to the page, or to a later page
// that has the same label.
TEST_F(PageLabelMapTest, CorpusLabelsLeadBackToTheirPages) {
  std::vector<CorpusEntry> files;
  // The documents are opened without a password, so files that need one are left out.
  for (const CorpusEntry& e : readCorpusManifest(KAVIRO_CORPUS_DIR))
    if (e.hasFeature("pagelabels") && e.password.empty()) files.push_back(e);
  if (files.empty()) GTEST_SKIP() << "no corpus files with page labels";
  int checked = 0;
  for (const CorpusEntry& e : files) {
    std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
    PdfDocument doc(new ByteString(path.c_str()), nullptr);
    if (!doc.isOk()) continue;
    PageLabelMap map(doc.getCatalog()->getPageLabels(), doc.getNumPages());
    for (int p = 1; p <= doc.getNumPages(); ++p) {
      wchar_t label[PageLabelMap::maxLabelLength + 1], other[PageLabelMap::maxLabelLength + 1];
      ASSERT_GE(map.GetPageLabel(p, label, PageLabelMap::maxLabelLength + 1), 0) << e.file;
      int found = map.FindPageByLabel(label);
      if (found != p) {
        // Must stop the test here: a result of 0 would be clamped to page 1 by the next call, and
        // the wrong label compared.
        ASSERT_GT(found, p) << e.file << " page " << p;
        map.GetPageLabel(found, other, PageLabelMap::maxLabelLength + 1);
        EXPECT_EQ(std::wstring(label), std::wstring(other)) << e.file << " page " << p;
      }
    }
    ++checked;
  }
  // Fails when no file could be opened, as the loop would then have checked nothing.
  EXPECT_GT(checked, 0);
}

}  // namespace
