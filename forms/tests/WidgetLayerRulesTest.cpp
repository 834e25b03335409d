// The widget layer's plain arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "forms/WidgetLayerRules.h"

TEST(WidgetLayerRules, TintsOverWhitePaper) {
  WidgetTint normal = normalFieldTint(), required = requiredFieldTint();
  EXPECT_EQ((std::vector<int>{normal.r, normal.g, normal.b}), (std::vector<int>{203, 234, 255}));
  EXPECT_EQ((std::vector<int>{required.r, required.g, required.b}), (std::vector<int>{255, 234, 203}));
  WidgetTint black = widgetTintOverWhite(0, 0, 0);
  EXPECT_EQ(black.r, 155);
}

TEST(WidgetLayerRules, Code248SwitchesAndTogglesTheHighlightAndTheFrame) {
  struct Case {
    int value;
    bool highlight, frame;
  } cases[] = {{1, true, false},  {2, false, false},  {2, true, false},  {0, false, false}, {7, true, false},
               {101, true, true}, {102, true, false}, {102, true, true}, {100, true, false}};
  bool highlight = false, frame = false;
  for (const Case& c : cases) {
    applyHighlightCode(c.value, &highlight, &frame);
    EXPECT_EQ(highlight, c.highlight) << c.value;
    EXPECT_EQ(frame, c.frame) << c.value;
  }
}

TEST(WidgetLayerRules, TheSetScoreNumberIsSaturated) {
  struct Case {
    const char* text;
    bool taken, hasScore;
    int score;
  } cases[] = {
      {"tavro_qa_set_score(12,3)", true, true, 12},
      {"tavro_qa_set_score(-4)", true, true, -4},
      {"tavro_qa_set_score(99999999999999999999)", true, true, INT_MAX},
      {"tavro_qa_set_score(-99999999999999999999,1)", true, true, INT_MIN},
      {"tavro_qa_set_score()", true, false, 0},
      {"tavro_qa_set_score(x)", true, false, 0},
      {"tavro_qa_set_scor(1)", false, false, 0},
      {nullptr, false, false, 0},
  };
  for (const Case& c : cases) {
    bool hasScore = true;
    int score = 77;
    EXPECT_EQ(parseSetScore(c.text, &hasScore, &score), c.taken) << (c.text ? c.text : "null");
    EXPECT_EQ(hasScore, c.hasScore) << (c.text ? c.text : "null");
    if (c.hasScore) EXPECT_EQ(score, c.score) << c.text;
  }
}

TEST(WidgetLayerRules, CommandTextsAndTheirFocusTarget) {
  auto parts = splitCommandText("SelectImage;x=1;focus=photo.main;");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "SelectImage");
  EXPECT_EQ(focusTargetOf(parts), "photo.main");
  EXPECT_EQ(focusTargetOf(splitCommandText("focus=first")), "") << "the command itself is no part";
  EXPECT_EQ(splitCommandText("popupwebview").size(), 1u);
}

TEST(WidgetLayerRules, TabOrderWrapsAcrossPages) {
  // Page 1: widgets at positions 2 and 5; page 2: none; page 3: positions 0 and 4.
  std::vector<FocusSlot> slots = {{1, 2, 10}, {1, 5, 11}, {3, 0, 30}, {3, 4, 31}};
  EXPECT_EQ(nextFocusSlot(slots, 3, 1, 2, true, true), 11);
  EXPECT_EQ(nextFocusSlot(slots, 3, 1, 5, true, true), 30);
  EXPECT_EQ(nextFocusSlot(slots, 3, 3, 4, true, true), 10) << "from the last page to page 1";
  // Shift+Tab on the first focusable widget of page 1: the last of the last page.
  EXPECT_EQ(nextFocusSlot(slots, 3, 1, 2, false, true), 31);
  EXPECT_EQ(nextFocusSlot(slots, 3, 2, -1, true, true), 30) << "no focus: from the current page";
  // Without wrap the start page is not searched again.
  EXPECT_EQ(nextFocusSlot(slots, 3, 3, 4, true, false), 10);
  std::vector<FocusSlot> lone = {{2, 3, 7}};
  EXPECT_EQ(nextFocusSlot(lone, 3, 2, 3, true, true), 7) << "a lone widget finds itself";
  EXPECT_EQ(nextFocusSlot(lone, 3, 2, 3, true, false), 0);
  EXPECT_EQ(nextFocusSlot({}, 3, 1, -1, true, true), 0);
}

