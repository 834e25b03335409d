// Article threads: beads in chain order, bad beads, and chains that never return to the start.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleBead.h"
#include "engine/document/threads/ArticleList.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Objects: 1 catalog (Threads given), 2 pages, 3 and 4 the two pages, 5.. the given objects.
std::string threadDoc(const std::string& threads, const std::vector<std::string>& objects) {
  // The four fixed entries must stay four, because the cases name their own objects by number: the
  // first one given is 5 0 R, the second 6 0 R. threads is pasted in as raw PDF text, so a case
  // can give an array, a single reference or a direct dictionary.
  std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R /Threads " + threads + " >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                  "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"};
  all.insert(all.end(), objects.begin(), objects.end());
  return makePdf(all);
}

// "article: page@x0,y0 page@..." for each article.
std::string describe(const ArticleList& list) {
  std::string out;
  for (int i = 0; i < list.getNumArticles(); ++i) {
    Article* a = list.getArticle(i);
    // The separator goes before every article but the first. An article without beads would still
    // print as "5:", so an empty result means that no article is listed at all.
    out += (i ? "; " : "") + std::to_string(a->objNum) + ":";
    for (int j = 0; j < a->getNumBeads(); ++j) {
      ArticleBead* b = a->getBead(j);
      char text[64];
      // %g drops trailing zeros: 10.0 prints as 10 and 4.5 stays 4.5.
      snprintf(text, sizeof text, " %d@%g,%g,%g,%g", b->pageNum, b->xMin, b->yMin, b->xMax, b->yMax);
      out += text;
    }
  }
  return out;
}

class Threads : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }

  std::string read(const std::string& threads, const std::vector<std::string>& objects,
                   ErrorCapture* errors = nullptr) {
    // The locals go in reverse order: first the list, then the document whose catalog it was built
    // from, then the file.
    TempFile file(threadDoc(threads, objects));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    // A fatal ASSERT does not compile in a function that returns a value, so a document that fails
    // to open is only recorded here.
    EXPECT_TRUE(doc.isOk());
    ArticleList list(doc.getCatalog()->getThreads(), doc.getCatalog());
    return describe(list);
  }
};

}  // namespace

