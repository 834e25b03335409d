// Which panels hear which book codes, and the panels' commands.
#include <gtest/gtest.h>

#include "panels/PanelHostRules.h"

using namespace kv::panels;

TEST(PanelHostRules, EachCodeReachesOnlyItsPanels) {
  // A set of panels is a bit mask with one bit for each PanelKind. Visibility matters just for
  // code 1, which a hidden strip does not get.
  const uint32_t strip = 1u << kPanelThumbnails;
  struct Case {
    uint32_t code;
    bool stripVisible;
    uint32_t panels;
  } cases[] = {
      {1, true, strip},
      {1, false, 0},
      {2, false, strip},
      {4, false, strip},
      {5, false, strip},
      {256, false, strip},
      {7, false, 1u << kPanelBookmarks},
      {11, false, 1u << kPanelAnnotations},
      {12, false, 1u << kPanelAnnotations},
      {50, false, 1u << kPanelAttachments},
      {51, false, 1u << kPanelLayers},
      {3, true, 0},
      {6, true, 0},
      {512, true, 0},  // rebinds instead
      {37, true, 0},
      {3328, true, 0},
      {0xFFFFFFFFu, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(panelsForCode(c.code, c.stripVisible), c.panels) << c.code;
}

TEST(PanelHostRules, ABookAttachedOrDownloadedRebinds) {
  EXPECT_TRUE(codeRebindsPanels(512, 0));
  // Code 37 carries a value, and of those tried here 0x7FFFFFFF alone, the finished download,
  // rebinds; 1 and -1 do not.
  EXPECT_TRUE(codeRebindsPanels(37, 0x7FFFFFFF));
  EXPECT_FALSE(codeRebindsPanels(37, 1));
  EXPECT_FALSE(codeRebindsPanels(37, -1));
  EXPECT_FALSE(codeRebindsPanels(513, 0));
}

TEST(PanelHostRules, CommandsAndPanels) {
  // Indexed by PanelKind, so the order here must follow the enum; the loop checks the mapping both
  // ways.
  const int commands[] = {23368, 23341, 32864, 32892, 33157, 33290, 33327};
  for (int kind = 0; kind < kPanelCount; ++kind) {
    EXPECT_EQ(panelCommand(PanelKind(kind)), commands[kind]);
    EXPECT_EQ(panelOfCommand(commands[kind]), kind);
  }
  // A command of no panel and a kind outside the enum on either side both give -1, so callers must
  // test for it before using the result.
  EXPECT_EQ(panelOfCommand(57611), -1);
  EXPECT_EQ(panelCommand(PanelKind(kPanelCount)), -1);
  EXPECT_EQ(panelCommand(PanelKind(-1)), -1);
}
