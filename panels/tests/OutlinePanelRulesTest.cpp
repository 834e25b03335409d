// The outline panel's plain rules: tree texts, the page of an entry, the search for the entry
// of a page over a tree and over a real outline.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "panels/OutlinePanelRules.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

using namespace kv::panels;

TEST(OutlinePanelRules, TreeTextsShowLineBreaksAndTabsAsSpaces) {
  EXPECT_EQ(outlineTreeText(std::wstring(L"Chapter\r\n1\tIntro\rEnd\n")), L"Chapter  1 Intro End ");
  EXPECT_EQ(outlineTreeText(std::wstring(L"plain")), L"plain");
  EXPECT_EQ(outlineTreeText(static_cast<const ByteString*>(nullptr)), L"");
  ByteString utf16("\xFE\xFF\xD5\x5C\x00\x0A\xAE\x00", 8);
  EXPECT_EQ(outlineTreeText(&utf16), std::wstring(L"\xD55C \xAE00"));
  // An odd trailing byte of UTF-16 is dropped, never read past the end.
  ByteString odd("\xFE\xFF\x00\x41\x00", 5);
  EXPECT_EQ(outlineTreeText(&odd), L"A");
}

namespace {

// A tree of records: item -> children (0 the root).
struct FakeTree : OutlinePageTree {
  std::map<uintptr_t, std::vector<OutlinePageRecord>> kids;
  int calls = 0;
  void Children(uintptr_t item, std::vector<OutlinePageRecord>* out) override {
    ++calls;
    auto it = kids.find(item);
    if (it != kids.end()) *out = it->second;
  }
};

}  // namespace

TEST(OutlinePanelRules, ThePageSearchWalksDownOneBranch) {
  FakeTree tree;
  // Top level: 1 (p1), 2 (p5, children 21 p6 and 22 p8), 3 (p9), 4 (unknown page), 5 (p5 too).
  tree.kids[0] = {{1, 1}, {2, 5}, {3, 9}, {4, 0}, {5, 5}};
  tree.kids[5] = {{51, 6}, {52, 8}};
  tree.kids[2] = {{21, 7}};
  struct Case {
    int page;
    bool exact;
    uintptr_t found;
  } cases[] = {
      {1, true, 1},   {9, true, 3},  {7, true, 0},
      {7, false, 51},  // equal pages keep their order: 5 after 2, then 5's children
      {5, true, 5},   {8, true, 52}, {100, false, 3},
      {100, true, 0}, {0, false, 0},  // an entry of unknown page is neither a match nor a candidate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << (c.exact ? " exact" : ""));
    EXPECT_EQ(findOutlineItemForPage(tree, c.page, c.exact), c.found);
  }
  FakeTree unknown;
  unknown.kids[0] = {{1, 0}, {2, 3}};
  EXPECT_EQ(findOutlineItemForPage(unknown, 2, false), 0u);
  FakeTree empty;
  EXPECT_EQ(findOutlineItemForPage(empty, 3, false), 0u);
  // A page before every entry finds nothing.
  FakeTree late;
  late.kids[0] = {{1, 4}, {2, 6}};
  EXPECT_EQ(findOutlineItemForPage(late, 2, false), 0u);
}

TEST(OutlinePanelRules, AChainTenThousandDeepIsSearchedWithoutRecursion) {
  FakeTree tree;
  const int depth = 10000;
  for (int i = 0; i < depth; ++i) tree.kids[(uintptr_t)i] = {{(uintptr_t)i + 1, 3}};
  EXPECT_EQ(findOutlineItemForPage(tree, 3, true), (uintptr_t)depth);
  EXPECT_EQ(tree.calls, depth + 1);
}

