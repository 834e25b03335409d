// The annotation-creation tools over a real book under Wine: each gesture is posted to the host
// as the mouse would send it and the press is handed to the tool, whose tracker reads the rest in
// its loop. What the tool hands to the annotation manager (kind, page, geometry, the attached
// file or image) and what it tells the host is checked; writing the new annotation into the PDF
// is the manager's part.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/tools/CToolAnnotFileAttach.h"
#include "layers/tools/CToolAnnotFreeText.h"
#include "layers/tools/CToolAnnotInk.h"
#include "layers/tools/CToolAnnotMarkup.h"
#include "layers/tools/CToolAnnotShapes.h"
#include "layers/tools/CToolAnnotStamp.h"
#include "layers/tools/CToolAnnotStickyNote.h"
#include "layers/tools/tests/ToolsTestSupport.h"

namespace {

POINT Plus(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }

// A 4 x 4 pixel 24-bit bitmap file.
std::string BitmapFile() {
  std::string data(54 + 48, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<uint32_t>(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);
  put32(22, 4);
  data[26] = 1;
  data[28] = 24;
  put32(34, 48);
  for (size_t i = 54; i < data.size(); i += 3) data[i + 2] = static_cast<char>(0xC0);  // red
  return data;
}

std::wstring WindowsPath(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

class CreationTools : public ::testing::Test, public ToolTestBase {
protected:
  void SetUp() override { ASSERT_TRUE(Open(TextDocument(4))); }
  void TearDown() override { Close(); }
  bool Posted(LPARAM value) {
    for (const ToolNotice& n : Codes(kBookAnnotsChanged))
      if (n.value == value && n.posted) return true;
    return false;
  }
};

TEST_F(CreationTools, ShapesFollowTheDragAndAClickMakesNone) {
  CToolAnnotRectangle rectangle(book, &host);
  const POINT a = OnPage(1, 60, 120);
  // Shift: a drag of 30 by 10 pixels makes a square of (30 + 10) / 2 = 20 pixels, 15 points.
  EXPECT_TRUE(Press(&rectangle, a, {Plus(a, 5, 5), Plus(a, 30, 10)}, true));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kAnnotTypeRectangle);
  double inner[4];
  list[0]->GetInnerRect(inner);
  EXPECT_NEAR(std::fabs(inner[2] - inner[0]), 15, 0.8);
  EXPECT_NEAR(std::fabs(inner[3] - inner[1]), 15, 0.8);
  EXPECT_NEAR(std::fmin(inner[0], inner[2]), 60, 0.8);
  EXPECT_NEAR(std::fmax(inner[1], inner[3]), 120, 0.8);
  EXPECT_EQ(list[0]->objNum, 900);
  EXPECT_TRUE(Posted(0x10000000 + 900));

  // A line with Shift to the offset (10, 9) ends at (9, 9) pixels from its start.
  CToolAnnotLine line(book, &host);
  const POINT s = OnPage(1, 150, 120);
  EXPECT_TRUE(Press(&line, s, {Plus(s, 4, 2), Plus(s, 10, 9)}, true));
  list = Annots(1);
  ASSERT_EQ(list.size(), 2u);
  auto* made = dynamic_cast<CTavroLineAnnot*>(list[1]);
  ASSERT_TRUE(made);
  double x1, y1, x2, y2;
  made->GetLinePoints(&x1, &y1, &x2, &y2);
  EXPECT_NEAR(x1, 150, 0.8);
  EXPECT_NEAR(x2 - x1, 6.75, 0.8);
  EXPECT_NEAR(y1 - y2, 6.75, 0.8);

  CToolAnnotEllipse ellipse(book, &host);
  const POINT e = OnPage(1, 200, 60);
  EXPECT_TRUE(Press(&ellipse, e, {Plus(e, 20, 30)}));
  list = Annots(1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2]->type, kAnnotTypeEllipse);
  EXPECT_EQ(list[2]->GetPage(), 1);

  // A click with any of them makes nothing, and neither does a drag that ends outside the window.
  EXPECT_TRUE(Press(&line, s));
  EXPECT_TRUE(Press(&rectangle, a));
  EXPECT_TRUE(Press(&ellipse, e));
  EXPECT_TRUE(Press(&rectangle, a, {Plus(a, 10, 10), POINT{700, 950}}));
  EXPECT_EQ(Annots(1).size(), 3u);
}

TEST_F(CreationTools, InkStrokesJoinUntilADoubleClick) {
  CToolAnnotInk ink(book, &host);
  const POINT s = OnPage(1, 40, 80);
  EXPECT_TRUE(Press(&ink, s, {Plus(s, 10, 5), Plus(s, 20, 12), Plus(s, 30, 8)}));
  EXPECT_TRUE(Press(&ink, Plus(s, 0, 30), {Plus(s, 12, 36), Plus(s, 24, 40)}));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  auto* first = dynamic_cast<CTavroInkAnnot*>(list[0]);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->polylines.size(), 2u);
  EXPECT_EQ(first->polylines[0].size(), 4u);
  EXPECT_NEAR(first->polylines[0][0].x, 40, 0.8);
  EXPECT_NEAR(first->polylines[0][0].y, 80, 0.8);
  EXPECT_TRUE(Posted(0x30000000 + first->objNum)) << "the second stroke reshaped it";
  // A double click ends it: the next stroke is a new annotation.
  EXPECT_TRUE(ink.OnLButtonDblClk(0, s));
  EXPECT_EQ(ink.InProgress(), nullptr);
  EXPECT_TRUE(Press(&ink, Plus(s, 0, 60), {Plus(s, 15, 70), Plus(s, 25, 75)}));
  list = Annots(1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(dynamic_cast<CTavroInkAnnot*>(list[1])->polylines.size(), 1u);
  // So does a click, and a stroke too short to start.
  EXPECT_TRUE(Press(&ink, s));
  EXPECT_EQ(ink.InProgress(), nullptr);
  EXPECT_TRUE(Press(&ink, s, {Plus(s, 2, 1)}));
  EXPECT_EQ(Annots(1).size(), 2u);
}

TEST_F(CreationTools, FreeTextIsSelectedAndOpenedForTyping) {
  CToolAnnotFreeText typewriter(book, &host, kToolAnnotTypewriter);
  const POINT p = OnPage(1, 100, 100);
  EXPECT_TRUE(Press(&typewriter, p));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kAnnotTypeFreeText);
  EXPECT_TRUE(list[0]->IsTypewriter());
  // 16 pixels at 96 dpi: 12 points from the click to the right and down.
  double box[4];
  list[0]->GetInnerRect(box);
  EXPECT_NEAR(box[2] - box[0], 12, 0.01);
  EXPECT_NEAR(box[3] - box[1], 12, 0.01);
  EXPECT_NEAR(box[0], 100, 0.8);
  EXPECT_NEAR(box[3], 100, 0.8);
  const int id = list[0]->objNum;
  std::vector<std::pair<WPARAM, LPARAM>> sent;
  for (const ToolNotice& n : host.notices)
    if (!n.posted) sent.emplace_back(n.code, n.value);
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {
      {0xE01, dynamic_cast<CTavroFreeTextAnnot*>(list[0])->textColor},
      {kBookAnnotsChanged, 0x60000000 + id},
      {kBookAnnotsChanged, 0x70000000 + id}};
  EXPECT_EQ(sent, expected);
  EXPECT_TRUE(Posted(0x10000000 + id));

