#include <gtest/gtest.h>

#include "text/CViewHistoryManager.h"

namespace {

// An entry that counts how many of its kind are alive, so that the tests see the manager delete
// entries through the base class.
struct CountedView : CPageViewInfo {
  static int alive;
  explicit CountedView(int p) {
    page = p;
    ++alive;
  }
  ~CountedView() override { --alive; }
};
int CountedView::alive = 0;

std::vector<int> pagesOf(const CViewHistoryManager& history) {
  std::vector<int> pages;
  for (INT_PTR i = 0; i < history.entries.GetSize(); ++i) pages.push_back(history.entries[i]->page);
  return pages;
}

}  // namespace

TEST(ViewHistory, Scripts) {
  // Each step: 'p' pushes the next page number, 'b' and 'f' go back and forward as the view does
  // (only when enabled), 'n' pushes while navigating, 'c' clears.
  const struct {
    const char* steps;
    std::vector<int> pages;
    int current;
    bool back, forward;
  } cases[] = {
      {"", {}, -1, false, false},
      {"c", {}, -1, false, false},
      {"bf", {}, -1, false, false},  // nothing to go to on an empty history
      {"p", {1}, 0, false, false},
      {"pb", {1}, 0, false, false},  // back at the first entry changes nothing
      {"ppp", {1, 2, 3}, 2, true, false},
      {"pppf", {1, 2, 3}, 2, true, false},
      {"pppbbp", {1, 4}, 1, true, false},  // recording after going back drops the forward part
      {"pppbb", {1, 2, 3}, 0, false, true},
      {"pppbbf", {1, 2, 3}, 1, true, true},
      {"ppn", {1, 2}, 1, true, false},  // a push while navigating records nothing
      {"pppc", {}, -1, false, false},
      {"pppcp", {4}, 0, false, false},
  };
  for (const auto& c : cases) {
    {
      CViewHistoryManager history;
      int next = 1;
      for (const char* s = c.steps; *s; ++s) {
        switch (*s) {
          case 'p':
            history.Push(new CountedView(next++));
            break;
          case 'n':
            history.navigating = true;
            history.Push(new CountedView(next++));
            history.navigating = false;
            break;
          case 'b':
            if (history.CanGoBack()) --history.current;
            break;
          case 'f':
            if (history.CanGoForward()) ++history.current;
            break;
          case 'c':
            history.Clear();
            break;
        }
      }
      EXPECT_EQ(pagesOf(history), c.pages) << c.steps;
      EXPECT_EQ(history.current, c.current) << c.steps;
      EXPECT_EQ(history.CanGoBack(), c.back) << c.steps;
      EXPECT_EQ(history.CanGoForward(), c.forward) << c.steps;
      EXPECT_EQ(CountedView::alive, static_cast<int>(c.pages.size()))
          << c.steps << ": entries dropped but not freed";
    }
    EXPECT_EQ(CountedView::alive, 0) << c.steps << ": the destructor frees every entry";
  }
}
