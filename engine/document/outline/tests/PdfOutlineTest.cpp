// The outline: reading the item chains, loops in them, counts, and editing that keeps First,
// Last and Count consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Object 1 the catalog with Outlines 3 0 R, object 2 the pages with one page (object 11),
// objects 3.. the given outline objects.
std::string outlineDoc(std::vector<std::string> outline) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>",
                                      "<< /Type /Pages /Kids [11 0 R] /Count 1 >>"};
  while (outline.size() < 8) outline.push_back("null");
  for (const std::string& o : outline) objects.push_back(o);
  objects.push_back("<< /Type /Page /Parent 2 0 R >>");
  return makePdf(objects);
}

const std::vector<std::string> tree = {
    "<< /Type /Outlines /First 4 0 R /Last 5 0 R /Count 2 >>",
    "<< /Title (One) /Parent 3 0 R /Next 5 0 R /First 6 0 R /Last 7 0 R /Count -3 /Dest [11 0 R /Fit] >>",
    "<< /Title (Two) /Parent 3 0 R /Prev 4 0 R /A << /S /URI /URI (http://a) >> >>",
    "<< /Title (One.a) /Parent 4 0 R /Next 7 0 R /First 8 0 R /Last 8 0 R /Count 1 >>",
    "<< /Title (One.b) /Parent 4 0 R /Prev 6 0 R >>",
    "<< /Title (One.a.i) /Parent 6 0 R >>",
    "<< /Title (New) >>",
    "<< /Title (Newer) >>",
};

std::string title(PdfOutlineItem* item) { return item->getTitle() ? item->getTitle()->data : "?"; }

std::string titles(std::vector<PdfOutlineItem*>* list) {
  std::string out;
  for (PdfOutlineItem* item : *list) out += (out.empty() ? "" : " ") + title(item);
  return out;
}

int refNum(PdfObject* ref) { return ref->isRef() ? ref->getRefNum() : -1; }

class Outline : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }

  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;

  PdfOutline* open(const std::vector<std::string>& objects) {
    file.reset(new TempFile(outlineDoc(objects)));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    EXPECT_TRUE(doc->isOk());
    return doc->getOutline();
  }
  // A new item from object num of the document.
  PdfOutlineItem* item(int num) {
    PdfObject ref, dict;
    ref.makeRef(num, 0);
    ref.fetch(doc->getXRef(), &dict);
    PdfOutlineItem* result = new PdfOutlineItem(dict.getDict(), doc.get(), &ref);
    dict.release();
    return result;
  }
};

}  // namespace

TEST_F(Outline, ReadsItemsTitlesDestinationsAndCounts) {
  PdfOutline* outline = open(tree);
  EXPECT_EQ(outline->getOutlinesNum(), 3);
  ASSERT_NE(outline->getItems(), nullptr);
  EXPECT_EQ(titles(outline->getItems()), "One Two");
  PdfOutlineItem* one = (*outline->getItems())[0];
  PdfOutlineItem* two = (*outline->getItems())[1];
  // A Dest becomes a go-to action to the page object; A is parsed as an action.
  ASSERT_NE(one->getAction(), nullptr);
  ASSERT_EQ(one->getAction()->getKind(), actionGoTo);
  LinkDest* dest = ((LinkGoTo*)one->getAction())->getDest();
  ASSERT_NE(dest, nullptr);
  EXPECT_TRUE(dest->isPageRef());
  EXPECT_EQ(dest->getPageRef().num, 11);
  EXPECT_EQ(dest->getKind(), destFit);
  ASSERT_NE(two->getAction(), nullptr);
  EXPECT_EQ(two->getAction()->getKind(), actionURI);
  EXPECT_STREQ(((LinkURI*)two->getAction())->getURI()->data, "http://a");
  EXPECT_EQ(one->getCount(), -3);
  EXPECT_FALSE(one->isOpen());
  EXPECT_EQ(one->getKids(), nullptr);  // children are read on demand
  EXPECT_EQ(outline->getVisibleCount(), 2);
  one->open();
  EXPECT_EQ(titles(one->getKids()), "One.a One.b");
  EXPECT_EQ((*one->getKids())[0]->getParent(), one);
  EXPECT_EQ(findOutlineItem(8, -1, doc.get()), nullptr);  // not read yet
  EXPECT_EQ(findOutlineItem(7, 0, doc.get()), (*one->getKids())[1]);
  // Closed: minus the children and the counts of the open children.
  EXPECT_EQ(one->recount(), -3);
  one->setOpen(true);
  EXPECT_EQ(one->recount(), 3);
  EXPECT_EQ(outline->getVisibleCount(), 5);
  (*one->getKids())[0]->open();
  PdfOutlineItem* grandchild = findOutlineItem(8, -1, doc.get());
  ASSERT_NE(grandchild, nullptr);
  EXPECT_EQ(title(grandchild), "One.a.i");
}