  // A text box band under 5 pixels either way makes nothing; a larger one a box.
  CToolAnnotFreeText textBox(book, &host, kToolAnnotTextBox);
  const POINT q = OnPage(1, 40, 60);
  EXPECT_TRUE(Press(&textBox, q, {Plus(q, 3, 30), Plus(q, 4, 40)}));
  EXPECT_EQ(Annots(1).size(), 1u);
  EXPECT_TRUE(Press(&textBox, q, {Plus(q, 30, 3), Plus(q, 60, 40)}));
  list = Annots(1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[1]->IsTypewriter());
  list[1]->GetInnerRect(box);
  EXPECT_NEAR(box[2] - box[0], 45, 0.8);
  EXPECT_NEAR(box[3] - box[1], 30, 0.8);
  // Beside the page the layers get the press.
  EXPECT_FALSE(typewriter.OnLButtonDown(0, POINT{599, 899}));
}

TEST_F(CreationTools, AStickyNoteSitsAtThePress) {
  CToolAnnotStickyNote note(book, &host);
  const POINT p = OnPage(1, 80, 150);
  EXPECT_TRUE(Press(&note, p));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  auto* made = dynamic_cast<CTavroStickyNoteAnnot*>(list[0]);
  ASSERT_TRUE(made);
  EXPECT_NEAR(made->anchorX, 80, 0.8);
  EXPECT_NEAR(made->anchorY, 150, 0.8);
  EXPECT_NE(made->viewerDrawn, 0);
  const int id = made->objNum;
  bool selectedSent = false;
  for (const ToolNotice& n : Codes(kBookAnnotsChanged))
    if (n.value == 0x60000000 + id) selectedSent = !n.posted;
  EXPECT_TRUE(selectedSent);
  EXPECT_TRUE(Posted(0x01000000 + id));
}

