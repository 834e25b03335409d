/*
 * Decides what the menu bar does with a key and where an open menu moves next, returning plans for
 * the caller to carry out. A key goes through the decision function first; when that answers with
 * the mnemonic action, the caller looks up the character and asks for the outcome, which replaces
 * the first answer's view of the Alt flag. That flag is the state shared across messages: pressing
 * Alt clears it, other uses of the press set it, and releasing Alt enters keyboard mode only while
 * it is clear. The menu moves are planned separately for menus of the frame and of an MDI child.
 */
#include "toolkit/bars/rules/MenuBarRules.h"

#include <cwctype>

namespace kv::toolkit {

namespace {

bool IsNavigationKey(unsigned vk) {
  return vk == vkey::kLeft || vk == vkey::kRight || vk == vkey::kUp || vk == vkey::kDown ||
         vk == vkey::kReturn || vk == vkey::kEscape;
}

MenuBarKeyDecision Pass() { return {}; }

MenuBarKeyDecision Consume(MenuBarKeyAction action = MenuBarKeyAction::kNone) {
  MenuBarKeyDecision d;
  d.action = action;
  d.consumed = true;
  return d;
}

}  // namespace

// The order of the tests matters: Alt alone, then the system-menu keys, then the locked, preview
// and drop-down exits, then mnemonics, and navigation last.
MenuBarKeyDecision DecideMenuBarKey(const MenuBarKeyContext& ctx, const MenuBarKey& key) {
  // Alt alone.
  if (key.vk == vkey::kMenu && !key.ctrl && !key.shift) {
    if (ctx.locked || ctx.preview || ctx.dropped) return Pass();
    if (!ctx.keyboardMode) {
      if (key.down) {
        // Clears the flag but lets the message through, so the rest of the system still sees the
        // Alt press.
        MenuBarKeyDecision d;
        d.altInterrupted = 0;  // a fresh sequence
        return d;
      }
      if (!ctx.altInterrupted && !ctx.buttonMenuTracked && ctx.hasButtons)
        return Consume(MenuBarKeyAction::kEnterKeyboardMode);
      return Pass();
    }
    // Both halves of the Alt press are swallowed in keyboard mode, and the mode ends on the
    // release.
    return key.down ? Consume() : Consume(MenuBarKeyAction::kLeaveKeyboardMode);
  }

  // Alt+Space and, in MDI mode, Alt+Minus.
  const bool minus = key.vk == vkey::kSubtract || key.vk == vkey::kOemMinus;
  // Stands before the locked test, so a locked bar still consumes these keys, though it opens
  // nothing. The release is consumed as well, and only the press acts.
  if (key.altHeld && !ctx.standalone && (key.vk == vkey::kSpace || (ctx.mdiMode && minus))) {
    MenuBarKeyDecision d = Consume();
    if (!key.down || ctx.locked || !ctx.activeIsFrameOrNotPopup) return d;
    d.leaveKeyboardMode = true;
    if (key.vk == vkey::kSpace) {
      d.action = MenuBarKeyAction::kOpenFrameSystemMenu;
    } else if (key.system) {
      // With no child to open a menu for, the press still counts as used, so letting go of Alt
      // afterwards does not enter keyboard mode.
      if (!ctx.hasActiveChild)
        d.altInterrupted = 1;
      else
        d.action = ctx.docButtonFirst ? MenuBarKeyAction::kOpenDocButtonMenu
                                      : MenuBarKeyAction::kOpenChildSystemMenu;
    }
    return d;
  }

  if (ctx.locked) return Pass();
  if (ctx.preview || ctx.dropped) return Pass();

  // Mnemonics: with Alt held, or in keyboard mode any key that does not move the highlight.
  if (key.altHeld || (ctx.keyboardMode && !IsNavigationKey(key.vk)))
    return key.down ? Consume(MenuBarKeyAction::kMnemonic) : Consume();

  // Only the six navigation keys without Alt get this far in keyboard mode; other keys went to the
  // mnemonic test above.
  if (ctx.keyboardMode) {
    if (!key.down) return Consume();
    switch (key.vk) {
      case vkey::kReturn:
      case vkey::kUp:
      case vkey::kDown:
        return Consume(MenuBarKeyAction::kOpenHighlighted);
      case vkey::kEscape:
        return Consume(MenuBarKeyAction::kLeaveKeyboardMode);
      case vkey::kLeft:
        return Consume(MenuBarKeyAction::kMoveLeft);
      case vkey::kRight:
        return Consume(MenuBarKeyAction::kMoveRight);
      default:
        break;
    }
  }
  return Pass();
}

MnemonicOutcome MnemonicResult(bool hasCharacter, bool keyboardMode, bool found, bool foundOpensMenu,
                               bool altDownNow) {
  MnemonicOutcome r;
  // A key without a character is swallowed only in keyboard mode; otherwise it goes on to the
  // application. Either way the Alt press counts as used.
  if (!hasCharacter) {
    r.altInterrupted = 1;
    r.consumed = keyboardMode;
    return r;
  }
  if (!found) {
    r.altInterrupted = 1;
    return r;
  }
  r.consumed = true;
  // A menu opened by the mnemonic used the Alt press: its release (which may come before the
  // menu's own keyboard handling is in place) must not start the keyboard mode.
  r.altInterrupted = foundOpensMenu || altDownNow ? 1 : 0;
  return r;
}

MnemonicHit FindMnemonic(const std::vector<std::vector<wchar_t>>& bars, wchar_t upper) {
  // Zero marks buttons without a mnemonic, so searching for it would hit the first of those.
  if (!upper) return {};
  for (size_t b = 0; b < bars.size(); ++b)
    for (size_t i = 0; i < bars[b].size(); ++i)
      if (bars[b][i] == upper) return {int(b), int(i)};
  return {};
}

// With three buttons, -1 becomes 2 and 3 becomes 0; with no buttons the answer is -1.
int WrapHighlightIndex(int candidate, int count) {
  if (count <= 0) return -1;
  if (candidate < 0) return count - 1;
  if (candidate >= count) return 0;
  return candidate;
}

MenuNavPlan PlanFrameMenuMove(const MenuNavContext& ctx, bool forward) {
  MenuNavPlan p;
  // A system menu is open (no button's menu).
  if (ctx.tracked < 0 && !ctx.preview) {
    if (!ctx.systemMenuByBar) return p;  // consumed without change
    if (!forward) {
      p.buttonWhenNoneOpened = ctx.lastVisible;
      return p;
    }
    // Going right from the frame's system menu tries the child's menu first. If that does not
    // open, the replace option decides between passing the key on and opening the first visible
    // button.
    if (ctx.mdiMode && ctx.hasActiveChild && ctx.hasMdiButtons) {
      p.first = MenuNavStep::kOpenChildSystemMenu;
      if (ctx.replaceChildSystemMenu) {
        p.passWhenNoneOpened = true;
        return p;
      }
    }
    p.buttonWhenNoneOpened = ctx.firstVisible;
    return p;
  }
  // Right on the last visible button wraps through the frame's system menu. A locked bar returns
  // the empty plan, which consumes the key and changes nothing.
  if (forward && !ctx.standalone && ctx.tracked >= 0 && ctx.tracked == ctx.lastVisible) {
    if (ctx.locked) return p;
    p.first = MenuNavStep::kOpenFrameSystemMenu;
    if (ctx.replaceFrameSystemMenu)
      p.passWhenNoneOpened = true;
    else if (!ctx.preview)
      p.buttonWhenNoneOpened = ctx.firstVisible;
    return p;
  }
  // Left on button 0 mirrors this, with the child's system menu tried before the frame's when a
  // child is active.
  if (!forward && !ctx.standalone && ctx.hasMdiButtons && ctx.tracked == 0) {
    if (ctx.locked) return p;
    if (ctx.mdiMode && ctx.hasActiveChild && !ctx.preview) {
      p.first = MenuNavStep::kOpenChildSystemMenu;
      p.second = MenuNavStep::kOpenFrameSystemMenu;
    } else {
      p.first = MenuNavStep::kOpenFrameSystemMenu;
    }
    if (ctx.replaceFrameSystemMenu)
      p.passWhenNoneOpened = true;
    else if (!ctx.preview)
      p.buttonWhenNoneOpened = ctx.lastVisible;
    return p;
  }
  // When the tracked button is the only visible one, next equals tracked and its menu is not
  // opened again.
  if (!ctx.preview && ctx.nextVisible >= 0 && ctx.nextVisible != ctx.tracked)
    p.buttonWhenNoneOpened = ctx.nextVisible;
  return p;
}

MenuNavPlan PlanChildMenuMove(const MenuNavContext& ctx, bool forward) {
  MenuNavPlan p;
  if (!forward) {
    if (ctx.locked) return p;
    p.first = MenuNavStep::kOpenFrameSystemMenu;
    if (ctx.replaceFrameSystemMenu)
      p.passWhenNoneOpened = true;
    else
      p.buttonWhenNoneOpened = ctx.nextVisible;
    return p;
  }
  // A system menu that the bar did not open is left alone; one that it did open leads to the first
  // visible button.
  if (ctx.tracked < 0 && !ctx.systemMenuByBar) return p;
  p.buttonWhenNoneOpened = ctx.tracked < 0 ? ctx.firstVisible : ctx.nextVisible;
  return p;
}

std::wstring NormalizeMenuText(const std::wstring& text) {
  std::wstring s = text;
  // Removing an ampersand can expose new blanks at the ends: "& File" becomes " File" and needs
  // another trim. Each repeat has dropped at least one character, so the loop ends.
  for (;;) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    s = s.substr(b, e - b);
    std::wstring t;
    t.reserve(s.size());
    for (wchar_t c : s)
      if (c != L'&') t.push_back(c);
    if (t.size() == s.size()) return s;
    s = t;
  }
}

}  // namespace kv::toolkit
