// The menu bar's keyboard rules without windows: what a key message that reaches the bar's hook
// does (Alt alone, Alt+Space and Alt+Minus, mnemonics, keyboard-mode moves), which bar answers
// a mnemonic, where an open menu goes when Left or Right leaves it at its edge (into and out of
// the system menus), and the text that names the window-list popup.
#pragma once

#include <string>
#include <vector>

namespace kv::toolkit {

// Virtual key codes the rules look at (the system's values).
namespace vkey {
constexpr unsigned kReturn = 0x0D, kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20, kLeft = 0x25, kUp = 0x26,
                   kRight = 0x27, kDown = 0x28, kSubtract = 0x6D, kOemMinus = 0xBD;
}

// The state the bar and the system are in when a key message arrives.
struct MenuBarKeyContext {
  bool standalone = false;  // the bar lives outside a frame (a dialog)
  bool mdiMode = false;
  bool keyboardMode = false;       // a button carries the keyboard highlight
  bool locked = false;             // the bar is stretched in its row
  bool preview = false;            // the frame shows a print preview
  bool dropped = false;            // the focus is in a drop-down combo box whose list is open
  bool altInterrupted = false;     // the current Alt press was used for something else
  bool buttonMenuTracked = false;  // a tool-bar button's menu is open
  bool hasButtons = false;
  bool activeIsFrameOrNotPopup = true;  // the active window is the frame, or no popup window
  bool hasActiveChild = false;          // an active MDI child
  bool docButtonFirst = false;          // button 0 is the MDI document button
};

struct MenuBarKey {
  unsigned vk = 0;
  bool down = true;     // WM_KEYDOWN or WM_SYSKEYDOWN
  bool system = false;  // WM_SYSKEYDOWN or WM_SYSKEYUP
  bool ctrl = false, shift = false;
  bool altHeld = false;  // the context bit of the message
};

enum class MenuBarKeyAction {
  kNone,               // nothing to do beyond the answer
  kEnterKeyboardMode,  // Alt released alone: the first button takes the highlight
  kLeaveKeyboardMode,
  kOpenFrameSystemMenu,  // first item selected
  kOpenChildSystemMenu,
  kOpenDocButtonMenu,  // the child's system menu through the document button
  kMnemonic,           // turn the key into a character and look for its button
  kOpenHighlighted,    // Enter, Up, Down: open (or for Enter click) the highlighted button
  kMoveLeft,
  kMoveRight,
};

struct MenuBarKeyDecision {
  MenuBarKeyAction action = MenuBarKeyAction::kNone;
  bool consumed = false;
  int altInterrupted = -1;         // the new value of the shared flag: 0 or 1, -1 unchanged
  bool leaveKeyboardMode = false;  // before the action (Alt+Space, Alt+Minus)
};

// One key message given to the bar's hook (keyboard messages only).
MenuBarKeyDecision DecideMenuBarKey(const MenuBarKeyContext& ctx, const MenuBarKey& key);

// After a mnemonic key became a character (or none) and the bars were searched: whether the
// message is consumed and the new value of the shared Alt flag (-1 unchanged): a menu opened by
// the mnemonic marks the Alt press used; a plain button's command leaves it as whether Alt is
// still down (altDownNow).
struct MnemonicOutcome {
  bool consumed = false;
  int altInterrupted = -1;
};
MnemonicOutcome MnemonicResult(bool hasCharacter, bool keyboardMode, bool found, bool foundOpensMenu,
                               bool altDownNow);

// The bar and button that answer a mnemonic: the menu bar's own buttons (bar 0) first, then the
// other tool bars in order. Each bar lists its buttons' upper-cased mnemonics (0 for a button
// that has none or does not count). bar -1 when none has it.
struct MnemonicHit {
  int bar = -1;
  int button = -1;
};
MnemonicHit FindMnemonic(const std::vector<std::vector<wchar_t>>& bars, wchar_t upper);

// Keyboard-mode Left and Right: the next visible button's index kept in range with wrap-around.
int WrapHighlightIndex(int candidate, int count);

// Where an open menu goes when Left (forward false) or Right leaves it at its edge.
enum class MenuNavStep { kNone, kOpenChildSystemMenu, kOpenFrameSystemMenu };
struct MenuNavPlan {
  // Tried in order; the first that opens ends the move (consumed).
  MenuNavStep first = MenuNavStep::kNone, second = MenuNavStep::kNone;
  bool passWhenNoneOpened = false;  // not consumed when the tries opened nothing
  int buttonWhenNoneOpened = -1;    // else this button's menu opens (-1 nothing)
};
struct MenuNavContext {
  bool standalone = false;
  bool mdiMode = false;
  bool hasActiveChild = false;
  bool hasMdiButtons = true;
  bool locked = false;
  bool preview = false;
  bool systemMenuByBar = false;        // the open system menu was opened by the bar
  bool replaceFrameSystemMenu = true;  // option 0x20
  bool replaceChildSystemMenu = true;  // option 0x40
  int tracked = -1;                    // the tracked button, -1 while a system menu is open
  int firstVisible = -1, lastVisible = -1;
  int nextVisible = -1;  // the next (or previous) visible button from tracked
};
// A menu owned by the frame (the bar's buttons' menus and the frame's system menu).
MenuNavPlan PlanFrameMenuMove(const MenuNavContext& ctx, bool forward);
// The hooked MDI child's system menu.
MenuNavPlan PlanChildMenuMove(const MenuNavContext& ctx, bool forward);

// A menu item text as the window-list popup name compares it: trimmed on both sides, every "&"
// removed, again until no "&" is left.
std::wstring NormalizeMenuText(const std::wstring& text);

}  // namespace kv::toolkit