TEST_F(Outline, LoopsInItemChainsEndTheList) {
  ErrorCapture errors;
  // The second item's Next returns to the first.
  std::vector<std::string> ring = {"<< /First 4 0 R /Last 5 0 R >>", "<< /Title (A) /Next 5 0 R >>",
                                   "<< /Title (B) /Next 4 0 R >>"};
  PdfOutline* outline = open(ring);
  EXPECT_EQ(titles(outline->getItems()), "A B");
  EXPECT_EQ(errors.count("Loop detected in outline item list"), 1);
  // A child whose Next points to its own parent, already read.
  errors.clear();
  std::vector<std::string> up = {"<< /First 4 0 R /Last 4 0 R >>",
                                 "<< /Title (P) /First 5 0 R /Last 6 0 R /Count 2 >>",
                                 "<< /Title (C) /Next 4 0 R >>"};
  outline = open(up);
  PdfOutlineItem* parent = (*outline->getItems())[0];
  parent->open();
  EXPECT_EQ(titles(parent->getKids()), "C");
  EXPECT_EQ(errors.count("Loop detected in outline item list"), 1);
  // A First that returns to the item itself, or to the outline dictionary: no children, instead
  // of an outline nested without end.
  for (const char* first : {"4", "3"}) {
    errors.clear();
    std::vector<std::string> self = {
        "<< /First 4 0 R /Last 4 0 R >>",
        std::string("<< /Title (S) /First ") + first + " 0 R /Last 4 0 R /Count 1 >>"};
    outline = open(self);
    PdfOutlineItem* s = (*outline->getItems())[0];
    s->open();
    EXPECT_TRUE(s->getKids()->empty()) << first;
    EXPECT_FALSE(s->hasKids()) << first;
    EXPECT_EQ(errors.count("Loop detected in outline item list"), 1) << first;
  }
  // Last is not what ends a chain; a First that is no dictionary gives an empty list.
  std::vector<std::string> odd = {"<< /First 4 0 R /Last 4 0 R >>", "<< /Title (X) /Next 5 0 R >>",
                                  "<< /Title (Y) /First 99 0 R /Last 99 0 R >>"};
  outline = open(odd);
  EXPECT_EQ(titles(outline->getItems()), "X Y");
  PdfOutlineItem* y = (*outline->getItems())[1];
  y->open();
  EXPECT_TRUE(y->getKids()->empty());
}

