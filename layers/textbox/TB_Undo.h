// One step of a text editor's undo history: the whole text (without the content model's
// closing line feed) with the selection, linked to its older and newer neighbours.
#pragma once

#include <string>

class TB_Undo {
public:
  // Copies text less its last character (the closing line feed) and links itself after older.
  TB_Undo(const std::u16string& text, int anchor, int caret, TB_Undo* older);
  virtual ~TB_Undo() = default;
  TB_Undo(const TB_Undo&) = delete;
  TB_Undo& operator=(const TB_Undo&) = delete;

  TB_Undo* next = nullptr;
  TB_Undo* prev = nullptr;
  std::u16string text;
  int anchor = 0;
  int caret = 0;
};
