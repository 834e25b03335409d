// The editor's rules over the model and the undo history: typing, deleting, the keys, pasting,
// copying, the input method's compositions, undo and redo.
#include <gtest/gtest.h>

#include <string>

#include "layers/textbox/TB_EditCore.h"

namespace {

enum { BACK = 8, RETURN = 13, ESC = 27, END = 0x23, HOME = 0x24, LEFT = 0x25, RIGHT = 0x27, DEL = 0x2E };

struct Editor {
  TB_FixedMeasurer measurer;
  TB_FontDesc desc;
  TB_EditCore core;
  explicit Editor(uint32_t flags = 0) : desc(fontOf()), core(&measurer, &desc, flags) {
    core.content->layoutRect = {0, 0, 100000, 100000};
    core.content->Layout();
  }
  static TB_FontDesc fontOf() {
    TB_FontDesc f;
    f.height = -100;
    return f;
  }
  void type(const std::u16string& s) {
    for (char16_t c : s) core.Char(c == u'\n' ? (char16_t)RETURN : c);  // Enter types a line feed
  }
  std::u16string text() const { return core.GetText(); }
  int undoDepth() const {
    int n = 0;
    for (TB_Undo* u = core.undo; u; u = u->prev) ++n;
    return n;
  }
};

}  // namespace

TEST(TB_EditCore, KeyRoutingTable) {
  struct Case {
    int vk;
    bool ctrl, shift;
    TB_Route route;
    int command;
  } cases[] = {
      {'C', true, false, TB_Route::Command, TB_CMD_COPY},
      {0x2D, true, false, TB_Route::Command, TB_CMD_COPY},
      {'A', true, false, TB_Route::Command, TB_CMD_SELECT_ALL},
      {'V', true, false, TB_Route::Command, TB_CMD_PASTE},
      {'X', true, false, TB_Route::Command, TB_CMD_CUT},
      {'Z', true, false, TB_Route::Command, TB_CMD_UNDO},
      {'Z', true, true, TB_Route::Command, TB_CMD_REDO},
      {0x2D, false, true, TB_Route::Command, TB_CMD_PASTE},
      {DEL, false, true, TB_Route::Command, TB_CMD_CUT},
      {DEL, true, true, TB_Route::KeyDown, 0},
      {BACK, false, false, TB_Route::KeyDown, 0},
      {0x21, false, false, TB_Route::KeyDown, 0},
      {0x28, true, false, TB_Route::KeyDown, 0},
      {HOME, true, false, TB_Route::KeyDown, 0},
      {RETURN, false, false, TB_Route::AsChar, 0},
      {' ', false, false, TB_Route::AsChar, 0},
      {'Z', false, false, TB_Route::Default, 0},
      {9, false, false, TB_Route::Default, 0},
      {'Q', true, false, TB_Route::Default, 0},
  };
  for (const Case& c : cases) {
    TB_KeyRoute r = TB_RouteKey(c.vk, c.ctrl, c.shift);
    EXPECT_EQ(r.route, c.route) << c.vk << " " << c.ctrl << c.shift;
    EXPECT_EQ(r.command, c.command) << c.vk << " " << c.ctrl << c.shift;
  }
}

TEST(TB_EditCore, UndoAndRedoWalkTheSnapshots) {
  Editor e;
  e.type(u"ab");
  ASSERT_TRUE(e.core.CanUndo());
  e.core.Undo();
  EXPECT_EQ(e.text(), u"a");
  e.core.Undo();
  EXPECT_EQ(e.text(), u"");
  EXPECT_FALSE(e.core.CanUndo());
  e.core.Redo();
  e.core.Redo();
  EXPECT_EQ(e.text(), u"ab");
  EXPECT_EQ(e.core.content->caret, 2);
  EXPECT_FALSE(e.core.CanRedo());
  // Typing after an undo ends redo.
  e.core.Undo();
  e.type(u"c");
  EXPECT_EQ(e.text(), u"ac");
  EXPECT_FALSE(e.core.CanRedo());
  // The owner's text cannot be undone.
  e.core.SetText(u"owner");
  EXPECT_FALSE(e.core.CanUndo());
  EXPECT_EQ(e.undoDepth(), 1);
  // Read-only refuses both.
  e.type(u"x");
  e.core.readOnly = true;
  EXPECT_FALSE(e.core.CanUndo());
  EXPECT_EQ(e.core.Undo().code, 0);
}

