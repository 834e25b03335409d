// The content model's edits: change codes, the partial re-layout against a full one, the
// closing line feed, ranges across paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/textbox/TB_Text.h"

namespace {

// The text is built on the addresses of the measurer and the font, and members are initialised in
// the order of declaration, so text has to stay last.
struct EditBox {
  TB_FixedMeasurer measurer;
  TB_FontDesc desc;
  TB_Text text;
  EditBox(uint32_t flags, int w, int h) : desc(fontOf(-100)), text(&measurer, flags, &desc, 0, 0, w, h) {}
  static TB_FontDesc fontOf(int height) {
    TB_FontDesc f;
    f.height = height;
    return f;
  }
};

// Every line of a laid-out text with its place and advances.
std::vector<std::vector<int>> layoutOf(const TB_Text& t) {
  std::vector<std::vector<int>> out;
  for (const auto& b : t.blocks) {
    // The -1 marks a paragraph's row, as a line's row starts with its first index; text split
    // differently into paragraphs cannot compare equal.
    out.push_back({-1, b->first, b->last, b->x, b->y, b->width, b->height});
    for (const auto& l : b->lines) {
      std::vector<int> row{l->first, l->last, l->x, l->y};
      row.insert(row.end(), l->widths.begin(), l->widths.end());
      out.push_back(row);
    }
  }
  return out;
}

}  // namespace

TEST(TB_TextEdit, ChangeCodesTellWhatToRepaint) {
  struct Case {
    const char16_t* text;
    int width;
    int at;
    char16_t c;
    // The codes widen: 1 is the line, 2 the paragraph, 3 the whole box. At 50 units a letter or
    // space, "ab cd" (250) fits in 260 and "xab cd" (300) does not; "cd" then joins "ef" on the
    // second line in the second case, but needs a new line in the third.
    int code;
  } cases[] = {
      {u"ab cd\nef", 1000, 0, u'x', 1},  // the line grows
      {u"ab cd ef", 260, 0, u'x', 2},    // a word moves down, the paragraph keeps two lines
      {u"ab cd", 260, 0, u'x', 3},       // a second line
      {u"ab cd", 1000, 2, u'\n', 3},     // a new paragraph
  };
  for (const Case& c : cases) {
    EditBox box(0, c.width, 1000);
    box.text.SetText(c.text);
    EXPECT_EQ(box.text.InsertChar(c.at, c.c), c.code) << c.width << " " << c.at;
  }
  // One line before and after, yet a single-line box reports 3 where the first case above gives 1.
  EditBox single(TBF_SINGLELINE, 1000, 1000);
  single.text.SetText(u"ab");
  EXPECT_EQ(single.text.InsertChar(1, u'x'), 3);
}

TEST(TB_TextEdit, ThePartialLayoutEqualsAFullOne) {
  EditBox box(TBF_JUSTIFY, 330, 100000);
  box.text.SetText(u"ab cd ef gh\n가나다 (ij) kl,mn\n\nop");
  const struct {
    // Kind 0 inserts c at a, 1 deletes at a, 2 replaces the range between a and b by c, or by
    // nothing when c is 0. The edits build on each other, so each offset counts in the text left
    // by those before it.
    int kind, a, b;
    char16_t c;
  } edits[] = {{0, 1, 0, u'x'}, {0, 14, 0, u'y'}, {1, 3, 0, 0},   {0, 4, 0, u' '},   {1, 20, 0, 0},
               {2, 2, 5, u'z'}, {0, 30, 0, u'w'}, {2, 16, 14, 0}, {0, 12, 0, u'라'}, {1, 0, 0, 0}};
  for (const auto& e : edits) {
    int code = e.kind == 0 ? box.text.InsertChar(e.a, e.c)
               : e.kind == 1
                   ? box.text.DeleteChar(e.a)
                   : box.text.ReplaceRange(e.a, e.b, e.c ? std::u16string(1, e.c) : std::u16string());
    auto partial = layoutOf(box.text);
    EditBox fresh(TBF_JUSTIFY, 330, 100000);
    // VisibleText leaves out the closing line feed, which SetText adds again.
    fresh.text.SetText(box.text.VisibleText());
    EXPECT_EQ(partial, layoutOf(fresh.text)) << "after an edit at " << e.a << " (code " << code << ")";
  }
}

TEST(TB_TextEdit, TheClosingLineFeedStays) {
  EditBox box(0, 1000, 1000);
  box.text.SetText(u"ab");
  // Index 2 is the closing line feed; like the positions outside the text below, it is refused
  // with code 1 and nothing changes.
  EXPECT_EQ(box.text.DeleteChar(2), 1);
  EXPECT_EQ(box.text.DeleteChar(99), 1);
  EXPECT_EQ(box.text.DeleteChar(-1), 1);
  EXPECT_EQ(box.text.text, u"ab\n");
  // A range reaching past the end stops before it; insertions after it go before it.
  box.text.ReplaceRange(1, 50, u"c");
  EXPECT_EQ(box.text.text, u"ac\n");
  box.text.InsertChar(70, u'd');
  EXPECT_EQ(box.text.text, u"acd\n");
  // The closing line feed has a width entry too: four for "acd" and its feed.
  EXPECT_EQ(box.text.charWidths.size(), box.text.text.size());
}

TEST(TB_TextEdit, RangesAcrossParagraphsLayOutAgain) {
  EditBox box(0, 1000, 1000);
  box.text.SetText(u"ab\ncd\nef");
  // The ends may come in either order and the higher one is exclusive: 4 and 1 cover "b", the line
  // feed and "c", which joins the first two paragraphs.
  EXPECT_EQ(box.text.ReplaceRange(4, 1, u"X"), 3);
  EXPECT_EQ(box.text.VisibleText(), u"aXd\nef");
  EXPECT_EQ(box.text.blocks.size(), 2u);
  // An empty range deletes nothing and reports 1.
  EXPECT_EQ(box.text.DeleteRange(0, 0), 1);
}

TEST(TB_TextEdit, SetTextPutsTheCaretOnTheClosingLineFeed) {
  EditBox box(0, 1000, 1000);
  box.text.SetText(u"ab\ncd");
  EXPECT_EQ(box.text.caret, 5);
  EXPECT_EQ(box.text.anchor, 5);
  // The stored text is six characters; the length leaves out the closing line feed and so equals
  // its index.
  EXPECT_EQ(box.text.GetLength(), 5);
  EXPECT_EQ(box.text.SetText(u"", 0), 3);
  EXPECT_EQ(box.text.caret, 0);
}
