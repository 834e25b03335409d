// The text tool over a real book under Wine: a drag, then the popup's choice (answered by the
// scripted prompts); and the caret keys with the host's text layer.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CLayerText.h"
#include "layers/tools/CToolTextSelect.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace {

POINT Shifted(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }

std::wstring Clipboard() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return L"<no clipboard>";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

class TextTool : public ::testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(TextDocument(3)));
    layer = new CLayerText(L"TEXT", book, &host);
    host.stack.Add(layer);
    tool = new CToolTextSelect(book, &host, layer);
    host.stack.SetTool(0, nullptr, tool, book->GetBookView());
    ASSERT_EQ(host.stack.toolId, kToolTextSelect);
  }
  void TearDown() override { Close(); }
  // The caret placed on a page by word and character, with its rectangle as the goal too.
  void PlaceCaret(int page, int word, int character) {
    TextPosition at = {word, character};
    double caret[4] = {0, 0, 0, 0};
    ASSERT_GT(book->GetTextService()->GetCaretRect(page, &at, caret), 0);
    layer->current = {page, at.word, at.ch};
    layer->anchor = layer->current;
    for (int i = 0; i < 4; ++i) layer->caretRect[i] = layer->goalRect[i] = caret[i];
  }
  void ExpectCaret(int page, int word, int character) {
    EXPECT_EQ(layer->current.page, page);
    EXPECT_EQ(layer->current.word, word);
    EXPECT_EQ(layer->current.character, character);
  }
  BOOL Key(UINT key, bool ctrl = false, bool shift = false) {
    SetKeys(ctrl, shift);
    const BOOL taken = tool->OnKeyDown(key);
    SetKeys(false, false);
    return taken;
  }
  CLayerText* layer = nullptr;
  CToolTextSelect* tool = nullptr;
};

TEST_F(TextTool, CopyPutsTheLineOnTheClipboardAndTheHandComesBack) {
  prompts.choice = kPopupCopy;
  const POINT from = OnPage(1, 26, 254), to = OnPage(1, 200, 254);
  EXPECT_TRUE(Press(tool, from, {Shifted(from, 30, 0), to}));
  EXPECT_EQ(Clipboard(), L"Alpha beta gamma delta");
  ASSERT_FALSE(prompts.log.empty());
  EXPECT_EQ(prompts.log.back(), L"message:Clipboard.");
  EXPECT_EQ(host.stack.toolId, kToolHand);
  EXPECT_EQ(host.stack.tool, nullptr);
  EXPECT_EQ(book->GetTextSelectionCount(), 0);
}

TEST_F(TextTool, SearchCopiesAndHandsTheTextToTheWebSearch) {
  prompts.choice = kPopupSearch;
  const POINT from = OnPage(1, 72, 254), to = OnPage(1, 145, 254);
  EXPECT_TRUE(Press(tool, from, {to}));
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0], L"web:" + Clipboard());
  EXPECT_NE(prompts.log[0].find(L"beta"), std::wstring::npos);
  EXPECT_EQ(host.stack.toolId, kToolHand);
}

TEST_F(TextTool, HighlightMakesAnAnnotationTheLayerMayEdit) {
  prompts.choice = kPopupHighlight;
  const POINT from = OnPage(1, 72, 254), to = OnPage(1, 145, 254);
  EXPECT_TRUE(Press(tool, from, {Shifted(from, 20, 0), to}));
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0], L"dialog:Text was highlighted. (Can be deleted)");
  EXPECT_EQ(prompts.adjustment, 12);
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kAnnotTypeHighlight);
  EXPECT_EQ(list[0]->author, L"KXhighlight");
  EXPECT_NE(list[0]->markedText.find(L"beta"), std::wstring::npos);
  EXPECT_EQ(host.stack.toolId, kToolHand);
}

TEST_F(TextTool, CancelKeepsTheToolAndClearsEverything) {
  prompts.choice = kPopupCancelled;
  const POINT from = OnPage(1, 72, 254), to = OnPage(1, 145, 254);
  EXPECT_TRUE(Press(tool, from, {to}));
  EXPECT_EQ(host.stack.tool, tool);
  EXPECT_EQ(book->GetTextSelectionCount(), 0);
  EXPECT_EQ(layer->current.page, -1);
  EXPECT_TRUE(Annots(1).empty());
  // A click on text selects nothing and shows no popup.
  prompts.choice = kPopupCopy;
  EXPECT_TRUE(Press(tool, from));
  EXPECT_EQ(host.stack.tool, tool);
  EXPECT_TRUE(prompts.log.empty());
}

TEST_F(TextTool, ArrowsMoveTheCaretByCharacterWordAndLine) {
  // Without a caret the first key starts at the page's first word.
  EXPECT_TRUE(Key(VK_RIGHT));
  ExpectCaret(1, 0, 1);
  EXPECT_TRUE(Key(VK_RIGHT, true));
  ExpectCaret(1, 1, 0);  // the next word
  EXPECT_EQ(book->GetTextSelectionCount(), 0) << "collapsed to the caret";
  // Shift extends from the unchanged anchor.
  EXPECT_TRUE(Key(VK_RIGHT, false, true));
  ExpectCaret(1, 1, 1);
  EXPECT_EQ(layer->anchor.word, 1);
  EXPECT_EQ(layer->anchor.character, 0);
  CTextSelection* selection = book->LockTextSelection();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->textLength, 1);
  book->UnlockTextSelection();
  // The digit 6 is Right.
  EXPECT_TRUE(Key('6'));
  ExpectCaret(1, 1, 2);
  EXPECT_EQ(layer->anchor.character, 2);
  // Down then Up comes back to the same column.
  PlaceCaret(1, 2, 2);
  EXPECT_TRUE(Key(VK_DOWN));
  EXPECT_EQ(layer->current.page, 1);
  EXPECT_GE(layer->current.word, 4) << "on the second line";
  EXPECT_TRUE(Key('8'));
  ExpectCaret(1, 2, 2);
  // Other keys are not the tool's.
  EXPECT_FALSE(Key(VK_RETURN));
}

TEST_F(TextTool, RightAtThePageEndGoesOnAtTheNextPageAndStopsAtTheLast) {
  // "Alpha beta gamma delta" and "Page 1 second line": the last word is 7, "line".
  PlaceCaret(1, 7, 4);
  EXPECT_TRUE(Key(VK_RIGHT));
  ExpectCaret(2, 0, 0);
  EXPECT_EQ(book->GetCurrentPage(), 2);
  EXPECT_TRUE(Key(VK_LEFT));
  ExpectCaret(1, 7, 4);
  EXPECT_EQ(book->GetCurrentPage(), 1);
  // The last page's end stays where it is.
  book->GoToPage(3, false);
  PlaceCaret(3, 7, 4);
  EXPECT_TRUE(Key(VK_RIGHT));
  ExpectCaret(3, 7, 4);
  EXPECT_EQ(book->GetCurrentPage(), 3);
}

}  // namespace
