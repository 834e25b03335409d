/*
 * Builds one undo step, joined both ways to the older one.
 */
#include "layers/textbox/TB_Undo.h"

TB_Undo::TB_Undo(const std::u16string& text, int anchor, int caret, TB_Undo* older)
    : prev(older), text(text), anchor(anchor), caret(caret) {
  // The const parameter hides the member, hence this->.
  if (!this->text.empty()) this->text.pop_back();
  if (older) older->next = this;
}
