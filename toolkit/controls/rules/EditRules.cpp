/*
 * Works out, from plain values alone, how combo box completion reacts to keys, commands and text
 * changes, and which edit menu entries are enabled. The functions keep no state; the menu table
 * and the enable rule share the same command ids. The caller supplies the selection and text
 * length and applies the answer itself.
 */
#include "toolkit/controls/rules/EditRules.h"

#include "toolkit/foundation/rules/CommandRules.h"

namespace kv::toolkit {

const EditMenuEntry kEditMenuEntries[8] = {
    {kEditUndo, L"&Undo"},
    {0, nullptr},
    {kEditCut, L"Cu&t"},
    {kEditCopy, L"&Copy"},
    {kEditPaste, L"&Paste"},
    {kEditClear, L"Cl&ear"},
    {0, nullptr},
    {kEditSelectAll, L"Select &All"},
};

bool KeyArmsAutoComplete(unsigned virtualKey) {
  constexpr unsigned kBack = 0x08, kDelete = 0x2E;
  return virtualKey != kBack && virtualKey != kDelete;
}

// The inclusive range runs past the lowest menu id, kEditClear (57632), and the highest, kEditUndo
// (57643), so all six menu commands disarm completion.
bool CommandDisarmsAutoComplete(unsigned commandId) { return commandId >= 57632 && commandId <= 57644; }

AutoCompleteStep AutoCompleteAfterEdit(int typedLength, int oldStart, int oldEnd, bool found) {
  AutoCompleteStep step;
  const bool hadSelection = oldStart >= 0 && oldEnd >= 0;
  if (!found) {
    step.restoreTypedText = true;
    if (hadSelection) step.select = std::pair{oldStart, oldEnd};
    return step;
  }
  // A caret inside the text (typing in the middle) stays where it was; otherwise the
  // completed tail is selected, so that the next key replaces it.
  if (hadSelection && oldEnd < typedLength)
    step.select = std::pair{oldStart, oldEnd};
  else
    step.select = std::pair{typedLength, -1};
  return step;
}

std::wstring EditMenuText(const std::wstring& stringResource, const wchar_t* builtIn) {
  const std::wstring shortName = SplitStringResource(stringResource).tip;
  // Building a wide string from a null pointer is undefined, so a null builtIn, as the separators
  // have, becomes an empty text.
  return shortName.empty() ? std::wstring(builtIn ? builtIn : L"") : shortName;
}

std::optional<bool> IsEditCommandEnabled(unsigned id, const EditCommandState& s) {
  const bool selection = s.selStart != s.selEnd;
  switch (id) {
    case kEditUndo:
      return s.canUndo && !s.readOnly;
    case kEditCut:
      return selection && !s.readOnly;
    case kEditCopy:
      return selection;
    case kEditPaste:
      return s.clipboardHasText && !s.readOnly;
    case kEditClear:
      return selection && !s.readOnly;
    case kEditSelectAll: {
      // The selection may run backwards, so both orders count as whole: with textLength 5, (0, 5)
      // and (5, 0) disable the entry, while (1, 5) leaves it enabled.
      const bool whole =
          (s.selStart == 0 && s.selEnd >= s.textLength) || (s.selEnd == 0 && s.selStart >= s.textLength);
      return s.textLength > 0 && !whole;
    }
    default:
      return std::nullopt;
  }
}

int TooltipMaxWidth(const std::wstring& text, int multiLineWidth) {
  return text.find(L'\r') != std::wstring::npos ? multiLineWidth : 200;
}

}  // namespace kv::toolkit
