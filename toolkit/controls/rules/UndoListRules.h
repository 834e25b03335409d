// The undo/redo list's keyboard table: which first items a key selects and where the list
// scrolls, from the item count, the selected count, the top index and the last visible item.
#pragma once

namespace kv::controls {

enum class UndoKey { Up, Down, Home, End, PageUp, PageDown, Other };

struct UndoKeyResult {
  int selectTo = -1;  // select items 0..selectTo; -1 changes nothing
  int newTop = -1;    // the new top index; -1 keeps it
  bool operator==(const UndoKeyResult&) const = default;
};

UndoKeyResult undoListKey(UndoKey key, int count, int selected, int top, int lastVisible);

}  // namespace kv::controls
