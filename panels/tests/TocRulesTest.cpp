/*
 * Checks the table-of-contents rules against expected values: page texts and their packed item
 * data, folder and subject derivation, the search for a document's list, and the flattening of
 * nested entries. MemTree supplies the nodes, so the tree tests need no XML parser or file. Those
 * tests first build a tree with Add, then pass node handles to FindTocListStart or ReadTocEntries
 * and compare the flat result, in which an entry names its parent by position.
 */
#include "panels/TocRules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kv::panels {
namespace {

// An in-memory config.xml: nodes kept in a table, linked by index (1-based; 0 is none).
class MemTree : public TocTree {
public:
  struct Node {
    std::wstring name;
    std::map<std::wstring, std::wstring> attributes;
    // The last child is kept so that Add can append without walking the siblings; 100,000 entries
    // side by side would otherwise cost quadratic time.
    uintptr_t first = 0, next = 0, last = 0;
  };
  // Appends a node as the last child of parent, or as a root when parent is 0, and returns its
  // 1-based handle. Children therefore come back in the order they were added.
  uintptr_t Add(uintptr_t parent, std::wstring name, std::map<std::wstring, std::wstring> attributes = {}) {
    nodes_.push_back(Node{std::move(name), std::move(attributes)});
    const uintptr_t id = nodes_.size();
    if (parent) {
      // This reference stays valid because the vector grows before it is taken and not again in
      // this call.
      Node& p = nodes_[parent - 1];
      if (p.last)
        nodes_[p.last - 1].next = id;
      else
        p.first = id;
      p.last = id;
    }
    return id;
  }
  // Handles are not checked: 0 would index before the table, so code walking the tree must test
  // for 0 before it asks about a node.
  uintptr_t FirstChild(uintptr_t node) override { return nodes_[node - 1].first; }
  uintptr_t NextSibling(uintptr_t node) override { return nodes_[node - 1].next; }
  std::wstring Name(uintptr_t node) override { return nodes_[node - 1].name; }
  // A missing attribute gives nullopt, which callers can tell from one that is present but empty.
  // The name is matched in its exact case.
  std::optional<std::wstring> Attribute(uintptr_t node, const wchar_t* name) override {
    const auto& a = nodes_[node - 1].attributes;
    const auto it = a.find(name);
    if (it == a.end()) return std::nullopt;
    return it->second;
  }

private:
  std::vector<Node> nodes_;
};

// Leading digits count and the rest is dropped, so "7a" gives 7, while a text that starts with a
// letter or a space gives 0. A page has 24 bits: 16777215 is the largest accepted, and one more
// gives 0 instead of wrapping.
TEST(TocRules, PageTextsItemDataAndSampleMarks) {
  const struct {
    const wchar_t* text;
    int page;
  } pages[] = {{L"12", 12},      {L"7a", 7},
               {L"", 0},         {L"x3", 0},
               {L" 4", 0},       {L"16777215", 0xFFFFFF},
               {L"16777216", 0}, {L"99999999999999999999", 0},
               {L"0012", 12}};
  for (const auto& c : pages) EXPECT_EQ(c.page, TocPageOfText(c.text)) << c.text;

  // Page 12 is 0x0C in the low 24 bits and the two marks add 0x11000000 above it, so TocItemPage
  // has to mask them off again. A negative page is stored as 0.
  const uint32_t data = TocItemData(12, true, true);
  EXPECT_EQ(0x1100000Cu, data);
  EXPECT_EQ(12, TocItemPage(data));
  EXPECT_EQ(0xFFFFFF, TocItemPage(TocItemData(0xFFFFFF, true, false)));
  EXPECT_EQ(0u, TocItemData(-3, false, false));

  EXPECT_TRUE(TocIsSample(std::wstring(L"TRUE")));
  EXPECT_TRUE(TocIsSample(std::wstring(L"tRuE")));
  EXPECT_FALSE(TocIsSample(std::wstring(L"yes")));
  EXPECT_FALSE(TocIsSample(std::wstring(L"true ")));
  EXPECT_FALSE(TocIsSample(std::nullopt));
}

// A web address or a bare file name has no local folder and must give an empty one. For the
// subject, a value that is present wins even when empty; only a missing one falls back to the file
// name without its last extension, so "my.book.pdf" gives "my.book".
TEST(TocRules, FoldersFileNamesAndTheSubject) {
  EXPECT_EQ(L"C:\\Books\\Math\\ch3", TocChapterFolder(L"C:\\Books\\Math", 3));
  EXPECT_EQ(L"C:\\Books\\Math", ContentFolderOfDocument(L"C:\\Books\\Math\\Lesson.PDF"));
  EXPECT_EQ(L"Z:/tmp", ContentFolderOfDocument(L"Z:/tmp/a.pdf"));
  EXPECT_EQ(L"", ContentFolderOfDocument(L"http://127.0.0.1:8080/books/a.pdf"));
  EXPECT_EQ(L"", ContentFolderOfDocument(L"a.pdf"));
  EXPECT_EQ(L"Lesson.PDF", DocumentFileName(L"C:\\x/y\\Lesson.PDF"));
  EXPECT_EQ(L"Korean", ContentSubject(std::wstring(L"Korean"), L"C:\\b\\Lesson.PDF"));
  EXPECT_EQ(L"", ContentSubject(std::wstring(), L"C:\\b\\Lesson.PDF"));
  EXPECT_EQ(L"Lesson", ContentSubject(std::nullopt, L"C:\\b\\Lesson.PDF"));
  EXPECT_EQ(L"my.book", ContentSubject(std::nullopt, L"C:\\b\\my.book.pdf"));
  EXPECT_EQ(L"noext", ContentSubject(std::nullopt, L"noext"));
  EXPECT_EQ(L"", ContentSubject(std::nullopt, L""));
}

// Two lists name the same document in different case; the first in file order must win. The result
// is the first entry inside the list, not the list itself, and 0 stands for no match or no root.
TEST(TocRules, TheDocumentsListIsTheFirstNamingItInAnyCase) {
  MemTree tree;
  const uintptr_t root = tree.Add(0, L"dorvan");
  tree.Add(root, L"subject");
  const uintptr_t other = tree.Add(root, L"toc_list", {{L"filename", L"Other.pdf"}});
  tree.Add(other, L"toc", {{L"label", L"O"}});
  const uintptr_t first = tree.Add(root, L"toc_list", {{L"filename", L"lesson.pdf"}});
  const uintptr_t a = tree.Add(first, L"toc", {{L"label", L"A"}});
  const uintptr_t second = tree.Add(root, L"toc_list", {{L"filename", L"LESSON.PDF"}});
  tree.Add(second, L"toc", {{L"label", L"B"}});
  EXPECT_EQ(a, FindTocListStart(tree, root, L"Lesson.PDF"));
  EXPECT_EQ(a, FindTocListStart(tree, root, L"lesson.pdf"));
  EXPECT_EQ(0u, FindTocListStart(tree, root, L"Missing.pdf"));
  EXPECT_EQ(0u, FindTocListStart(tree, 0, L"Lesson.PDF"));
  // The 0 from a failed search can be passed straight on and yields no entries.
  EXPECT_TRUE(
      ReadTocEntries(tree, FindTocListStart(tree, root, L"Missing.pdf"), [](int) { return true; }).empty());
}

// The result is in depth-first order, parents before children. An entry without a label is dropped
// together with everything under it, and nodes not named toc are passed over.
TEST(TocRules, EntriesThreeLevelsDeepWithChaptersMarksAndSkippedEntries) {
  MemTree tree;
  const uintptr_t list = tree.Add(0, L"toc_list");
  const uintptr_t ch1 = tree.Add(list, L"toc", {{L"label", L"Chapter 1"}, {L"page", L"3"}});
  const uintptr_t s11 = tree.Add(ch1, L"toc", {{L"label", L"1.1"}, {L"page", L"4"}, {L"isSample", L"TRUE"}});
  tree.Add(s11, L"toc", {{L"label", L"1.1.1"}, {L"page", L"5"}});
  tree.Add(ch1, L"#text");
  const uintptr_t noLabel = tree.Add(ch1, L"toc", {{L"page", L"6"}});
  tree.Add(noLabel, L"toc", {{L"label", L"under no label"}, {L"page", L"6"}});
  tree.Add(ch1, L"toc", {{L"label", L"1.2"}, {L"page", L"p7"}});
  tree.Add(list, L"toc", {{L"page", L"8"}});  // chapter 2: no label, still counted
  tree.Add(list, L"section", {{L"label", L"not an entry"}});
  tree.Add(list, L"toc", {{L"label", L"Chapter 3"}, {L"page", L"9"}});
  tree.Add(list, L"toc", {{L"label", L"Chapter 4"}});

  // Records the chapter numbers put to the callback. Only top-level toc nodes count, including the
  // unlabelled second one, which is numbered but not asked about: hence 1, 3, 4. Answering true
  // for 1 alone leaves the copy flag on chapters 3 and 4.
  std::vector<int> asked;
  const auto items = ReadTocEntries(tree, tree.FirstChild(list), [&](int n) {
    asked.push_back(n);
    return n == 1;
  });
  EXPECT_EQ((std::vector<int>{1, 3, 4}), asked);
  struct Want {
    const wchar_t* label;
    int parent, level;
    uint32_t data;
    bool children;
  };
  // The parent is an index into this same list, -1 at the top: "1.1.1" points at 1, which is
  // "1.1". "1.2" has data 0 because its page text "p7" does not start with a digit.
  const Want want[] = {{L"Chapter 1", -1, 1, 3, true},
                       {L"1.1", 0, 2, 4 | kTocSampleFlag, true},
                       {L"1.1.1", 1, 3, 5, false},
                       {L"1.2", 0, 2, 0, false},
                       {L"Chapter 3", -1, 1, 9 | kTocNeedsCopyFlag, false},
                       {L"Chapter 4", -1, 1, kTocNeedsCopyFlag, false}};
  ASSERT_EQ(std::size(want), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(want[i].label, items[i].label) << i;
    EXPECT_EQ(want[i].parent, items[i].parent) << i;
    EXPECT_EQ(want[i].level, items[i].level) << i;
    EXPECT_EQ(want[i].data, items[i].data) << i;
    EXPECT_EQ(want[i].children, items[i].hasChildren) << i;
  }
  // 15 pixels an indent and 10 a character: "Chapter 1" at level 1 is widest.
  EXPECT_EQ(15 + 90, TocWidestEntry(items, [](const std::wstring& s) { return int(s.size()) * 10; }));
  // The callback must run once per entry, since measuring text may be costly.
  int measured = 0;
  TocWidestEntry(items, [&](const std::wstring&) { return ++measured; });
  EXPECT_EQ(int(items.size()), measured);
  // Nothing is widened when the widest entry, 280, already fits in 280. For 400 the difference 300
  // - 280 = 20 is kept and 17 and 30 are added, giving 467.
  EXPECT_EQ(0, TocWidenedWidth(300, 280, 280, 17));
  EXPECT_EQ(300 - 280 + 400 + 17 + 30, TocWidenedWidth(300, 280, 400, 17));
}

TEST(TocRules, HostileFilesStayWithinTheBounds) {
  // 100,000 entries nested in one another, and as many side by side.
  MemTree deep;
  uintptr_t at = deep.Add(0, L"toc_list");
  const uintptr_t list = at;
  // Each new node becomes the parent of the next, so the tree is one chain.
  for (int i = 0; i < 100000; ++i) at = deep.Add(at, L"toc", {{L"label", L"x"}, {L"page", L"1"}});
  const auto nested = ReadTocEntries(deep, deep.FirstChild(list), [](int) { return true; });
  ASSERT_EQ(size_t(kMaxTocDepth), nested.size());
  EXPECT_EQ(kMaxTocDepth, nested.back().level);
  // The deepest entry kept does have a child in the tree, but it must not claim one, because that
  // child was cut off by the depth limit.
  EXPECT_FALSE(nested.back().hasChildren);

  MemTree wide;
  const uintptr_t flat = wide.Add(0, L"toc_list");
  for (int i = 0; i < 100000; ++i) wide.Add(flat, L"toc", {{L"label", L"x"}, {L"page", L"99999999999"}});
  int chapters = 0;
  // The comma expression counts the call and still answers true.
  const auto many = ReadTocEntries(wide, wide.FirstChild(flat), [&](int) { return ++chapters, true; });
  EXPECT_EQ(kMaxTocEntries, many.size());
  EXPECT_EQ(0, TocItemPage(many[0].data));
}

}  // namespace
}  // namespace kv::panels