TEST(TB_EditCore, TheMaximumLengthRefusesTypingAndWholePastes) {
  Editor e;
  e.core.maxLength = 3;
  e.type(u"abc");
  int depth = e.undoDepth();
  e.type(u"d");
  EXPECT_EQ(e.text(), u"abc");
  // The refused character still leaves a record equal to the one before.
  EXPECT_EQ(e.undoDepth(), depth + 1);
  EXPECT_EQ(e.core.undo->text, e.core.undo->prev->text);
  e.core.Undo();
  EXPECT_EQ(e.text(), u"abc");
  // A selection is replaced even at the maximum.
  e.core.content->anchor = 0;
  e.core.content->caret = 1;
  e.type(u"x");
  EXPECT_EQ(e.text(), u"xbc");
  // A paste that would exceed it is dropped whole; one that fits the selection goes in.
  e.core.content->anchor = 1;
  e.core.content->caret = 2;
  e.core.Paste(u"12");
  EXPECT_EQ(e.text(), u"xbc");
  e.core.Paste(u"9");
  EXPECT_EQ(e.text(), u"x9c");
}

TEST(TB_EditCore, EnterEscAndControlCharacters) {
  Editor single(TBF_SINGLELINE);
  single.type(u"ab");
  TB_EditStep step = single.core.Char(RETURN);
  EXPECT_TRUE(step.endEdit);
  EXPECT_EQ(single.text(), u"ab");
  Editor multi;
  multi.type(u"ab");
  EXPECT_FALSE(multi.core.Char(RETURN).endEdit);
  multi.type(u"c");
  EXPECT_EQ(multi.text(), u"ab\nc");
  // Other control characters do nothing; Esc ends the edit, keeps the text and locks it.
  multi.core.Char(1);
  multi.core.Char(10);
  multi.core.Char(0x7F);
  EXPECT_EQ(multi.text(), u"ab\nc");
  EXPECT_TRUE(multi.core.Char(ESC).endEdit);
  EXPECT_TRUE(multi.core.readOnly);
  multi.type(u"zz");
  multi.core.KeyDown(BACK, false, false);
  multi.core.Paste(u"p");
  EXPECT_EQ(multi.text(), u"ab\nc");
  // Tab still goes to the parent.
  EXPECT_TRUE(multi.core.KeyDown(9, false, false).tabToParent);
}

TEST(TB_EditCore, DeletingAndMovingKeys) {
  Editor e;
  e.type(u"abc\ndef");
  e.core.KeyDown(HOME, false, false);
  EXPECT_EQ(e.core.content->caret, 4);
  e.core.KeyDown(HOME, true, false);
  EXPECT_EQ(e.core.content->caret, 0);
  e.core.KeyDown(DEL, false, false);
  EXPECT_EQ(e.text(), u"bc\ndef");
  e.core.KeyDown(END, false, false);
  EXPECT_EQ(e.core.content->caret, 2);
  e.core.KeyDown(BACK, false, false);
  EXPECT_EQ(e.text(), u"b\ndef");
  e.core.KeyDown(END, true, true);
  EXPECT_EQ(e.core.SelectedText(), u"\ndef");
  e.core.KeyDown(DEL, false, false);
  EXPECT_EQ(e.text(), u"b");
  // Backspace at the start records a step and changes nothing.
  e.core.KeyDown(HOME, true, false);
  int depth = e.undoDepth();
  e.core.KeyDown(BACK, false, false);
  EXPECT_EQ(e.text(), u"b");
  EXPECT_EQ(e.undoDepth(), depth + 1);
  // Delete at the closing line feed changes nothing.
  e.core.KeyDown(END, true, false);
  e.core.KeyDown(DEL, false, false);
  EXPECT_EQ(e.text(), u"b");
  EXPECT_EQ(e.core.KeyDown(LEFT, false, true).moved, true);
  EXPECT_EQ(e.core.SelectedText(), u"b");
}

