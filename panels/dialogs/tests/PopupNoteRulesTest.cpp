// The note window's size, caption colour, layout, corners, keeping inside, stamps and reply lines.
#include <gtest/gtest.h>

#include "panels/dialogs/PopupNoteRules.h"

using namespace kv::panels;

// The widths fit 150 plus 4 times the first argument: 20 gives 230, 0 gives 150 and 100 gives 550.
// The second argument caps the width, and 0 there means no cap.
TEST(PopupNoteRules, FirstSizeFollowsTheAuthor) {
  EXPECT_EQ(noteInitialSize(20, 1920).width, 230);
  EXPECT_EQ(noteInitialSize(20, 1920).height, 120);
  EXPECT_EQ(noteInitialSize(0, 1920).width, 150);
  // A huge author stays within the limit; no limit known keeps the rule's width.
  EXPECT_EQ(noteInitialSize(1000000, 1920).width, 1920);
  EXPECT_EQ(noteInitialSize(100, 0).width, 550);
}

// Colours have red in the lowest byte. The caption turns black once one channel is less than 200
// away from 255, so 55 still gives white and 56 gives black.
TEST(PopupNoteRules, CaptionColourOverTheNote) {
  struct Case {
    uint32_t background, caption;
  } cases[] = {
      {0x0000C8C8u, 0x000000u},  // RGB(200, 200, 0)
      {0x0032281Eu, 0xFFFFFFu},  // RGB(30, 40, 50)
      {0x00FFFFFFu, 0x000000u}, {0x00000000u, 0xFFFFFFu},
      {0x00000037u, 0xFFFFFFu},  // RGB(55, 0, 0): the least distance is 200, not below it
      {0x00000038u, 0x000000u},  // RGB(56, 0, 0): 199
  };
  for (const Case& c : cases)
    EXPECT_EQ(noteCaptionColor(c.background), c.caption) << std::hex << c.background;
}

// In a window of 230 by 120 the edit keeps 8 free at the left, right and bottom. The title ends 2
// before the close box (211 - 2 = 209), and author and date meet in the middle, at 115.
TEST(PopupNoteRules, LayoutOfEditCloseBoxAndCaptions) {
  const NoteRect title{3, 3, 150, 21}, author{3, 21, 70, 39}, date{70, 21, 160, 39};
  NoteLayout l = noteLayout(230, 120, 44, title, author, date, true);
  EXPECT_EQ(l.edit, (NoteRect{8, 44, 222, 112}));
  EXPECT_EQ(l.closeBox, (NoteRect{211, 4, 226, 19}));
  EXPECT_EQ(l.title.right, 209);
  EXPECT_EQ(l.title.left, 3);
  EXPECT_EQ(l.author.right, 115);
  EXPECT_EQ(l.date.left, 115);
  EXPECT_EQ(l.date.right, 222);
  l = noteLayout(230, 120, 44, title, author, date, false);
  // With the last argument false the title's right edge is -2, which fits the same gap of 2
  // measured from a box at 0.
  EXPECT_EQ(l.title.right, -2);
  // A window smaller than its margins gives an empty edit, never a negative one.
  l = noteLayout(10, 20, 44, title, author, date, true);
  EXPECT_GE(l.edit.width(), 0);
  EXPECT_GE(l.edit.height(), 0);
}

// Each bottom corner is a square of 20: x from 210 or up to 19, with y from 100. One step outside,
// at 209, 20 or 99, gives 0.
TEST(PopupNoteRules, CornersSizeTheWindow) {
  EXPECT_EQ(noteSizingCorner(230, 120, 229, 119), 17);
  EXPECT_EQ(noteSizingCorner(230, 120, 210, 100), 17);
  EXPECT_EQ(noteSizingCorner(230, 120, 0, 119), 16);
  EXPECT_EQ(noteSizingCorner(230, 120, 19, 100), 16);
  EXPECT_EQ(noteSizingCorner(230, 120, 20, 100), 0);
  EXPECT_EQ(noteSizingCorner(230, 120, 209, 119), 0);
  EXPECT_EQ(noteSizingCorner(230, 120, 229, 99), 0);
}

// The window is moved and never resized: 1080 is 180 past the right bound, so left goes from 850
// to 670 and the width stays 230.
TEST(PopupNoteRules, ADraggedWindowStaysInside) {
  const NoteRect bounds{100, 100, 900, 700};
  EXPECT_EQ(keepNoteInside(NoteRect{850, 650, 1080, 770}, bounds), (NoteRect{670, 580, 900, 700}));
  EXPECT_EQ(keepNoteInside(NoteRect{50, 40, 280, 160}, bounds), (NoteRect{100, 100, 330, 220}));
  EXPECT_EQ(keepNoteInside(NoteRect{200, 200, 430, 320}, bounds), (NoteRect{200, 200, 430, 320}));
}

// Each part is cut from its fixed position and may come out short or empty, while the separators
// stay.
TEST(PopupNoteRules, StampsCutToWhatTheyHold) {
  EXPECT_EQ(stampDateText(L"20261217153012345"), L"2026-12-17 15:30");
  EXPECT_EQ(stampDateText(L""), L"-- :");
  EXPECT_EQ(stampDateText(L"20261"), L"2026-1- :");
  const StampParts p = stampParts(L"2026121715");
  EXPECT_EQ(p.hour, L"15");
  EXPECT_EQ(p.minute, L"");
}

// An empty author drops its brackets, and a text with a later line break is cut there and gets
// "...".
TEST(PopupNoteRules, ReplyLines) {
  const std::wstring stamp = L"20261217153012345";
  EXPECT_EQ(replyItemText(L"kim", stamp, true, L"first\r\nsecond"), L"[kim] [2026-12-17 15:30] first...");
  EXPECT_EQ(replyItemText(L"kim", stamp, true, L"first\nsecond"), L"[kim] [2026-12-17 15:30] first...");
  // A value beginning with a line break is kept whole.
  EXPECT_EQ(replyItemText(L"", stamp, true, L"\r\nnext"), L"[2026-12-17 15:30] \r\nnext");
  EXPECT_EQ(replyItemText(L"", stamp, true, L"one line"), L"[2026-12-17 15:30] one line");
  EXPECT_EQ(replyItemText(L"kim", stamp, false, L"ignored"), L"[kim] [2026-12-17 15:30]");
  // The stamp's brackets and the space before the text stay even when everything is empty.
  EXPECT_EQ(replyItemText(L"", L"", true, L""), L"[-- :] ");
}

// The edit gets CR LF and loses a final break; the store gets a single LF for each break and keeps
// the final one.
TEST(PopupNoteRules, NoteTextBetweenEditAndStore) {
  EXPECT_EQ(noteTextForEdit(L"a\nb\r\nc\r"), L"a\r\nb\r\nc");
  EXPECT_EQ(noteTextFromEdit(L"a\r\nb\rc\n"), L"a\nb\nc\n");
  EXPECT_EQ(noteTextFromEdit(noteTextForEdit(L"x\ny")), L"x\ny");
  double r[4];
  // The y axis points up: the note hangs from 700, so its bottom is 700 - 120 = 580. The order is
  // left, bottom, right, top.
  notePopupRect(100, 700, 230, 120, r);
  EXPECT_EQ(r[0], 100);
  EXPECT_EQ(r[1], 580);
  EXPECT_EQ(r[2], 330);
  EXPECT_EQ(r[3], 700);
}
