/*
 * Checks the two word parsers behind the bind commands with tables of accepted and refused
 * spellings.
 */
#include "engine/content/settings/KeyBinding.h"

#include <gtest/gtest.h>

// Modifier bits are shift 1, ctrl 2 and alt 4, and a repeated prefix adds nothing: alt-ctrl-alt
// gives 6. Function keys count from 0x1100, so f29 is 0x1100 + 28 = 0x111C. Mouse buttons run from
// 1 to 32 and may have a leading zero, unlike function keys.
TEST(KeyBindingTest, KeyWords) {
  struct Case {
    const char* word;
    bool ok;
    int code;
    int mods;
  } cases[] = {
      {"x", true, 'x', 0},
      {"ctrl-shift-x", true, 'x', 3},
      {"shift-ctrl-x", true, 'x', 3},
      {"alt-ctrl-alt-space", true, 32, 6},
      {"shift-", false, 0, 0},  // the prefix is taken, leaving no key
      {"-", true, '-', 0},
      {"tab", true, 0x1000, 0},
      {"return", true, 0x1001, 0},
      {"down", true, 0x100D, 0},
      {"pgdn", true, 0x1009, 0},
      {"f1", true, 0x1100, 0},
      {"f9", true, 0x1108, 0},
      {"f10", true, 0x1109, 0},
      {"f29", true, 0x111C, 0},
      {"f35", true, 0x1122, 0},
      {"f", true, 'f', 0},
      {"f36", false, 0, 0},
      {"f0", false, 0, 0},
      {"f01", false, 0, 0},
      {"f100", false, 0, 0},
      {"mousePress1", true, 0x2001, 0},
      {"mousePress05", true, 0x2005, 0},
      {"ctrl-mouseRelease32", true, 0x2120, 2},
      {"mousePress33", false, 0, 0},
      {"mousePress0", false, 0, 0},
      {"mousePress", false, 0, 0},
      {"mousePress123", false, 0, 0},
      {"Tab", false, 0, 0},
      {"xy", false, 0, 0},
      {"", false, 0, 0},
      {"\x7F", false, 0, 0},
      {"\xE9", false, 0, 0},
  };
  for (const Case& c : cases) {
    // -1 matches no expected value, so a parser that succeeds without setting its outputs is
    // noticed.
    int code = -1;
    int mods = -1;
    bool ok = KeyBinding::parseKeyWord(c.word, &code, &mods);
    EXPECT_EQ(ok, c.ok) << c.word;
    // Outputs are compared only after success; on failure their values are not specified here.
    if (ok && c.ok) {
      EXPECT_EQ(code, c.code) << c.word;
      EXPECT_EQ(mods, c.mods) << c.word;
    }
  }
}

// Names combine as bits, so a repeated name changes nothing, and "any" must stand alone because it
// means 0.
TEST(KeyBindingTest, ContextWords) {
  struct Case {
    const char* word;
    bool ok;
    int context;
  } cases[] = {
      {"any", true, 0},
      {"fullScreen", true, 0x1},
      {"fullScreen,continuous", true, 0x5},
      {"scrLockOff,scrLockOn,mainWin", true, 0x380},
      {"window,window", true, 0x2},
      {"fullScreen,", false, 0},
      {"fullScreenx", false, 0},
      {"any,window", false, 0},
      {"window,any", false, 0},
      {",window", false, 0},
      {"", false, 0},
      {"Window", false, 0},
  };
  for (const Case& c : cases) {
    int context = -1;
    bool ok = KeyBinding::parseContextWord(c.word, &context);
    EXPECT_EQ(ok, c.ok) << c.word;
    if (ok && c.ok) {
      EXPECT_EQ(context, c.context) << c.word;
    }
  }
}