TEST(TB_EditCore, PasteCopyAndCut) {
  Editor e;
  e.core.Paste(u"one\r\ntwo\tthree");
  EXPECT_EQ(e.text(), u"one\ntwo three");
  EXPECT_EQ(e.core.content->caret, 13);
  // A NUL ends the clipboard's text; an empty text changes and records nothing.
  int depth = e.undoDepth();
  e.core.Paste(std::u16string(u"\0zz", 3));
  EXPECT_EQ(e.undoDepth(), depth);
  e.core.SelectAll();
  EXPECT_EQ(e.core.SelectedText(), u"one\ntwo three");
  e.core.content->password = true;
  EXPECT_EQ(e.core.SelectedText(), std::u16string(13, u'*'));
  e.core.content->password = false;
  e.core.content->anchor = 0;
  e.core.content->caret = 4;
  EXPECT_TRUE(e.core.IsEnabled(TB_CMD_CUT, false));
  e.core.CutAfterCopy();
  EXPECT_EQ(e.text(), u"two three");
  EXPECT_FALSE(e.core.IsEnabled(TB_CMD_CUT, true));
  EXPECT_FALSE(e.core.IsEnabled(TB_CMD_COPY, true));
  EXPECT_TRUE(e.core.IsEnabled(TB_CMD_PASTE, true));
  EXPECT_FALSE(e.core.IsEnabled(TB_CMD_PASTE, false));
  // Lone surrogates and a long text go in as they are.
  e.core.Paste(std::u16string(u"\xD800x\xDC00"));
  EXPECT_EQ(e.text().substr(0, 3), u"\xD800x\xDC00");
}

TEST(TB_EditCore, ACompositionIsShownSelectedAndItsResultRecordedOnce) {
  Editor e;
  e.type(u"a");
  int depth = e.undoDepth();
  std::u16string g = u"ㅎ", ho = u"호", hong = u"홍";
  e.core.ImeComposition(nullptr, &g);
  EXPECT_EQ(e.text(), u"aㅎ");
  EXPECT_EQ(e.core.SelectedText(), u"ㅎ");
  EXPECT_TRUE(e.core.composing);
  e.core.ImeComposition(nullptr, &ho);
  e.core.ImeComposition(nullptr, &hong);
  EXPECT_EQ(e.text(), u"a홍");
  EXPECT_EQ(e.core.SelectedText(), u"홍");
  EXPECT_EQ(e.undoDepth(), depth);
  // The result ends the syllable; the next one starts in the same message, after it.
  std::u16string g2 = u"ㄱ";
  e.core.ImeComposition(&hong, &g2);
  EXPECT_EQ(e.text(), u"a홍ㄱ");
  EXPECT_EQ(e.undoDepth(), depth + 1);
  EXPECT_EQ(e.core.SelectedText(), u"ㄱ");
  // Cancelling removes the composition.
  e.core.ImeEndComposition(false);
  EXPECT_EQ(e.text(), u"a홍");
  EXPECT_FALSE(e.core.composing);
  e.core.Undo();
  EXPECT_EQ(e.text(), u"a");
  // Neither string: default processing.
  EXPECT_FALSE(e.core.ImeComposition(nullptr, nullptr).handled);
}

TEST(TB_EditCore, CompositionSizesFromTheInputMethodAreChecked) {
  EXPECT_TRUE(TB_EditCore::IsSaneCompositionSize(0));
  EXPECT_TRUE(TB_EditCore::IsSaneCompositionSize(6));
  EXPECT_TRUE(TB_EditCore::IsSaneCompositionSize(65536));
  EXPECT_FALSE(TB_EditCore::IsSaneCompositionSize(7));
  EXPECT_FALSE(TB_EditCore::IsSaneCompositionSize(-2));
  EXPECT_FALSE(TB_EditCore::IsSaneCompositionSize(65538));
}

TEST(TB_EditCore, TheSnapshotsOfAThousandEditsStayCompact) {
  Editor e;
  e.core.SetText(std::u16string(1000, u'a'));
  for (int i = 0; i < 1000; ++i) e.core.Char(u'b');
  size_t bytes = 0;
  for (TB_Undo* u = e.core.undo; u; u = u->prev) bytes += sizeof(TB_Undo) + u->text.capacity() * 2;
  EXPECT_EQ(e.undoDepth(), 1001);
  EXPECT_LT(bytes, 5u * 1024 * 1024);
}
