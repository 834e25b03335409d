#include "toolkit/controls/rules/PopupMenuItemRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(PopupMenuItemRules, TrackFlags) {
  struct Case {
    uint32_t in;
    bool help;
    uint32_t want;
  } cases[] = {
      {0x0800, false, 0x0800},
      {0x4000 | 0x08F0 | 0x0001, false, 0x4000 | 0x1700 | 0x0001},  // untracked
      {0x2000, false, 0x2100},                                      // help mode shows all
      {0x0040, true, 0x2140},                                       // the owner's frame in help mode
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseTrackFlags(c.in, c.help), c.want) << std::hex << c.in;
}

TEST(PopupMenuItemRules, TextSplitAndMnemonic) {
  EXPECT_EQ(SplitItemText(L"&Open\tCtrl+O").text, L"&Open");
  EXPECT_EQ(SplitItemText(L"&Open\tCtrl+O").accel, L"Ctrl+O");
  EXPECT_EQ(SplitItemText(L"a\tb\tc").accel, L"b\tc");  // only the first tab splits
  EXPECT_EQ(SplitItemText(L"Plain").accel, L"");
  struct Case {
    const wchar_t* text;
    wchar_t want;
  } cases[] = {{L"&open", L'O'}, {L"Save &as", L'A'}, {L"None", 0}, {L"End&", 0}, {L"1&0 name", L'0'}};
  for (const auto& c : cases) EXPECT_EQ(MnemonicOf(c.text), c.want) << int(c.want);
}

TEST(PopupMenuItemRules, LongTextsAreCutToTheBuffer) {
  const std::wstring longText(5000, L'x');
  EXPECT_EQ(CutMenuText(longText).size(), kMenuTextBufferChars - 1);
  EXPECT_EQ(CutMenuText(L"short"), L"short");
}

TEST(PopupMenuItemRules, FindByAccessChar) {
  const std::vector<wchar_t> m = {L'A', L'B', L'A', 0, L'0'};
  struct Case {
    wchar_t ch;
    int after, want;
  } cases[] = {
      {L'a', -1, 0},  {L'a', 0, 2},   {L'a', 2, 0},  // wraps, skipping the start
      {L'b', 1, -1},                                 // the only one is the start itself
      {L'z', -1, -1}, {L'0', -1, -1},                // the digit 0 never matches
      {L'a', 99, 0},                                 // a start beyond the items searches all
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindByAccessChar(m, c.ch, c.after), c.want) << int(c.ch) << " " << c.after;
}

TEST(PopupMenuItemRules, RecentFileTexts) {
  EXPECT_EQ(RecentFileMenuText(1, L"a.pdf"), L"&1 a.pdf");
  EXPECT_EQ(RecentFileMenuText(9, L"a.pdf"), L"&9 a.pdf");
  EXPECT_EQ(RecentFileMenuText(10, L"a.pdf"), L"1&0 a.pdf");
  EXPECT_EQ(RecentFileMenuText(12, L"b.pdf"), L"1&2 b.pdf");
}

using S = MenuSourceItem;
std::vector<MenuSourceItem> FileMenu() {
  return {{S::Command, 100, L"&Open\tCtrl+O"}, {S::Separator, 0, L""}, {S::Separator, 0, L""},
          {S::Command, 0xE110, L"Recent"},     {S::Separator, 0, L""}, {S::Popup, 0, L"&More\tx"},
          {S::Command, 101, L"E&xit"}};
}

std::wstring Shape(const std::vector<BuiltMenuItem>& items) {
  std::wstring s;
  for (const auto& i : items) {
    switch (i.kind) {
      case BuiltMenuItem::Separator:
        s += L"-";
        break;
      case BuiltMenuItem::Popup:
        s += L"P";
        break;
      case BuiltMenuItem::RecentFile:
        s += L"R";
        break;
      case BuiltMenuItem::Command:
        s += L"C";
        break;
    }
  }
  return s;
}

TEST(PopupMenuItemRules, BuildingCollapsesSeparatorsAndExpandsRecentFiles) {
  // Without recent files the placeholder leaves no item and no separator of its own.
  auto items = BuildMenuItems(FileMenu(), {});
  EXPECT_EQ(Shape(items), L"C-PC");
  EXPECT_EQ(items[0].texts.text, L"&Open");
  EXPECT_EQ(items[0].texts.accel, L"Ctrl+O");
  EXPECT_EQ(items[2].texts.text, L"&More");

  std::vector<std::wstring> recent;
  for (int i = 1; i <= 10; ++i) recent.push_back(L"f" + std::to_wstring(i) + L".pdf");
  recent[4].clear();  // an entry without a name is skipped but keeps its number
  items = BuildMenuItems(FileMenu(), recent);
  EXPECT_EQ(Shape(items), L"C-RRRRRRRRR-PC");
  EXPECT_EQ(items[2].id, 0xE110u);
  EXPECT_EQ(items[2].texts.text, L"&1 f1.pdf");
  EXPECT_EQ(items[10].texts.text, L"1&0 f10.pdf");
  EXPECT_EQ(items[10].id, 0xE119u);
}

TEST(PopupMenuItemRules, RecentFilesStopAtTheLastRecentId) {
  std::vector<std::wstring> recent(40, L"x.pdf");
  auto items = BuildMenuItems({{S::Command, 0xE110, L""}}, recent);
  ASSERT_EQ(items.size(), 17u);  // sixteen entries and the separator
  EXPECT_EQ(items[15].id, kRecentFileLastId);
}

TEST(PopupMenuItemRules, CommandsTheProfileDoesNotKnowAreDropped) {
  auto keep = [](uint32_t id, void*) { return id != 100; };
  auto items = BuildMenuItems(FileMenu(), {}, keep);
  // The leading separator goes with the command before it only in the layout pass.
  EXPECT_EQ(Shape(items), L"-PC");
}

TEST(PopupMenuItemRules, SystemCommandStatesFollowTheWindow) {
  SystemCommandWindow normal;
  normal.minimizeBox = normal.maximizeBox = true;
  SystemCommandWindow minimized = normal, maximized = normal, bare;
  minimized.minimized = true;
  maximized.maximized = true;
  bare.closeGrayed = true;
  bare.contextHelp = true;
  //                        size move min max close restore help
  const uint32_t ids[] = {0xF000, 0xF010, 0xF020, 0xF030, 0xF060, 0xF120, 0xF180};
  struct Case {
    const char* name;
    SystemCommandWindow w;
    int want[7];
  } cases[] = {
      {"normal", normal, {1, 1, 1, 1, 1, 0, 0}},
      {"minimised", minimized, {0, 0, 0, 1, 1, 1, 0}},
      {"maximised", maximized, {0, 0, 1, 0, 1, 1, 0}},
      {"no boxes, close grayed, help", bare, {1, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases)
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SystemCommandEnabled(ids[i], c.w), c.want[i]) << c.name << " " << i;
  // Other system commands (the task list, for example) keep their state.
  EXPECT_EQ(SystemCommandEnabled(0xF130, normal), -1);
}

}  // namespace
}  // namespace kv::toolkit
