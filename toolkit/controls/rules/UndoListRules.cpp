/*
 * Turns a key press into a new selection end and scroll position. The selection runs from item 0,
 * so its last index is selected - 1.
 */
#include "toolkit/controls/rules/UndoListRules.h"

#include <algorithm>

namespace kv::controls {

UndoKeyResult undoListKey(UndoKey key, int count, int selected, int top, int lastVisible) {
  UndoKeyResult r;
  if (count <= 0) return r;
  switch (key) {
    case UndoKey::Up: {
      const int n = selected - 2;
      if (n < 0) break;
      r.selectTo = n;
      if (n < top) r.newTop = n;
      break;
    }
    case UndoKey::Down:
      if (selected >= count) break;
      r.selectTo = selected;
      if (selected > lastVisible) r.newTop = top - lastVisible + selected;
      break;
    case UndoKey::Home:
      r.selectTo = 0;
      r.newTop = 0;
      break;
    case UndoKey::End:
      if (selected >= count) break;
      r.selectTo = count - 1;
      r.newTop = count - 1;
      break;
    case UndoKey::PageUp: {
      if (selected <= 1) break;
      // Moves the last selected item up by lastVisible - top: with top 5, lastVisible 9 and 10
      // selected, n is 5.
      const int n = std::max(0, selected - 1 + top - lastVisible);
      r.selectTo = n;
      if (n < top) r.newTop = n;
      break;
    }
    case UndoKey::PageDown: {
      if (selected >= count) break;
      const int page = lastVisible - top + 1;
      // With the same numbers page is 5 and n is 13; the top becomes 9, the item that was last.
      const int n = std::min(selected + page - 2, count - 1);
      r.selectTo = std::max(0, n);
      if (n > lastVisible) r.newTop = n - page + 1;
      break;
    }
    case UndoKey::Other:
      break;
  }
  return r;
}

}  // namespace kv::controls
