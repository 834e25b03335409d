// The tag manager's array and sorted index: the order the panel and the painting read, and the
// index's invariant through random sequences of every operation that changes the tags.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "panels/document/CUserTagManager.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"

namespace {

CPageViewInfo* tagOnPage(int page) {
  CPageViewInfo* tag = CPageViewInfo::Create();
  tag->page = page;
  return tag;
}

// Every entry of the sorted index as "page:index".
std::vector<std::string> sortedText(const CUserTagManager& tags) {
  std::vector<std::string> out;
  for (int i = 0; tags.GetSortedTag(i); ++i)
    out.push_back(std::to_string(tags.GetSortedTag(i)->tag->page) + ":" +
                  std::to_string(tags.GetSortedTag(i)->index));
  return out;
}

// One entry per tag, its index the tag's position, descending page then index.
::testing::AssertionResult indexHolds(const CUserTagManager& tags) {
  const int n = tags.GetTagCount();
  std::vector<int> seen(n, 0);
  int entries = 0;
  for (int i = 0; tags.GetSortedTag(i); ++i, ++entries) {
    const CUserTagSortData* e = tags.GetSortedTag(i);
    if (e->index < 0 || e->index >= n || tags.GetTag(e->index) != e->tag)
      return ::testing::AssertionFailure() << "entry " << i << " names index " << e->index << " wrongly";
    ++seen[e->index];
    if (i > 0) {
      const CUserTagSortData* p = tags.GetSortedTag(i - 1);
      if (p->tag->page < e->tag->page || (p->tag->page == e->tag->page && p->index < e->index))
        return ::testing::AssertionFailure() << "entries " << i - 1 << " and " << i << " out of order";
    }
  }
  if (entries != n) return ::testing::AssertionFailure() << entries << " entries for " << n << " tags";
  for (int k = 0; k < n; ++k)
    if (seen[k] != 1) return ::testing::AssertionFailure() << "tag " << k << " has " << seen[k] << " entries";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(UserTagManager, SortedIndexListsDescendingPageThenDescendingIndex) {
  CUserTagManager tags;
  CPageViewInfo* first = tagOnPage(5);
  CPageViewInfo* second = tagOnPage(5);
  EXPECT_EQ(tags.AddTag(first, L"first", 0x00FF00), 0);
  EXPECT_EQ(tags.AddTag(tagOnPage(2)), 1);
  EXPECT_EQ(tags.AddTag(second), 2);
  EXPECT_EQ(sortedText(tags), (std::vector<std::string>{"5:2", "5:0", "2:1"}));
  EXPECT_EQ(tags.GetSortedTag(0)->tag, second);
  EXPECT_EQ(first->title, L"first");
  EXPECT_EQ(first->tagColor, 0x00FF00u);
  EXPECT_EQ(second->tagColor, 255u);  // kept: the default red
  EXPECT_EQ(tags.FindTagByPage(5), 0);
  EXPECT_EQ(tags.FindTag(second), 2);
  EXPECT_EQ(tags.FindTag(nullptr), -1);

  // A null tag changes nothing and answers count - 1; removing past the count answers -1.
  EXPECT_EQ(tags.AddTag(nullptr, L"x", 0), 2);
  EXPECT_EQ(tags.RemoveTag(3), -1);
  EXPECT_EQ(tags.GetTagCount(), 3);

  // Removing tag 0 of three leaves entries with indices 0 and 1.
  EXPECT_EQ(tags.RemoveTag(0), 0);
  EXPECT_EQ(sortedText(tags), (std::vector<std::string>{"5:1", "2:0"}));
  EXPECT_EQ(tags.GetTag(1), second);
  EXPECT_EQ(tags.GetTag(2), nullptr);
  EXPECT_EQ(tags.GetSortedTag(2), nullptr);
  EXPECT_EQ(tags.GetSortedTag(-1), nullptr);

  EXPECT_EQ(tags.RemoveTag(-1), 0);
  EXPECT_EQ(tags.GetTagCount(), 0);
  EXPECT_EQ(tags.GetSortedTag(0), nullptr);
}

TEST(UserTagManager, IndexInvariantHoldsThroughRandomSequences) {
  const std::string file = tempFile("random.bmk");
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    CUserTagManager tags, other;
    for (int i = 0; i < 8; ++i) other.AddTag(tagOnPage(1 + pick(12)));
    ASSERT_TRUE(other.ExportToFile(file.c_str()));
    for (int step = 0; step < 200; ++step) {
      const int op = pick(10);
      if (op < 5) {
        tags.AddTag(tagOnPage(1 + pick(6)), pick(2) ? L"t" : nullptr);
      } else if (op < 8) {
        tags.RemoveTag(pick(tags.GetTagCount() + 2));
      } else if (op == 8) {
        tags.ImportFromFile(file.c_str());
      } else if (pick(4) == 0) {
        tags.RemoveTag(-1);
      }
      ASSERT_TRUE(indexHolds(tags)) << "after step " << step << " (operation " << op << ")";
    }
  }
}
