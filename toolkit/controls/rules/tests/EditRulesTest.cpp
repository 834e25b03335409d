/*
 * Checks the rules for completing typed text in a combo box, enabling and naming edit commands,
 * and choosing a tooltip width. A small model plays the part of the edit control and its list, so
 * that key presses run through the real completion rules in sequence. The remaining tests call the
 * rules directly with tables of states.
 */
#include "toolkit/controls/rules/EditRules.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace kv::toolkit {
namespace {

// A combo list of Apple and Abacus and the edit part as the system leaves it after each key:
// the list selects the first item that begins with the text.
struct ComboModel {
  std::wstring text;
  int selStart = 0, selEnd = 0;
  // Set by each key before the text changes and read by Changed, so the order inside Type and
  // Backspace matters.
  bool armed = true;

  void Type(wchar_t c) {
    // The rule takes a key code, not a character, and on Windows a letter key has the code of its
    // capital.
    armed = KeyArmsAutoComplete(unsigned(std::towupper(c)));
    text.replace(size_t(selStart), size_t(selEnd - selStart), 1, c);
    selStart = selEnd = selStart + 1;
    Changed();
  }
  void Backspace() {
    // Backspace must not arm completion, or Changed would at once put back the tail that was just
    // erased.
    armed = KeyArmsAutoComplete(0x08);
    if (selStart != selEnd)
      text.erase(size_t(selStart), size_t(selEnd - selStart));
    else if (selStart > 0)
      text.erase(size_t(--selStart), 1);
    selEnd = selStart;
    Changed();
  }
  void Changed() {
    if (!armed) return;
    // Keeps what was typed, because the list's match overwrites text below while the rule needs
    // the typed length.
    const std::wstring typed = text;
    const wchar_t* found = nullptr;
    // The first match wins, so "A" gives Apple although Abacus fits too. An empty text would match
    // as well, but Type always leaves at least one character and Backspace does not arm.
    for (const wchar_t* item : {L"Apple", L"Abacus"})
      if (std::wstring_view(item).substr(0, typed.size()) == typed) {
        found = item;
        break;
      }
    if (found) text = found;
    const AutoCompleteStep step =
        AutoCompleteAfterEdit(int(typed.size()), selStart, selEnd, found != nullptr);
    // Without a match the model has not touched text, so this changes nothing here. The table in
    // CompletionSteps checks the flag itself.
    if (step.restoreTypedText) text = typed;
    if (step.select) {
      selStart = step.select->first;
      // A negative end means the end of the completed text.
      selEnd = step.select->second < 0 ? int(text.size()) : step.select->second;
    }
  }
};

// "A" becomes Apple with 1 to 5 selected. The "b" replaces that tail, giving "Ab" and then Abacus
// with 2 to 6 selected, which Backspace erases.
TEST(EditRules, TypingAbCompletesAbacusWithTheRestSelectedAndBackspaceRemovesIt) {
  ComboModel combo;
  combo.Type(L'A');
  EXPECT_EQ(combo.text, L"Apple");
  combo.Type(L'b');
  EXPECT_EQ(combo.text, L"Abacus");
  EXPECT_EQ(combo.selStart, 2);
  EXPECT_EQ(combo.selEnd, 6);
  combo.Backspace();
  EXPECT_EQ(combo.text, L"Ab");
  EXPECT_EQ(combo.selStart, 2);
  EXPECT_EQ(combo.selEnd, 2);
}

TEST(EditRules, CompletionSteps) {
  struct Case {
    const char* name;
    // A start of -1 means that no selection was reported. A match then selects from the typed
    // length on; without a match there is no caret to put back.
    int typed, oldStart, oldEnd;
    bool found;
    bool restore;
    std::optional<std::pair<int, int>> select;
  };
  const Case cases[] = {
      {"caret at the end: the completed tail is selected", 2, 2, 2, true, false, std::pair{2, -1}},
      {"caret inside the text stays", 4, 1, 1, true, false, std::pair{1, 1}},
      {"no selection reported", 2, -1, -1, true, false, std::pair{2, -1}},
      {"no match puts the text and caret back", 3, 3, 3, false, true, std::pair{3, 3}},
      {"no match without a selection", 3, -1, -1, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const AutoCompleteStep step = AutoCompleteAfterEdit(c.typed, c.oldStart, c.oldEnd, c.found);
    EXPECT_EQ(step.restoreTypedText, c.restore) << c.name;
    EXPECT_EQ(step.select, c.select) << c.name;
  }
  EXPECT_FALSE(KeyArmsAutoComplete(0x2E));
  EXPECT_TRUE(KeyArmsAutoComplete('A'));
  EXPECT_TRUE(CommandDisarmsAutoComplete(kEditPaste));
  EXPECT_TRUE(CommandDisarmsAutoComplete(57644));
  EXPECT_FALSE(CommandDisarmsAutoComplete(57645));
}

TEST(EditRules, EnableTable) {
  struct Case {
    const char* name;
    // In order: undo possible, read-only, selection start and end, text length, clipboard has
    // text. Select all is off for an empty text and when everything is selected, in either
    // direction, so the rule must not rely on start being below end.
    EditCommandState state;
    bool undo, cut, copy, paste, clear, selectAll;
  };
  const Case cases[] = {
      {"empty", {false, false, 0, 0, 0, false}, false, false, false, false, false, false},
      {"text, caret, clipboard", {true, false, 2, 2, 5, true}, true, false, false, true, false, true},
      {"part selected", {false, false, 1, 3, 5, false}, false, true, true, false, true, true},
      {"read-only with a selection", {true, true, 1, 3, 5, true}, false, false, true, false, false, true},
      {"whole text selected", {false, false, 0, 5, 5, false}, false, true, true, false, true, false},
      {"whole text selected backwards",
       {false, false, 5, 0, 5, false},
       false,
       true,
       true,
       false,
       true,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsEditCommandEnabled(kEditUndo, c.state), c.undo) << c.name;
    EXPECT_EQ(IsEditCommandEnabled(kEditCut, c.state), c.cut) << c.name;
    EXPECT_EQ(IsEditCommandEnabled(kEditCopy, c.state), c.copy) << c.name;
    EXPECT_EQ(IsEditCommandEnabled(kEditPaste, c.state), c.paste) << c.name;
    EXPECT_EQ(IsEditCommandEnabled(kEditClear, c.state), c.clear) << c.name;
    EXPECT_EQ(IsEditCommandEnabled(kEditSelectAll, c.state), c.selectAll) << c.name;
  }
  // An unknown command is disabled.
  EXPECT_FALSE(IsEditCommandEnabled(1, {}));
}

// The short name is the part after the line break, with blanks trimmed. Without one the given
// default stays, mnemonic included.
TEST(EditRules, MenuTextsComeFromTheShortNames) {
  EXPECT_EQ(EditMenuText(L"Cut the selection and put it on the Clipboard\nCut", L"Cu&t"), L"Cut");
  EXPECT_EQ(EditMenuText(L" Erase the selection\r\n\tErase ", L"Cl&ear"), L"Erase");
  EXPECT_EQ(EditMenuText(L"", L"&Undo"), L"&Undo");
  EXPECT_EQ(EditMenuText(L"Only a prompt", L"&Paste"), L"&Paste");
  int separators = 0;
  // An id of 0 marks a separator.
  for (const auto& e : kEditMenuEntries) separators += e.id == 0;
  EXPECT_EQ(separators, 2);
  EXPECT_EQ(kEditMenuEntries[7].id, kEditSelectAll);
}

// Only the pair \r\n widens the tooltip; a lone \n does not.
TEST(EditRules, TooltipWidth) {
  EXPECT_EQ(TooltipMaxWidth(L"one line"), 200);
  EXPECT_EQ(TooltipMaxWidth(L"two\r\nlines"), 250);
  EXPECT_EQ(TooltipMaxWidth(L"two\nlines"), 200);
}

}  // namespace
}  // namespace kv::toolkit
