/*
 * Pins undoListKey with a table of list states: item count, number selected, first and last
 * visible index. The expected pair is the index of the last item to select and the new top index,
 * where -1 means no change. Selections run from the start, so 5 selected means indices 0 to 4.
 */
#include "toolkit/controls/rules/UndoListRules.h"

#include <gtest/gtest.h>

namespace kv::controls {
namespace {

// Paging moves by the visible count less one: 3 selected with 0 to 7 visible goes from index 2 to
// 9, and the top becomes 9 - 7 = 2.
TEST(UndoListRules, KeyTable) {
  struct Case {
    const char* what;
    UndoKey key;
    int count, selected, top, last;
    UndoKeyResult want;
  } cases[] = {
      {"up keeps a single item", UndoKey::Up, 20, 1, 0, 7, {-1, -1}},
      {"up drops the last selected", UndoKey::Up, 20, 5, 0, 7, {3, -1}},
      {"up above the top scrolls", UndoKey::Up, 20, 5, 4, 11, {3, 3}},
      {"down adds one", UndoKey::Down, 20, 3, 0, 7, {3, -1}},
      {"down past the last visible scrolls", UndoKey::Down, 20, 8, 0, 7, {8, 1}},
      {"down at the end does nothing", UndoKey::Down, 20, 20, 12, 19, {-1, -1}},
      {"home", UndoKey::Home, 20, 9, 3, 10, {0, 0}},
      {"end", UndoKey::End, 20, 9, 3, 10, {19, 19}},
      {"page down from 3 of 20 with 8 visible", UndoKey::PageDown, 20, 3, 0, 7, {9, 2}},
      {"page down stops at the last item", UndoKey::PageDown, 20, 17, 12, 19, {19, -1}},
      {"page up with one item does nothing", UndoKey::PageUp, 20, 1, 0, 7, {-1, -1}},
      {"page up", UndoKey::PageUp, 20, 15, 7, 14, {7, -1}},
      {"page up above the top", UndoKey::PageUp, 20, 10, 7, 14, {2, 2}},
      {"other keys", UndoKey::Other, 20, 3, 0, 7, {-1, -1}},
      {"an empty list", UndoKey::Home, 0, 0, 0, 0, {-1, -1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(undoListKey(c.key, c.count, c.selected, c.top, c.last), c.want) << c.what;
}

}  // namespace
}  // namespace kv::controls
