// The combo box's and edit control's decisions without windows: type-ahead completion, which
// keys and commands arm it, the edit context menu's entries and when each is enabled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::toolkit {

// Whether a key typed into a combo box's edit part may be completed: every key except Delete
// and Backspace, which remove a completion rather than ask for one.
bool KeyArmsAutoComplete(unsigned virtualKey);
// Edit commands and clipboard messages of the edit part disarm completion, so that a paste
// or an undo never completes.
bool CommandDisarmsAutoComplete(unsigned commandId);

// What completion does after the edit text changed. typedLength: the text's length; the old
// selection as the combo reported it (start and end, -1 when none); found: whether an item
// beginning with the text was selected into the edit.
struct AutoCompleteStep {
  bool restoreTypedText = false;              // no item matched: the typed text goes back
  std::optional<std::pair<int, int>> select;  // the edit selection to set (end -1: to the end)
};
AutoCompleteStep AutoCompleteAfterEdit(int typedLength, int oldStart, int oldEnd, bool found);

// The edit context menu's entries in menu order (id 0 is a separator) with their built-in texts.
struct EditMenuEntry {
  unsigned id;
  const wchar_t* text;
};
constexpr unsigned kEditUndo = 57643, kEditCut = 57635, kEditCopy = 57634, kEditPaste = 57637,
                   kEditClear = 57632, kEditSelectAll = 57642;
extern const EditMenuEntry kEditMenuEntries[8];
// The menu text of an entry: the short name of its string resource (after the last line
// break), or the built-in text when the resource has none.
std::wstring EditMenuText(const std::wstring& stringResource, const wchar_t* builtIn);

// The edit's state that decides the entries.
struct EditCommandState {
  bool canUndo = false;
  bool readOnly = false;
  int selStart = 0, selEnd = 0;
  int textLength = 0;
  bool clipboardHasText = false;
};
// Whether an entry is enabled; nullopt for an id that is not one of the edit's commands.
std::optional<bool> IsEditCommandEnabled(unsigned id, const EditCommandState& state);

// The tooltip's maximum width: 250 for texts with a carriage return, else 200.
int TooltipMaxWidth(const std::wstring& text, int multiLineWidth = 250);

}  // namespace kv::toolkit