TEST_F(CreationTools, AStampNeedsAnImageTheBookCanAdd) {
  const POINT p = OnPage(1, 50, 200);
  const std::vector<POINT> drag = {Plus(p, 10, 10), Plus(p, 60, 40)};
  CToolAnnotStamp stamp(book, &host);
  // Cancelled.
  EXPECT_TRUE(Press(&stamp, p, drag));
  ASSERT_EQ(prompts.log.size(), 1u);
  EXPECT_EQ(prompts.log[0], std::wstring(L"file:") + kStampImageFilter);
  EXPECT_EQ(prompts.fileOptions, 2625541u);
  // Not an image, or a bitmap that claims far more pixels than it holds: nothing is made and
  // the tool stays.
  prompts.file = WindowsPath(dir.write("fake.jpg", "this is no picture"));
  EXPECT_TRUE(Press(&stamp, p, drag));
  std::string liar = BitmapFile();
  liar[18] = liar[19] = liar[22] = liar[23] = static_cast<char>(0x7F);
  prompts.file = WindowsPath(dir.write("liar.bmp", liar));
  EXPECT_TRUE(Press(&stamp, p, drag));
  EXPECT_TRUE(Annots(1).empty());
  EXPECT_TRUE(host.commands.empty());
  // An image.
  prompts.file = WindowsPath(dir.write("red.bmp", BitmapFile()));
  EXPECT_TRUE(Press(&stamp, p, drag));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, kAnnotTypeStamp);
  ASSERT_EQ(manager->attachments.size(), 1u);
  EXPECT_GE(manager->attachments[0], 1000) << "the image's encoder";
  EXPECT_EQ(host.commands, (std::vector<UINT>{kToolHand}));
}

TEST_F(CreationTools, AnAttachmentNeedsAFileTheBookCanEmbed) {
  CToolAnnotFileAttach attach(book, &host);
  const POINT p = OnPage(1, 200, 200);
  EXPECT_TRUE(Press(&attach, p));
  EXPECT_TRUE(Annots(1).empty()) << "cancelled";
  prompts.file = WindowsPath(dir.write("empty.txt", ""));
  EXPECT_TRUE(Press(&attach, p));
  EXPECT_TRUE(Annots(1).empty()) << "an empty file";
  EXPECT_TRUE(host.commands.empty());
  prompts.file = WindowsPath(dir.write("notes.txt", "the pupil's notes"));
  EXPECT_TRUE(Press(&attach, p));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 1u);
  auto* made = dynamic_cast<CTavroFileAttachAnnot*>(list[0]);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->fileName, L"notes.txt");
  double box[4];
  made->GetBBox(box);
  EXPECT_NEAR(box[0], 200, 0.8);
  EXPECT_NEAR(box[2] - box[0], 10, 0.01);
  ASSERT_EQ(manager->attachments.size(), 1u);
  EXPECT_GE(manager->attachments[0], 1000);
  EXPECT_EQ(host.commands, (std::vector<UINT>{kToolHand}));
}

TEST_F(CreationTools, MarkupCoversTheDraggedWordsEitherWay) {
  CToolAnnotHighlight highlight(book, &host);
  // "beta gamma" on the first line: beta from about x 70, gamma to about 147.
  const POINT from = OnPage(1, 72, 254), to = OnPage(1, 145, 254);
  EXPECT_TRUE(Press(&highlight, from, {Plus(from, 20, 0), to}));
  EXPECT_TRUE(Press(&highlight, to, {Plus(to, -20, 0), from}));
  std::vector<CTavroAnnotation*> list = Annots(1);
  ASSERT_EQ(list.size(), 2u);
  auto* forward = dynamic_cast<CTavroHighlightAnnot*>(list[0]);
  auto* backward = dynamic_cast<CTavroHighlightAnnot*>(list[1]);
  ASSERT_TRUE(forward && backward);
  ASSERT_FALSE(forward->quads.empty());
  ASSERT_EQ(forward->quads.size(), backward->quads.size());
  for (size_t i = 0; i < forward->quads.size(); ++i) {
    EXPECT_DOUBLE_EQ(forward->quads[i].x, backward->quads[i].x);
    EXPECT_DOUBLE_EQ(forward->quads[i].vx, backward->quads[i].vx);
  }
  EXPECT_NEAR(forward->quads[0].x, 69.7, 3);
  EXPECT_NEAR(forward->quads[0].x + forward->quads[0].vx, 147.5, 3);
  EXPECT_EQ(forward->markedText, backward->markedText);
  EXPECT_EQ(book->GetTextSelectionCount(), 0) << "the selection is cleared";

  CToolAnnotUnderline underline(book, &host);
  EXPECT_TRUE(Press(&underline, from, {to}));
  CToolAnnotStrikeOut strikeOut(book, &host);
  EXPECT_TRUE(Press(&strikeOut, from, {to}));
  list = Annots(1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2]->type, kAnnotTypeUnderline);
  EXPECT_EQ(list[3]->type, kAnnotTypeStrikeOut);

  // A drag below the text selects nothing and makes nothing.
  const POINT blank = OnPage(1, 40, 60);
  EXPECT_TRUE(Press(&highlight, blank, {Plus(blank, 80, 10)}));
  EXPECT_EQ(Annots(1).size(), 4u);
  EXPECT_EQ(book->GetTextSelectionCount(), 0);
}

