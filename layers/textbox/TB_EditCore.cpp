/*
 * Applies the editing rules to a text model: keys, characters, pasted text and input-method
 * strings become changes of a TB_Text, and each call returns a TB_EditStep that tells the window
 * what changed, whether the caret moved and whether the edit ends. Keys that stand for a command
 * are only reported, and the caller runs them. Typing, deleting and pasting end by pushing a
 * snapshot of text, anchor and caret on a linked undo list, in which the undo member marks the
 * present state. Once readOnly is set, the methods that edit at the caret leave the text alone.
 */
#include "layers/textbox/TB_EditCore.h"

#include <climits>

#include "layers/textbox/TB_Keys.h"

namespace {

// The command a key with its modifiers stands for, 0 for none.
int commandOf(int vk, bool ctrl, bool shift) {
  // With Ctrl down the lookup ends here, so Ctrl+Shift+Insert is a copy, and Ctrl+Shift+Delete is
  // no command and does not reach the cut below.
  if (ctrl) {
    switch (vk) {
      case TB_VK_INSERT:
      case 'C':
        return TB_CMD_COPY;
      case 'A':
        return TB_CMD_SELECT_ALL;
      case 'V':
        return TB_CMD_PASTE;
      case 'X':
        return TB_CMD_CUT;
      case 'Z':
        return shift ? TB_CMD_REDO : TB_CMD_UNDO;
    }
    return 0;
  }
  if (shift && vk == TB_VK_INSERT) return TB_CMD_PASTE;
  if (shift && vk == TB_VK_DELETE) return TB_CMD_CUT;
  return 0;
}

bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// Commands are looked up first; otherwise Shift+Delete would go out as a plain Delete key instead
// of a cut.
TB_KeyRoute TB_RouteKey(int vk, bool ctrl, bool shift) {
  if (int command = commandOf(vk, ctrl, shift)) return {TB_Route::Command, command};
  if (vk == TB_VK_BACK || (vk >= TB_VK_PRIOR && vk <= TB_VK_DOWN) || vk == TB_VK_INSERT || vk == TB_VK_DELETE)
    return {TB_Route::KeyDown, 0};
  if (vk == TB_VK_RETURN || vk == TB_VK_SPACE) return {TB_Route::AsChar, 0};
  return {TB_Route::Default, 0};
}

TB_EditCore::TB_EditCore(TB_Measurer* measurer, const TB_FontDesc* font, uint32_t flags)
    : content(std::make_unique<TB_Text>(measurer, flags, font, 0, 0, 200, 300)) {
  PushUndo();
  SetText(std::u16string());
}

TB_EditCore::~TB_EditCore() { ClearUndo(); }

// Starts a new history whose oldest record is this text, so Undo cannot go back past it.
int TB_EditCore::SetText(const std::u16string& text) {
  content->SetText(text);
  ClearUndo();
  PushUndo();
  return (int)content->text.size();
}

// The selection is subtracted because the insertion replaces it: with a limit of 10, a length of 9
// and 3 selected, 4 new characters give 9 + 4 - 3 = 10 and still fit. A maxLength of 0 means no
// limit.
bool TB_EditCore::Exceeds(size_t inserted) const {
  if (maxLength == 0) return false;
  long long after = (long long)content->GetLength() + (long long)inserted -
                    (content->SelectionEnd() - content->SelectionStart());
  return after > maxLength;
}

// Commands and Tab are answered before the readOnly test, so copying and leaving by Tab still work
// in a read-only editor, while the caret keys do nothing there.
TB_EditStep TB_EditCore::KeyDown(int vk, bool ctrl, bool shift) {
  TB_EditStep step;
  if (int command = commandOf(vk, ctrl, shift)) {
    step.command = command;
    return step;
  }
  if (vk == TB_VK_TAB) {
    step.tabToParent = true;
    return step;
  }
  if (readOnly) return step;
  TB_Text& t = *content;
  switch (vk) {
    case TB_VK_BACK:
    case TB_VK_DELETE:
      step = DeleteChar(vk);
      break;
    case TB_VK_HOME:
      if (ctrl) t.caret = 0;
      t.MoveCaret(INT_MIN, 0, shift);
      step.moved = true;
      break;
    case TB_VK_END:
      // The last caret position is one less than the text's size, the same bound SelectAll and
      // Restore use. The anchor is left alone here, so Shift can extend the selection.
      if (ctrl) t.caret = (int)t.text.size() - 1;
      t.MoveCaret(INT_MAX, 0, shift);
      step.moved = true;
      break;
    case TB_VK_LEFT:
      t.MoveCaret(-1, 0, shift);
      step.moved = true;
      break;
    case TB_VK_RIGHT:
      t.MoveCaret(1, 0, shift);
      step.moved = true;
      break;
    case TB_VK_UP:
      t.MoveCaret(0, -1, shift);
      step.moved = true;
      break;
    case TB_VK_DOWN:
      t.MoveCaret(0, 1, shift);
      step.moved = true;
      break;
    default:
      step.handled = false;
  }
  return step;
}

TB_EditStep TB_EditCore::Char(char16_t c) {
  TB_EditStep step;
  // KeyDown has already dealt with these two keys, and their characters must not act a second
  // time.
  if (c == TB_VK_BACK || c == TB_VK_TAB) return step;
  if (c == TB_VK_ESCAPE) {
    // Input that still arrives after Esc is refused from here on, Undo and Redo included.
    readOnly = true;
    step.endEdit = true;
    return step;
  }
  if (c == TB_VK_RETURN) {
    if (IsSingleLine()) {
      step.endEdit = true;
      return step;
    }
    c = u'\n';
  } else if (isControl(c)) {
    return step;
  }
  if (readOnly) return step;
  TB_Text& t = *content;
  step.index = t.caret;
  // No length check is needed here: at least one character goes out for the one that comes in.
  if (t.HasSelection()) {
    int lo = t.SelectionStart(), hi = t.SelectionEnd();
    step.code = t.ReplaceRange(lo, hi, std::u16string(1, c));
    t.caret = lo;
    t.MoveCaret(1, 0, false);
  } else if (maxLength != 0 && t.GetLength() >= maxLength) {
    step.code = TB_CHANGED_ALL;
  } else {
    step.code = t.InsertChar(t.caret, c);
    t.MoveCaret(1, 0, false);
  }
  PushUndo();
  step.recorded = true;
  step.moved = true;
  step.handled = false;  // the window's default processing follows
  return step;
}

TB_EditStep TB_EditCore::DeleteChar(int vk) {
  TB_EditStep step;
  if (readOnly) return step;
  TB_Text& t = *content;
  if (t.HasSelection()) {
    int lo = t.SelectionStart();
    step.code = t.DeleteRange(lo, t.SelectionEnd());
    t.anchor = t.caret = lo;
    step.index = lo;
  } else if (vk == TB_VK_BACK) {
    // Backspace steps back and then deletes the character at the new caret: from 2 in "abc" it
    // goes to 1 and removes the b. At the start the caret cannot move, so nothing is deleted.
    int old = t.caret;
    t.MoveCaret(-1, 0, false);
    if (t.caret != old) {
      step.code = t.DeleteChar(t.caret);
      t.MoveCaret(0, 0, false);
      step.index = t.caret;
    }
  } else {
    step.code = t.DeleteChar(t.caret);
    t.MoveCaret(0, 0, false);
    step.index = t.caret;
  }
  PushUndo();
  step.recorded = true;
  step.moved = true;
  return step;
}

TB_EditStep TB_EditCore::Paste(const std::u16string& clip) {
  TB_EditStep step;
  if (readOnly) return step;
  std::u16string s;
  s.reserve(clip.size());
  // Line ends are reduced to a bare line feed and tabs to a space, so "a\r\nb\tc" becomes "a\nb
  // c"; a null character ends the text.
  for (char16_t c : clip) {
    if (c == 0) break;
    if (c == u'\r') continue;
    s.push_back(c == u'\t' ? u' ' : c);
  }
  if (s.empty()) return step;
  TB_Text& t = *content;
  // A paste that would pass the limit is dropped whole, not cut to fit.
  if (!Exceeds(s.size())) {
    int lo = t.SelectionStart(), hi = t.SelectionEnd();
    step.index = lo;
    if (s.size() > 1 || lo != hi) {
      step.code = t.ReplaceRange(lo, hi, s);
      t.caret = lo;
      t.MoveCaret((int)s.size(), 0, false);
    } else {
      step.index = t.caret;
      step.code = t.InsertChar(t.caret, s[0]);
      t.MoveCaret(1, 0, false);
    }
  }
  PushUndo();
  step.recorded = true;
  step.moved = true;
  return step;
}

std::u16string TB_EditCore::SelectedText() const {
  const TB_Text& t = *content;
  int lo = t.SelectionStart(), hi = t.SelectionEnd();
  if (lo == hi || lo < 0) return std::u16string();
  if (hi > (int)t.text.size()) hi = (int)t.text.size();
  // A password field gives out as many asterisks as characters selected, never the text itself.
  if (t.password) return std::u16string((size_t)(hi - lo), u'*');
  return t.text.substr(lo, hi - lo);
}

// The caller must have taken SelectedText first, as the selection is gone afterwards. With nothing
// selected this would delete the character at the caret, hence the selection IsEnabled asks for.
TB_EditStep TB_EditCore::CutAfterCopy() {
  if (readOnly) return TB_EditStep();
  return DeleteChar(TB_VK_DELETE);
}

TB_EditStep TB_EditCore::SelectAll() {
  TB_EditStep step;
  content->anchor = 0;
  content->caret = (int)content->text.size() - 1;
  step.moved = true;
  return step;
}

TB_EditStep TB_EditCore::Collapse() {
  TB_EditStep step;
  content->anchor = content->caret;
  step.moved = true;
  return step;
}

TB_EditStep TB_EditCore::ImeComposition(const std::u16string* result, const std::u16string* composition) {
  TB_EditStep step;
  if (readOnly) {
    step.handled = true;
    return step;
  }
  TB_Text& t = *content;
  int e = t.caret;
  step.index = e;
  // The finished string goes in before any new composition of the same message and replaces the
  // selected provisional text. Only this part is recorded for undo; the provisional text is not.
  if (result) {
    if (!result->empty() && !Exceeds(result->size())) {
      int n = (int)result->size(), lo = t.SelectionStart(), hi = t.SelectionEnd();
      if (n > 1 || lo != hi) {
        step.code = t.ReplaceRange(lo, hi, *result);
        t.caret = lo;
        t.MoveCaret(n, 0, false);
      } else {
        step.code = t.InsertChar(e, (*result)[0]);
        t.MoveCaret(1, 0, false);
      }
      PushUndo();
      step.recorded = true;
    }
    composing = false;
  }
  if (composition) {
    const std::u16string& s = *composition;
    if (!Exceeds(s.size())) {
      int n = (int)s.size(), lo = t.SelectionStart(), hi = t.SelectionEnd();
      if (!s.empty() && n <= 1 && lo == hi) {
        // Where the caret is now: a result string of the same message has moved it past
        // itself, and the new syllable follows that result.
        step.code = t.InsertChar(t.caret, s[0]);
      } else if (!s.empty()) {
        step.code = t.ReplaceRange(lo, hi, s);
        t.caret = lo;
      } else if (lo != hi) {
        // An empty composition string withdraws the provisional text, which is still selected.
        step.code = t.DeleteRange(lo, hi);
        t.caret = lo;
      }
      composing = !s.empty();
      // The provisional text stays selected, with the caret before it and the anchor after it, so
      // that the next message replaces it. One syllable at caret 4 puts the anchor at 5, and the
      // next string then replaces the range 4 to 5.
      t.anchor = composing ? t.caret + n : t.caret;
    }
  }
  step.moved = step.code != 0;
  step.handled = result || composition;
  return step;
}

TB_EditStep TB_EditCore::ImeEndComposition(bool hasResult) {
  TB_EditStep step;
  // Without the composing test, an ordinary selection of the user's would be deleted below.
  if (readOnly || !composing) return step;
  TB_Text& t = *content;
  if (!hasResult && t.HasSelection()) {
    int lo = t.SelectionStart();
    step.code = t.DeleteRange(lo, t.SelectionEnd());
    t.anchor = t.caret = lo;
    step.index = lo;
    composing = false;
  }
  step.moved = true;
  return step;
}

// The input method reports sizes in bytes and errors as negative numbers. A UTF-16 string has an
// even size, and the bound admits up to 32768 characters.
bool TB_EditCore::IsSaneCompositionSize(long bytes) { return bytes >= 0 && bytes % 2 == 0 && bytes <= 65536; }

bool TB_EditCore::IsEnabled(int command, bool clipboardHasText) const {
  switch (command) {
    case TB_CMD_COPY:
      return content->HasSelection();
    case TB_CMD_CUT:
      return content->HasSelection() && !readOnly;
    case TB_CMD_PASTE:
      return !readOnly && clipboardHasText;
    case TB_CMD_UNDO:
      return CanUndo();
    case TB_CMD_REDO:
      return CanRedo();
    default:
      return true;
  }
}

TB_EditStep TB_EditCore::Restore(TB_Undo* record) {
  TB_EditStep step;
  undo = record;
  // The content's own SetText is called, since the one of this class would clear the history and
  // free the record in use. Nothing is pushed either, so the newer records remain for Redo.
  step.code = content->SetText(record->text);
  int last = (int)content->text.size() - 1;
  content->anchor = std::min(std::max(record->anchor, 0), last);
  content->caret = std::min(std::max(record->caret, 0), last);
  step.index = content->caret;
  step.moved = true;
  return step;
}

TB_EditStep TB_EditCore::Undo() {
  if (readOnly || !undo || !undo->prev) return TB_EditStep();
  return Restore(undo->prev);
}

TB_EditStep TB_EditCore::Redo() {
  if (readOnly || !undo || !undo->next) return TB_EditStep();
  return Restore(undo->next);
}

// A new edit after an undo discards what could be redone: with records A, B, C and the present
// state back at A, pushing D frees B and C and leaves A, D.
TB_Undo* TB_EditCore::PushUndo() {
  if (undo) {
    TB_Undo* newer = undo->next;
    while (newer) {
      TB_Undo* after = newer->next;
      delete newer;
      newer = after;
    }
    undo->next = nullptr;
  }
  undo = new TB_Undo(content->text, content->anchor, content->caret, undo);
  return undo;
}

void TB_EditCore::ClearUndo() {
  if (!undo) return;
  // After an undo the present record may lie in the middle of the list, so the walk goes back to
  // the oldest before freeing forwards.
  TB_Undo* record = undo;
  while (record->prev) record = record->prev;
  while (record) {
    TB_Undo* after = record->next;
    delete record;
    record = after;
  }
  undo = nullptr;
}
