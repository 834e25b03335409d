#include "toolkit/bars/rules/MenuBarRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

using A = MenuBarKeyAction;

MenuBarKey Key(unsigned vk, bool down, bool altHeld = false) {
  MenuBarKey k;
  k.vk = vk;
  k.down = down;
  k.altHeld = altHeld;
  k.system = altHeld || vk == vkey::kMenu;
  return k;
}

MenuBarKeyContext Frame() {
  MenuBarKeyContext c;
  c.hasButtons = true;
  c.mdiMode = true;
  return c;
}

// Runs a sequence the way the hook sees it, keeping the shared Alt flag and keyboard mode.
struct Bar {
  MenuBarKeyContext ctx = Frame();
  std::vector<A> actions;
  void Feed(const MenuBarKey& k) {
    const MenuBarKeyDecision d = DecideMenuBarKey(ctx, k);
    if (d.altInterrupted >= 0) ctx.altInterrupted = d.altInterrupted != 0;
    if (d.action == A::kEnterKeyboardMode) ctx.keyboardMode = true;
    if (d.action == A::kLeaveKeyboardMode || d.leaveKeyboardMode) ctx.keyboardMode = false;
    if (d.action == A::kMnemonic) {
      // a letter that is no mnemonic: the bars were searched in vain
      const MnemonicOutcome m = MnemonicResult(true, ctx.keyboardMode, false, false, true);
      if (m.altInterrupted >= 0) ctx.altInterrupted = m.altInterrupted != 0;
    }
    actions.push_back(d.action);
  }
};

TEST(MenuBarRules, AltAloneEntersKeyboardModeOnlyWhenUnbroken) {
  Bar plain;
  plain.Feed(Key(vkey::kMenu, true));
  plain.Feed(Key(vkey::kMenu, false));
  EXPECT_EQ(plain.actions.back(), A::kEnterKeyboardMode);
  EXPECT_TRUE(plain.ctx.keyboardMode);
  // Alt again, down then up, leaves it.
  plain.Feed(Key(vkey::kMenu, true, true));
  plain.Feed(Key(vkey::kMenu, false));
  EXPECT_EQ(plain.actions.back(), A::kLeaveKeyboardMode);
  EXPECT_FALSE(plain.ctx.keyboardMode);

  Bar letter;  // Alt, a letter no button has, Alt released
  letter.Feed(Key(vkey::kMenu, true));
  letter.Feed(Key('Q', true, true));
  letter.Feed(Key('Q', false, true));
  letter.Feed(Key(vkey::kMenu, false));
  EXPECT_EQ(letter.actions.back(), A::kNone);
  EXPECT_FALSE(letter.ctx.keyboardMode);

  Bar deactivated;  // the activation change marks the press used (set by the hook)
  deactivated.Feed(Key(vkey::kMenu, true));
  deactivated.ctx.altInterrupted = true;
  deactivated.Feed(Key(vkey::kMenu, false));
  EXPECT_FALSE(deactivated.ctx.keyboardMode);

  // A dropped combo list, print preview, a locked bar, an open button menu, no buttons, Ctrl:
  // Alt does nothing.
  for (int i = 0; i < 6; ++i) {
    Bar b;
    b.ctx.dropped = i == 0;
    b.ctx.preview = i == 1;
    b.ctx.locked = i == 2;
    b.ctx.buttonMenuTracked = i == 3;
    b.ctx.hasButtons = i != 4;
    MenuBarKey down = Key(vkey::kMenu, true), up = Key(vkey::kMenu, false);
    down.ctrl = up.ctrl = i == 5;
    b.Feed(down);
    b.Feed(up);
    EXPECT_FALSE(b.ctx.keyboardMode) << i;
  }
}