TEST_F(CreationTools, WithoutAManagerThePressGoesToTheLayersButTheInkTakesIt) {
  BookAnnotManager* saved = book->annotManager;
  book->annotManager = nullptr;
  const POINT p = OnPage(1, 100, 100);
  CToolAnnotRectangle rectangle(book, &host);
  CToolAnnotHighlight highlight(book, &host);
  CToolAnnotStickyNote note(book, &host);
  CToolAnnotFreeText typewriter(book, &host, kToolAnnotTypewriter);
  CToolAnnotInk ink(book, &host);
  EXPECT_FALSE(rectangle.OnLButtonDown(0, p));
  EXPECT_FALSE(highlight.OnLButtonDown(0, p));
  EXPECT_FALSE(note.OnLButtonDown(0, p));
  EXPECT_FALSE(typewriter.OnLButtonDown(0, p));
  EXPECT_TRUE(ink.OnLButtonDown(0, p));
  book->annotManager = saved;
  EXPECT_TRUE(Annots(1).empty());
}

// The one-column mode shows pages 3 and 4 together: a highlight dragged from one into the other
// stays on the page it began on.
class CreationToolsContinuous : public ::testing::Test, public ToolTestBase {
protected:
  void SetUp() override { ASSERT_TRUE(Open(TextDocument(4), kViewModeOneColumn)); }
  void TearDown() override { Close(); }
  // Page 3 at the top of the window, page 4 below it.
  void ShowPageThree() {
    book->GoToPage(3, false);
    host.scroll.y = book->GetPageLayoutRect(3).top;
    Pump();
    ASSERT_TRUE(book->IsPageVisible(3) && book->IsPageVisible(4));
  }
};

TEST_F(CreationToolsContinuous, AShapeEndingBetweenThePagesOrOnTheNextMakesNone) {
  ShowPageThree();
  const POINT start = OnPage(3, 100, 60);
  const POINT bottom = OnPage(3, 100, 0), top = OnPage(4, 100, 300);
  CToolAnnotRectangle rectangle(book, &host);
  if (top.y - bottom.y >= 4) {
    EXPECT_TRUE(Press(&rectangle, start, {Plus(start, 20, 20), POINT{bottom.x, (bottom.y + top.y) / 2}}));
  }
  EXPECT_TRUE(Press(&rectangle, start, {Plus(start, 20, 20), OnPage(4, 120, 250)}));
  EXPECT_TRUE(Annots(3).empty());
  EXPECT_TRUE(Annots(4).empty());
  // On its own page it is made.
  EXPECT_TRUE(Press(&rectangle, start, {Plus(start, 20, 20), OnPage(3, 150, 20)}));
  EXPECT_EQ(Annots(3).size(), 1u);
}

TEST_F(CreationToolsContinuous, AHighlightDragIntoTheNextPageStaysOnItsPage) {
  ShowPageThree();
  const POINT from = OnPage(3, 40, 214);
  const POINT into = OnPage(4, 120, 254);
  CToolAnnotHighlight highlight(book, &host);
  // Along the second line of page 3 to its end, then down into page 4.
  EXPECT_TRUE(Press(&highlight, from, {Plus(from, 30, 0), OnPage(3, 146, 214), into}));
  EXPECT_TRUE(Annots(4).empty());
  std::vector<CTavroAnnotation*> list = Annots(3);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GetPage(), 3);
  auto* made = dynamic_cast<CTavroHighlightAnnot*>(list[0]);
  ASSERT_TRUE(made);
  EXPECT_NE(made->markedText.find(L"second line"), std::wstring::npos)
      << "to the end of page 3's text: " << std::string(made->markedText.begin(), made->markedText.end());
}

}  // namespace