TEST_F(Threads, BeadsFollowTheChain) {
  ErrorCapture errors;
  // A null report means that errors are not checked for that row, not that there must be none.
  struct Case {
    const char* threads;
    std::vector<std::string> objects;
    const char* expected;
    const char* report;
  } cases[] = {
      // Three beads whose last N returns to the first; R is normalized.
      {"[5 0 R]",
       {"<< /F 6 0 R /I << /Title (T) /Count 3 >> >>", "<< /T 5 0 R /N 7 0 R /P 3 0 R /R [0 0 10 10] >>",
        "<< /N 8 0 R /P 4 0 R /R [50 60 20 30] >>", "<< /N 6 0 R /P 3 0 R /R [1 2 3 4.5] >>"},
       "5: 1@0,0,10,10 2@20,30,50,60 1@1,2,3,4.5",
       nullptr},
      // A bead on no page of the tree is dropped, the thread keeps the others.
      {"[5 0 R]",
       {"<< /F 6 0 R >>", "<< /N 7 0 R /P 3 0 R /R [0 0 1 1] >>", "<< /N 8 0 R /P 99 0 R /R [0 0 2 2] >>",
        "<< /N 6 0 R /P 4 0 R /R [0 0 3 3] >>"},
       "5: 1@0,0,1,1 2@0,0,3,3",
       "Bad page number for bead"},
      {"[5 0 R]", {"<< /F 6 0 R >>", "<< /N 6 0 R /P 3 0 R /R [0 0 1] >>"}, "", "Bad bounding box for bead"},
      // Without F the thread has no beads and is not listed.
      {"[5 0 R]", {"<< /I << /Title (none) >> >>"}, "", "Bad bead reference for article"},
      // A direct thread dictionary is ignored.
      {"[<< /F 6 0 R >> 5 0 R]",
       {"<< /F 6 0 R >>", "<< /N 6 0 R /P 4 0 R /R [0 0 1 1] >>"},
       "5: 2@0,0,1,1",
       nullptr},
      // A chain that cycles through later beads ends at the first bead seen twice.
      {"[5 0 R]",
       {"<< /F 6 0 R >>", "<< /N 7 0 R /P 3 0 R /R [0 0 1 1] >>", "<< /N 8 0 R /P 4 0 R /R [0 0 2 2] >>",
        "<< /N 7 0 R /P 3 0 R /R [0 0 3 3] >>"},
       "5: 1@0,0,1,1 2@0,0,2,2 1@0,0,3,3",
       nullptr},
      // A bead that names itself as next.
      {"[5 0 R]",
       {"<< /F 6 0 R >>", "<< /N 6 0 R /P 3 0 R /R [0 0 1 1] >>", "<< /N 7 0 R /P 3 0 R /R [0 0 1 1] >>"},
       "5: 1@0,0,1,1",
       nullptr},
      {"5 0 R", {"<< /F 6 0 R >>"}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Messages gather across the rows; without this, a report from an earlier row could satisfy
    // the count of a later one.
    errors.clear();
    EXPECT_EQ(read(c.threads, c.objects), c.expected);
    if (c.report) {
      // At least one, since the same message may be reported more than once.
      EXPECT_GE(errors.count(c.report), 1);
    }
  }
}

TEST_F(Threads, LookupAndInformation) {
  // Numbering continues from 5: thread 5 has beads 6 and 7, which point at each other, and thread
  // 8 has the single bead 9, which names itself as next.
  TempFile file(threadDoc(
      "[5 0 R 8 0 R]",
      {"<< /F 6 0 R /I << /Title (First) /Author (K) /Count 3 >> >>", "<< /N 7 0 R /P 3 0 R /R [0 0 1 1] >>",
       "<< /N 6 0 R /P 4 0 R /R [0 0 1 1] >>", "<< /F 9 0 R >>", "<< /N 9 0 R /P 4 0 R /R [0 0 1 1] >>"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ArticleList list(doc.getCatalog()->getThreads(), doc.getCatalog());
  ASSERT_EQ(list.getNumArticles(), 2);
  // With two articles, 2 is one past the end; it and a negative index must give null.
  EXPECT_EQ(list.getArticle(2), nullptr);
  EXPECT_EQ(list.getArticle(-1), nullptr);
  Article* first = list.getArticle(0);
  EXPECT_EQ(first->info->getCount(), 2);  // strings only
  EXPECT_STREQ(((ByteString*)first->info->lookup("Author"))->data, "K");
  // The result is the position in this article's chain: bead 7 comes second, so 1. Bead 9 belongs
  // to the other thread, so -1.
  EXPECT_EQ(first->findBead(7), 1);
  EXPECT_EQ(first->findBead(9), -1);
  EXPECT_EQ(first->getBead(2), nullptr);
  // The file writes this bead with generation 0; asking for 123 shows that the number alone
  // decides.
  ArticleBead* bead = list.findBead(9, 123);
  ASSERT_NE(bead, nullptr);
  EXPECT_EQ(bead->article, list.getArticle(1));
  EXPECT_EQ(list.findBead(99, 0), nullptr);
}

// Articles written by Ghostscript's pdfmark operator read back with their beads and pages.
TEST_F(Threads, ArticlesMadeByGhostscript) {
  if (!haveTool("gs")) GTEST_SKIP() << "gs missing";
  std::string ps = tempFile("articles.ps"), pdf = tempFile("articles.pdf");
  FILE* f = fopen(ps.c_str(), "w");
  // The last line shows four pages; pop discards the loop counter that for pushes each time.
  fputs(
      "[ /Title (First) /Author (K) /Page 1 /Rect [10 20 100 200] /ARTICLE pdfmark\n"
      "[ /Title (First) /Page 2 /Rect [30 40 50 60] /ARTICLE pdfmark\n"
      "[ /Title (First) /Page 4 /Rect [1 2 3 4] /ARTICLE pdfmark\n"
      "[ /Title (Second) /Page 3 /Rect [5 5 9 9] /ARTICLE pdfmark\n"
      "1 1 4 { pop showpage } for\n",
      f);
  // Closing flushes the text to disk, which must happen before gs reads it.
  fclose(f);
  ASSERT_TRUE(runCommand("gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o '" + pdf + "' '" + ps +
                         "' </dev/null >/dev/null 2>&1"));
  PdfDocument doc(new ByteString(pdf.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  ArticleList list(doc.getCatalog()->getThreads(), doc.getCatalog());
  // Four marks give two articles, because the three that share the title First are joined into one
  // thread.
  ASSERT_EQ(list.getNumArticles(), 2);
  std::string beads[2];
  for (int i = 0; i < 2; ++i) {
    Article* a = list.getArticle(i);
    ByteString* t = (ByteString*)a->info->lookup("Title");
    // An article without a Title gets "?" and so lands in the second slot below.
    std::string name = t ? t->data : "?";
    std::string text;
    for (int j = 0; j < a->getNumBeads(); ++j) {
      ArticleBead* b = a->getBead(j);
      char one[64];
      snprintf(one, sizeof one, "%s%d@%g,%g,%g,%g", j ? " " : "", b->pageNum, b->xMin, b->yMin, b->xMax,
               b->yMax);
      text += one;
    }
    // The slot is chosen by title, so the test does not depend on the order in which the threads
    // were written.
    beads[name == "First" ? 0 : 1] = text;
  }
  EXPECT_EQ(beads[0], "1@10,20,100,200 2@30,40,50,60 4@1,2,3,4");
  EXPECT_EQ(beads[1], "3@5,5,9,9");
}
