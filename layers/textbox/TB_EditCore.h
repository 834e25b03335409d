// The text editor's rules over its content model and undo history, free of windows: what a
// typed character, a deletion key, a movement key, a paste, a cut, an input-method composition
// and undo or redo do to the text, the selection and the history. The editor window calls these
// and repaints, places the caret and talks to the clipboard and its parent as each step says.
#pragma once

#include <memory>
#include <string>

#include "layers/textbox/TB_Text.h"
#include "layers/textbox/TB_Undo.h"

// Command ids of the editor's edit commands.
enum {
  TB_CMD_COLLAPSE = 57632,
  TB_CMD_COPY = 57634,
  TB_CMD_CUT = 57635,
  TB_CMD_PASTE = 57637,
  TB_CMD_SELECT_ALL = 57642,
  TB_CMD_UNDO = 57643,
  TB_CMD_REDO = 57644,
};

// Where the editor's message filter sends a key press.
enum class TB_Route {
  Command,  // post the command to the editor
  KeyDown,  // send it to the editor as it is
  AsChar,   // send it to the editor as a character (Enter, Space)
  Default,  // standard processing
};
struct TB_KeyRoute {
  TB_Route route;
  int command;
};
TB_KeyRoute TB_RouteKey(int vk, bool ctrl, bool shift);

// What one input step did, for the window to act on.
struct TB_EditStep {
  int code = 0;              // change code to repaint with (0: nothing changed)
  int index = 0;             // where the change starts
  int command = 0;           // a command to post to the editor
  bool endEdit = false;      // code 213 goes to the parent
  bool tabToParent = false;  // Tab goes to the parent
  bool moved = false;        // the caret or the selection moved
  bool recorded = false;     // an undo record was taken
  bool handled = true;       // false: default processing
};

class TB_EditCore {
public:
  TB_EditCore(TB_Measurer* measurer, const TB_FontDesc* font, uint32_t flags);
  ~TB_EditCore();
  TB_EditCore(const TB_EditCore&) = delete;
  TB_EditCore& operator=(const TB_EditCore&) = delete;

  // The owner's text: the history starts again from it. Answers the length with the closing
  // line feed.
  int SetText(const std::u16string& text);
  std::u16string GetText() const { return content->VisibleText(); }
  bool IsSingleLine() const { return (content->flags & TBF_SINGLELINE) != 0; }

  TB_EditStep KeyDown(int vk, bool ctrl, bool shift);
  TB_EditStep Char(char16_t c);
  TB_EditStep DeleteChar(int vk);
  // The clipboard's text as it came (cut at a NUL); carriage returns go, tabs become spaces.
  TB_EditStep Paste(const std::u16string& clip);
  // The selected text as the clipboard gets it (asterisks in password mode); empty without one.
  std::u16string SelectedText() const;
  // After the selection went to the clipboard: deletes it as the Delete key does.
  TB_EditStep CutAfterCopy();
  TB_EditStep SelectAll();
  TB_EditStep Collapse();

  // An input-method message: the result string and the composition string when the message
  // carries them. Answers with handled = false when it carried neither.
  TB_EditStep ImeComposition(const std::u16string* result, const std::u16string* composition);
  // The end of a composition, with or without a result string pending.
  TB_EditStep ImeEndComposition(bool hasResult);
  // A composition string's size in bytes as the input method reports it, checked before a
  // buffer is sized from it: even, not negative, at most 64 KB.
  static bool IsSaneCompositionSize(long bytes);

  bool IsEnabled(int command, bool clipboardHasText) const;
  bool CanUndo() const { return !readOnly && undo && undo->prev; }
  bool CanRedo() const { return !readOnly && undo && undo->next; }
  TB_EditStep Undo();
  TB_EditStep Redo();
  TB_Undo* PushUndo();
  void ClearUndo();

  std::unique_ptr<TB_Text> content;
  bool composing = false;
  bool readOnly = false;
  int maxLength = 0;
  TB_Undo* undo = nullptr;

private:
  TB_EditStep Restore(TB_Undo* record);
  bool Exceeds(size_t inserted) const;
};
