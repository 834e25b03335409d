// The book-wide search: a worker walks the pages while the caller goes on, one search at a
// time; a new search stops the one before at its next page. Also run under ThreadSanitizer
// (the native-tsan preset) beside selections made on the calling thread.
#include "text/WordSearcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::TextDoc;

const std::vector<int> targetPages = {5, 17, 23, 50};

// Fifty pages; "target" once on pages 5, 17 and 50, five times on page 23.
std::vector<std::string> book() {
  std::vector<std::string> pages;
  for (int p = 1; p <= 50; ++p) {
    std::string text = "Page " + std::to_string(p) + " of the book";
    if (p == 23)
      text += " target target target target target";
    else if (p == 5 || p == 17 || p == 50)
      text += " with a target";
    pages.push_back(show("F1", 12, 72, 700, text) + show("F1", 12, 72, 686, "and a second line"));
  }
  return pages;
}

std::vector<uint16_t> units(const char* s) {
  std::vector<uint16_t> out(s, s + strlen(s));
  out.push_back(0);
  return out;
}

std::vector<int> hitPages(CTextFindTool* tool) {
  std::lock_guard<std::mutex> guard(tool->lock);
  std::vector<int> out;
  for (CTextSelection* s : tool->hits) out.push_back(s->pageNumber);
  return out;
}

// Stops every search when a test leaves, also through a failed assertion, before the tools and
// the document it searches go.
struct StopSearches {
  ~StopSearches() {
    CancelWordSearcherJobs();
    WaitWordSearcherJobs();
  }
};

class WordSearcherTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

TEST_F(WordSearcherTest, ABookSearchFindsItsPages) {
  TextDoc doc(book());
  ASSERT_TRUE(doc.ok());
  CTextFindTool tool(doc.service.get());
  StopSearches stop;
  std::vector<uint16_t> target = units("target");
  EXPECT_EQ(tool.SearchPage(23, target.data()), 5);
  EXPECT_EQ(tool.SearchPage(24, target.data()), 0);
  ASSERT_EQ(hitPages(&tool), std::vector<int>{23});
  EXPECT_EQ(tool.hits[0]->GetRangeCount(), 5);
  tool.ClearResults();
  EXPECT_TRUE(tool.hits.empty());
  EXPECT_EQ(tool.currentPage, -1);

  // The end call comes once, after the job has left the list, so that the one it tells sees
  // the search finished with all its hits.
  struct Ended {
    std::atomic<int> calls{0};
    std::atomic<int> jobsLeft{-1};
    std::atomic<size_t> hits{0};
    CTextFindTool* tool;
  } ended;
  ended.tool = &tool;
  tool.searchEnded = [](void* context) {
    auto* e = static_cast<Ended*>(context);
    e->jobsLeft = CountWordSearcherJobs();
    std::lock_guard<std::mutex> guard(e->tool->lock);
    e->hits = e->tool->hits.size();
    ++e->calls;
  };
  tool.searchEndedContext = &ended;
  ASSERT_TRUE(StartWordSearch(&tool, target.data(), 50));
  WaitWordSearcherJobs();
  for (int i = 0; i < 200 && ended.calls == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ended.calls, 1);
  EXPECT_EQ(ended.jobsLeft, 0);
  EXPECT_EQ(ended.hits, targetPages.size());
  tool.searchEnded = nullptr;
  EXPECT_EQ(hitPages(&tool), targetPages);
  EXPECT_EQ(tool.currentPage, 50);
  EXPECT_EQ(CountWordSearcherJobs(), 0);
  {
    std::lock_guard<std::mutex> guard(tool.lock);
    EXPECT_EQ(tool.searchText, target);
  }
  // Nothing queues single-word lookups: waiting for them returns at once.
  auto started = std::chrono::steady_clock::now();
  CancelWordFinderJobs();
  WaitWordFinderJobs();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

// The first search is held inside page 1 (the test holds the page-text lock); a second search
// stops it at its next page, and a third, started before the second got its turn, leaves the
// second with nothing searched.
TEST_F(WordSearcherTest, ANewSearchStopsTheOneBefore) {
  TextDoc doc(book());
  ASSERT_TRUE(doc.ok());
  CTextFindTool first(doc.service.get()), second(doc.service.get()), third(doc.service.get());
  StopSearches stop;
  std::vector<uint16_t> target = units("target"), page = units("Page");
  doc.service->lock->lock();
  struct Unlock {
    CTextService* service;
    bool held = true;
    ~Unlock() {
      if (held) service->lock->unlock();
    }
  } unlock{doc.service.get()};
  ASSERT_TRUE(StartWordSearch(&first, page.data(), 50));
  // The first worker holds the search lock once it has taken the search text of page 1.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> guard(first.lock);
      if (first.searchText.size() > 1) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(StartWordSearch(&second, target.data(), 50));
  ASSERT_TRUE(StartWordSearch(&third, target.data(), 50));
  EXPECT_EQ(CountWordSearcherJobs(), 3);
  doc.service->lock->unlock();
  unlock.held = false;
  WaitWordSearcherJobs();
  EXPECT_EQ(hitPages(&first), std::vector<int>{1});
  EXPECT_EQ(first.currentPage, 1);
  EXPECT_TRUE(hitPages(&second).empty());
  EXPECT_EQ(second.currentPage, -1);
  EXPECT_EQ(hitPages(&third), targetPages);
}

// While the worker searches, the calling thread selects, finds and moves a caret on the same
// service: the page-text lock keeps the two apart.
TEST_F(WordSearcherTest, SearchAndSelectionTogether) {
  TextDoc doc(book());
  ASSERT_TRUE(doc.ok());
  doc.service->recordOperatorLists = true;
  CTextFindTool tool(doc.service.get());
  StopSearches stop;
  std::vector<uint16_t> target = units("book");
  ASSERT_TRUE(StartWordSearch(&tool, target.data(), 50));
  int selections = 0;
  while (CountWordSearcherJobs() > 0 || selections < 50) {
    int p = selections % 50 + 1;
    CTextSelection* s = doc.service->SelectText(p, true, false, 0, 0, 3, 2);
    if (s) ++selections;
    delete s;
    TextPosition pos = {1, 1};
    double caret[4];
    doc.service->MoveTextPosition(p, &pos, caret, 0, 1);
    if (p % 10 == 0) doc.service->InvalidatePage(p);
    std::lock_guard<std::mutex> guard(tool.lock);
    (void)tool.hits.size();
  }
  WaitWordSearcherJobs();
  EXPECT_EQ(hitPages(&tool).size(), 50u);
  EXPECT_GE(selections, 50);
}

}  // namespace