TEST(WidgetLayerRules, TheInPlaceEditorsSettings) {
  // A 200 x 30 point single-line field with a 1-point border and automatic size: the box
  // shrinks by 2 on each side and the font is as high as the box.
  InPlaceEditorInput in;
  in.rect[0] = 300, in.rect[1] = 700, in.rect[2] = 100, in.rect[3] = 670;  // not normalised
  in.hasBorderColor = true;
  in.borderWidth = 1;
  in.alignment = 2;
  InPlaceEditorPlan p = planInPlaceEditor(in);
  EXPECT_EQ((std::vector<double>{p.inset[0], p.inset[1], p.inset[2], p.inset[3]}),
            (std::vector<double>{102, 672, 298, 698}));
  EXPECT_EQ(p.boxWidth, 1960);
  EXPECT_EQ(p.boxHeight, 260);
  EXPECT_EQ(p.fontHeight, 260);
  EXPECT_EQ(p.borderPixels, 1);
  EXPECT_EQ(p.layoutFlags, 0x2u | 0x400 | 0x20 | 0x04);
  // Multi-line at 12 points; a DA size shrinks a single line to the width only.
  in.fieldFlags = 4096;
  EXPECT_EQ(planInPlaceEditor(in).fontHeight, 120);
  EXPECT_EQ(planInPlaceEditor(in).layoutFlags, 0x2u | 0x400);
  in.fieldFlags = 0;
  in.fontSize = 10.6;
  p = planInPlaceEditor(in);
  EXPECT_EQ(p.fontHeight, 106);
  EXPECT_EQ(p.fontPoints, 11);
  EXPECT_TRUE(p.layoutFlags & 0x8000000);
  // Turned by 90 against an unrotated page: the box's sides exchange; 180 keeps them.
  in.widgetRotation = 90;
  p = planInPlaceEditor(in);
  EXPECT_EQ(p.boxWidth, 260);
  EXPECT_EQ(p.boxHeight, 1960);
  in.widgetRotation = 180;
  EXPECT_EQ(planInPlaceEditor(in).boxWidth, 1960);
  // Without a border colour the inset is a point; a wide border in pixels at 144 dpi.
  in.hasBorderColor = false;
  in.borderWidth = 3;
  in.dpi = 144;
  p = planInPlaceEditor(in);
  EXPECT_EQ(p.inset[0], 101);
  EXPECT_EQ(p.borderPixels, 6);
  // Hostile numbers stay bounded.
  in.fontSize = 1e300;
  in.rect[2] = NAN;
  p = planInPlaceEditor(in);
  EXPECT_EQ(p.fontPoints, 10000);
  EXPECT_GT(p.fontHeight, 0);
}

TEST(WidgetLayerRules, AppearanceHidingAndTheEditedFieldText) {
  EXPECT_TRUE(hidesAppearanceWhileEditing(true, false, false));
  EXPECT_FALSE(hidesAppearanceWhileEditing(true, true, false));
  EXPECT_FALSE(hidesAppearanceWhileEditing(true, false, true));
  EXPECT_FALSE(hidesAppearanceWhileEditing(false, false, false));
  EXPECT_EQ(editedFieldText(3, L"홍길동"), L"3|홍길동");
}

TEST(FormDataRules, TheStoredXmlKeepsOnlyItsUtf8Declaration) {
  const std::wstring head = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  struct Case {
    const wchar_t* xml;
    std::wstring stored;
  } cases[] = {
      {L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n\t <form/>", head + L"<form/>"},
      {L"<?XML version=\"1.0\"?><form/>", head + L"<form/>"},
      {L"<form a=\"1\"/>", head + L"<form a=\"1\"/>"},
      // Never closed: the text stays as it is behind the declaration.
      {L"<?xml version=\"1.0\" <form/>", head + L"<?xml version=\"1.0\" <form/>"},
      // Too short to hold a declaration.
      {L"<?xml", head + L"<?xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(formXmlForDocument(c.xml), c.stored) << c.xml;
}

TEST(FormDataRules, TheExtensionChoosesTheFormatWhateverItsCase) {
  struct Case {
    const wchar_t* path;
    bool withDot;
    const wchar_t* ext;
  } cases[] = {
      {L"C:\\a\\DATA.FDF", false, L"fdf"},
      {L"C:\\a\\data.fdf", false, L"fdf"},
      {L"x.XFdf", false, L"xfdf"},
      {L"x.xml", false, L"xml"},
      {L"x.pdf", false, L""},
      {L"x", false, L""},
      {L"C:\\a.b\\data", true, L""},
      {L"C:\\out.XFDF", true, L".xfdf"},
      {L"noext", true, L""},
      {L"C:\\d.fdf.txt", false, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(formDataExtension(c.path, c.withDot), c.ext) << c.path;
}