TEST_F(Outline, AListOfFortyThousandItemsIsReadInLinearTime) {
#ifdef _WIN32
  // The reading is the same code in both builds and is timed in the native one. Under Wine the
  // openings' own cost grows faster than the items (2.3 times a doubling on an idle machine,
  // up to 3.5 with other test programs running), so the ratio would measure the load instead.
  GTEST_SKIP() << "timed in the native build";
#endif
  // Objects: 1 catalog, 2 pages, 3 the page, 4 the outline, 5.. the items in one chain.
  auto chain = [](int n) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /First 5 0 R /Last " + std::to_string(n + 4) + " 0 R /Count " + std::to_string(n) + " >>"};
    for (int i = 0; i < n; ++i)
      objects.push_back("<< /Title (I) /Parent 4 0 R" +
                        (i + 1 < n ? " /Next " + std::to_string(i + 6) + " 0 R" : std::string()) + " >>");
    return makePdf(objects);
  };
  // The best of three openings, in ms.
  auto openMs = [&](const std::string& pdf, size_t items) {
    TempFile f(pdf);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto start = std::chrono::steady_clock::now();
      PdfDocument d(new ByteString(f.path.c_str()), nullptr);
      EXPECT_TRUE(d.isOk() && d.getOutline());
      if (d.getOutline()) {
        EXPECT_EQ(d.getOutline()->getItems()->size(), items);
      }
      best = std::min(
          best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  // Eight times the items take about eight times as long; a check against every earlier item
  // made it about forty (1.6 s for 40,000). A loaded machine can stretch one long measurement
  // past the margin, so the comparison counts when any of three attempts holds; the quadratic
  // reading fails all three.
  std::string smallPdf = chain(5000), largePdf = chain(40000);
  std::string report;
  bool linear = false;
  for (int attempt = 0; attempt < 3 && !linear; ++attempt) {
    double small = openMs(smallPdf, 5000);
    double large = openMs(largePdf, 40000);
    linear = large < 20 * small;
    report += std::to_string(small) + " ms for 5,000 items, " + std::to_string(large) + " ms for 40,000; ";
  }
  EXPECT_TRUE(linear) << report;
}

TEST_F(Outline, InsertingAndRemovingKeepsFirstLastAndCount) {
  PdfOutline* outline = open(tree);
  PdfOutlineItem* one = (*outline->getItems())[0];
  PdfOutlineItem* two = (*outline->getItems())[1];
  struct Case {
    int position;
    int used;
    const char* kids;
    int first, last;
  } cases[] = {
      {5, 2, "One.a One.b New", 6, 9},   // appended: Last follows
      {1, 1, "One.a New One.b", 6, 7},   // inside: First and Last stay
      {-1, 0, "New One.a One.b", 9, 7},  // before all: First follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    open(tree);
    one = (*doc->getOutline()->getItems())[0];
    PdfOutlineItem* added = item(9);
    EXPECT_EQ(one->insertKid(c.position, added), c.used);
    EXPECT_EQ(titles(one->getKids()), c.kids);
    EXPECT_EQ(refNum(one->getFirstRef()), c.first);
    EXPECT_EQ(refNum(one->getLastRef()), c.last);
    EXPECT_EQ(added->getParent(), one);
    EXPECT_EQ(one->getCount(), -4);  // still closed: 3 children and One.a's open child
  }
  // An item without children becomes open with Count 1.
  outline = doc->getOutline();
  two = (*outline->getItems())[1];
  EXPECT_FALSE(two->hasKids());
  PdfOutlineItem* only = item(9);
  EXPECT_EQ(two->insertKid(3, only), 0);
  EXPECT_TRUE(two->isOpen());
  EXPECT_EQ(two->getCount(), 1);
  EXPECT_EQ(refNum(two->getFirstRef()), 9);
  EXPECT_EQ(refNum(two->getLastRef()), 9);
  // Removing the only child leaves First and Last on it, and Count 0.
  EXPECT_TRUE(two->removeKid(only));
  EXPECT_EQ(only->getParent(), nullptr);
  EXPECT_EQ(two->getCount(), 0);
  EXPECT_EQ(refNum(two->getFirstRef()), 9);
  EXPECT_EQ(refNum(two->getLastRef()), 9);
  EXPECT_FALSE(two->removeKid(only));
  // Into the emptied list: First and Last follow the new item, open stays.
  PdfOutlineItem* again = item(10);
  EXPECT_EQ(two->insertKid(4, again), 0);
  EXPECT_EQ(refNum(two->getFirstRef()), 10);
  EXPECT_EQ(two->getCount(), 1);
  delete only;
  // Removing a middle child moves nothing; removing the first moves First.
  one = (*outline->getItems())[0];
  PdfOutlineItem* a = (*one->getKids())[1];
  EXPECT_TRUE(one->removeKid(a));
  EXPECT_EQ(refNum(one->getFirstRef()), 9);
  EXPECT_EQ(one->getCount(), -2);
  delete a;
  PdfOutlineItem* first = (*one->getKids())[0];
  EXPECT_TRUE(one->removeKid(first));
  EXPECT_EQ(refNum(one->getFirstRef()), 7);
  EXPECT_EQ(refNum(one->getLastRef()), 7);
  delete first;
}

TEST_F(Outline, CountsThatDisagreeAreRecountedWhenTheChildrenAreRead) {
  std::vector<std::string> lying = tree;
  lying[1] = "<< /Title (One) /Next 5 0 R /First 6 0 R /Last 7 0 R /Count 1000000 >>";
  lying[2] = "<< /Title (Two) /First 8 0 R /Last 8 0 R /Count -7 >>";
  PdfOutline* outline = open(lying);
  PdfOutlineItem* one = (*outline->getItems())[0];
  PdfOutlineItem* two = (*outline->getItems())[1];
  one->open();
  EXPECT_EQ(one->getCount(), 3);  // two children, and One.a's one open child
  EXPECT_EQ(outline->getVisibleCount(), 5);
  two->open();
  EXPECT_EQ(two->getCount(), -1);
  EXPECT_FALSE(two->isOpen());
}

TEST_F(Outline, TopLevelEditing) {
  PdfOutline* outline = open(tree);
  outline->insertItem(0, item(9));
  EXPECT_EQ(outline->insertItem(99, item(10)), 3);
  EXPECT_EQ(titles(outline->getItems()), "New One Two Newer");
  PdfOutlineItem* newer = outline->getItems()->back();
  EXPECT_TRUE(outline->removeItem(newer));
  EXPECT_FALSE(outline->removeItem(newer));
  delete newer;
  // A document without an outline gets a list with its first insertion.
  std::vector<std::string> none = tree;
  none[0] = "null";
  PdfOutline* empty = open(none);
  EXPECT_EQ(empty->getItems(), nullptr);
  EXPECT_EQ(empty->getVisibleCount(), 0);
  EXPECT_FALSE(empty->removeItem(nullptr));
  EXPECT_EQ(empty->insertItem(7, item(9)), 0);
  EXPECT_EQ(empty->getItems()->size(), 1u);
}