TEST(MenuBarRules, KeyboardModeKeys) {
  MenuBarKeyContext c = Frame();
  c.keyboardMode = true;
  struct Case {
    unsigned vk;
    bool down;
    A action;
    bool consumed;
  } cases[] = {
      {vkey::kRight, true, A::kMoveRight, true},
      {vkey::kLeft, true, A::kMoveLeft, true},
      {vkey::kEscape, true, A::kLeaveKeyboardMode, true},
      {vkey::kReturn, true, A::kOpenHighlighted, true},
      {vkey::kDown, true, A::kOpenHighlighted, true},
      {vkey::kRight, false, A::kNone, true},
      {'F', true, A::kMnemonic, true},
      {'F', false, A::kNone, true},
      {0x79 /* F10 */, true, A::kMnemonic, true},
  };
  for (const Case& k : cases) {
    const MenuBarKeyDecision d = DecideMenuBarKey(c, Key(k.vk, k.down));
    EXPECT_EQ(d.action, k.action) << k.vk;
    EXPECT_EQ(d.consumed, k.consumed) << k.vk;
  }
  // Outside keyboard mode arrows and letters pass; F10 never activates the bar.
  c.keyboardMode = false;
  for (unsigned vk : {vkey::kRight, unsigned('F'), 0x79u})
    EXPECT_FALSE(DecideMenuBarKey(c, Key(vk, true)).consumed);
  EXPECT_EQ(DecideMenuBarKey(c, Key('F', true, true)).action, A::kMnemonic);

  // Right on the last button wraps to the first, Left on the first to the last.
  EXPECT_EQ(WrapHighlightIndex(5, 5), 0);
  EXPECT_EQ(WrapHighlightIndex(-1, 5), 4);
  EXPECT_EQ(WrapHighlightIndex(2, 5), 2);
  EXPECT_EQ(WrapHighlightIndex(0, 0), -1);
}

TEST(MenuBarRules, AltSpaceAndAltMinus) {
  MenuBarKeyContext c = Frame();
  MenuBarKeyDecision d = DecideMenuBarKey(c, Key(vkey::kSpace, true, true));
  EXPECT_EQ(d.action, A::kOpenFrameSystemMenu);
  EXPECT_TRUE(d.consumed);
  EXPECT_TRUE(DecideMenuBarKey(c, Key(vkey::kSpace, false, true)).consumed);  // its release too

  c.hasActiveChild = true;
  EXPECT_EQ(DecideMenuBarKey(c, Key(vkey::kOemMinus, true, true)).action, A::kOpenChildSystemMenu);
  c.docButtonFirst = true;
  EXPECT_EQ(DecideMenuBarKey(c, Key(vkey::kSubtract, true, true)).action, A::kOpenDocButtonMenu);
  c.hasActiveChild = false;
  d = DecideMenuBarKey(c, Key(vkey::kOemMinus, true, true));
  EXPECT_EQ(d.action, A::kNone);
  EXPECT_EQ(d.altInterrupted, 1);

  c.activeIsFrameOrNotPopup = false;  // a popup window of the frame is active
  d = DecideMenuBarKey(c, Key(vkey::kSpace, true, true));
  EXPECT_TRUE(d.consumed);
  EXPECT_EQ(d.action, A::kNone);

  MenuBarKeyContext dialog = Frame();  // a standalone bar leaves Alt+Space to the system
  dialog.standalone = true;
  dialog.mdiMode = false;
  EXPECT_EQ(DecideMenuBarKey(dialog, Key(vkey::kSpace, true, true)).action, A::kMnemonic);
  MenuBarKeyContext sdi = Frame();  // Alt+Minus is an MDI key only
  sdi.mdiMode = false;
  EXPECT_EQ(DecideMenuBarKey(sdi, Key(vkey::kOemMinus, true, true)).action, A::kMnemonic);
}

TEST(MenuBarRules, MnemonicsSearchTheMenuBarFirstThenTheToolBars) {
  const std::vector<std::vector<wchar_t>> bars = {{L'F', L'E', L'W'}, {0, L'P'}, {L'P', L'F'}};
  EXPECT_EQ(FindMnemonic(bars, L'E').bar, 0);
  const MnemonicHit tool = FindMnemonic(bars, L'P');
  EXPECT_EQ(tool.bar, 1);
  EXPECT_EQ(tool.button, 1);
  EXPECT_EQ(FindMnemonic(bars, L'F').bar, 0);
  EXPECT_EQ(FindMnemonic(bars, L'Z').bar, -1);
  EXPECT_EQ(FindMnemonic(bars, 0).bar, -1);

  MnemonicOutcome m = MnemonicResult(false, false, false, false, true);
  EXPECT_FALSE(m.consumed);
  EXPECT_EQ(m.altInterrupted, 1);
  EXPECT_TRUE(MnemonicResult(false, true, false, false, true).consumed);  // keyboard mode keeps it
  m = MnemonicResult(true, false, true, false, false);  // a tool-bar button delivered its command
  EXPECT_TRUE(m.consumed);
  EXPECT_EQ(m.altInterrupted, 0);
  EXPECT_EQ(MnemonicResult(true, false, true, true, false).altInterrupted, 1);  // a menu opened: Alt used
}