namespace {

// Nine pages (objects 10..18), object 3 a dictionary that is no page, the outline 4, entries from
// 30, the named destination "nine" in the catalog's /Dests.
std::string pagesOutline() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Dests << /nine [18 0 R /Fit] >> >>");
  std::string kids;
  for (int i = 0; i < 9; ++i) kids += std::to_string(10 + i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 9 >>");
  f.object(3, "<< /Something /Else >>");
  f.object(4, "<< /Type /Outlines /First 30 0 R /Last 37 0 R /Count 8 >>");
  for (int i = 0; i < 9; ++i) f.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  const char* items[] = {
      "/Title (One) /Dest [10 0 R /Fit]",
      "/Title (Five) /A << /S /GoTo /D [14 0 R /XYZ 0 0 0] >>",
      "/Title (Nine) /Dest (nine)",
      "/Title (Web) /A << /S /URI /URI (http://example.org/) >>",
      "/Title (No page) /Dest [3 0 R /Fit]",
      "/Title (No name) /Dest (nowhere)",
      "/Title (Past the end) /Dest [99 /Fit]",
      "/Title (Nothing)",
  };
  for (int i = 0; i < 8; ++i) {
    std::string links = " /Parent 4 0 R";
    if (i > 0) links += " /Prev " + std::to_string(29 + i) + " 0 R";
    if (i < 7) links += " /Next " + std::to_string(31 + i) + " 0 R";
    f.object(30 + i, std::string("<< ") + items[i] + links + " >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

// The book's answers, from the document: pages outside the document are 0.
struct DocumentPages : OutlineDestPages {
  PdfDocument* doc;
  std::vector<std::string> names;
  explicit DocumentPages(PdfDocument* d) : doc(d) {}
  int DestPage(LinkDest* dest) override {
    int page = dest->isPageRef() ? doc->getCatalog()->findPage(dest->getPageRef().num, dest->getPageRef().gen)
                                 : dest->getPageNum();
    return page >= 1 && page <= doc->getNumPages() ? page : 0;
  }
  LinkDest* FindNamedDest(ByteString* name) override {
    names.push_back(name->data);
    return doc->getCatalog()->findDest(name);
  }
};

// The panel's search over the engine outline itself.
struct OutlineTree : OutlinePageTree {
  PdfOutline* outline;
  OutlineDestPages& pages;
  OutlineTree(PdfOutline* o, OutlineDestPages& p) : outline(o), pages(p) {}
  void Children(uintptr_t item, std::vector<OutlinePageRecord>* out) override {
    std::vector<PdfOutlineItem*>* list = outline->getItems();
    if (item) {
      reinterpret_cast<PdfOutlineItem*>(item)->open();
      list = reinterpret_cast<PdfOutlineItem*>(item)->getKids();
    }
    if (!list) return;
    for (PdfOutlineItem* child : *list)
      out->push_back({reinterpret_cast<uintptr_t>(child), outlineItemPage(child, pages)});
  }
};

}  // namespace

TEST(OutlinePanelRules, EntriesLeadToTheirPagesOrToNone) {
  createRefCountLock();
  TempFile file(pagesOutline());
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  DocumentPages pages(&doc);
  std::vector<PdfOutlineItem*>* items = doc.getOutline()->getItems();
  ASSERT_EQ(items->size(), 8u);
  const int expected[] = {1, 5, 9, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(outlineItemPage((*items)[i], pages), expected[i]) << i;
  EXPECT_EQ(outlineItemPage(nullptr, pages), 0);
  EXPECT_EQ(pages.names, (std::vector<std::string>{"nine", "nowhere"}));

  OutlineTree tree(doc.getOutline(), pages);
  auto found = [&](int page, bool exact) {
    PdfOutlineItem* item = reinterpret_cast<PdfOutlineItem*>(findOutlineItemForPage(tree, page, exact));
    return item ? std::string(item->getTitle()->data) : std::string("none");
  };
  EXPECT_EQ(found(7, true), "none");
  EXPECT_EQ(found(7, false), "Five");
  EXPECT_EQ(found(9, true), "Nine");
  EXPECT_EQ(found(1, true), "One");
  EXPECT_EQ(found(4, false), "One");
}