TEST(MenuBarRules, MenuToMenuMovesThroughTheSystemMenus) {
  MenuNavContext c;
  c.mdiMode = true;
  c.firstVisible = 0;
  c.lastVisible = 2;
  // Right from the last menu: the frame's system menu.
  c.tracked = 2;
  c.nextVisible = 0;
  MenuNavPlan p = PlanFrameMenuMove(c, true);
  EXPECT_EQ(p.first, MenuNavStep::kOpenFrameSystemMenu);
  EXPECT_TRUE(p.passWhenNoneOpened);
  // Right again, from the frame's system menu the bar opened: the first menu.
  c.tracked = -1;
  c.systemMenuByBar = true;
  p = PlanFrameMenuMove(c, true);
  EXPECT_EQ(p.first, MenuNavStep::kNone);
  EXPECT_EQ(p.buttonWhenNoneOpened, 0);
  // ... through the child's system menu when a child is active.
  c.hasActiveChild = true;
  p = PlanFrameMenuMove(c, true);
  EXPECT_EQ(p.first, MenuNavStep::kOpenChildSystemMenu);
  // A system menu the bar did not open is left alone.
  c.systemMenuByBar = false;
  p = PlanFrameMenuMove(c, true);
  EXPECT_EQ(p.first, MenuNavStep::kNone);
  EXPECT_EQ(p.buttonWhenNoneOpened, -1);
  EXPECT_FALSE(p.passWhenNoneOpened);
  // Left from the first menu with a child: the child's system menu, then the frame's.
  c.tracked = 0;
  c.nextVisible = 2;
  p = PlanFrameMenuMove(c, false);
  EXPECT_EQ(p.first, MenuNavStep::kOpenChildSystemMenu);
  EXPECT_EQ(p.second, MenuNavStep::kOpenFrameSystemMenu);
  // Without system menus of the toolkit the move wraps; locked it stays.
  c.replaceFrameSystemMenu = false;
  EXPECT_EQ(PlanFrameMenuMove(c, false).buttonWhenNoneOpened, 2);
  c.locked = true;
  p = PlanFrameMenuMove(c, false);
  EXPECT_EQ(p.first, MenuNavStep::kNone);
  EXPECT_EQ(p.buttonWhenNoneOpened, -1);
  // In between: the neighbour; in preview nothing.
  c.locked = false;
  c.tracked = 1;
  c.nextVisible = 2;
  EXPECT_EQ(PlanFrameMenuMove(c, true).buttonWhenNoneOpened, 2);
  c.preview = true;
  EXPECT_EQ(PlanFrameMenuMove(c, true).buttonWhenNoneOpened, -1);

  // From the child's system menu: Left to the frame's, Right to the first menu.
  MenuNavContext child;
  child.tracked = -1;
  child.systemMenuByBar = true;
  child.firstVisible = 1;
  EXPECT_EQ(PlanChildMenuMove(child, false).first, MenuNavStep::kOpenFrameSystemMenu);
  EXPECT_EQ(PlanChildMenuMove(child, true).buttonWhenNoneOpened, 1);
  child.systemMenuByBar = false;
  EXPECT_EQ(PlanChildMenuMove(child, true).buttonWhenNoneOpened, -1);
}

TEST(MenuBarRules, WindowListTextIgnoresAmpersandsAndSpaces) {
  EXPECT_EQ(NormalizeMenuText(L"&Window"), L"Window");
  EXPECT_EQ(NormalizeMenuText(L"  Win&dow \t"), L"Window");
  EXPECT_EQ(NormalizeMenuText(L"& Window&"), L"Window");  // a space freed by a removed "&" is trimmed too
  EXPECT_EQ(NormalizeMenuText(L"&&&"), L"");
  EXPECT_EQ(NormalizeMenuText(L""), L"");
}

}  // namespace
}  // namespace kv::toolkit
