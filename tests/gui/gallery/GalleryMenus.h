// The toolkit gallery's menus page, shared with the tests that drive it: the menu resource,
// its command ids and the keys that open the page's other popups. The page's title ends with
// the last delivered command or colour notification, so that a test reads it from outside.
#pragma once

namespace gallery {

constexpr unsigned kMenusResource = 300;
// The context menu's commands.
constexpr unsigned kCmdOpen = 40001, kCmdSave = 40002, kCmdChecked = 40003, kCmdRadio = 40004,
                   kCmdShared1 = 40005, kCmdShared2 = 40006, kCmdInner = 40007, kCmdOwnerDrawn = 40008,
                   kCmdExit = 40009, kCmdRare = 40010;
// The in-place edit menu's items: a zoom edit that takes up to three digits, a locked edit
// whose validator refuses every change, a font edit with a list below it, and a command.
constexpr unsigned kCmdZoom = 40011, kCmdLocked = 40012, kCmdFont = 40013, kCmdApply = 40014;
// The page's keys: T a menu taller than the screen, S a short menu whose rarely used command
// comes from usage counts, C the colour popup at the cursor, E the in-place edit menu.
constexpr unsigned kKeyTallMenu = 'T', kKeyShortMenu = 'S', kKeyColorPopup = 'C', kKeyEditMenu = 'E';
// The commands page's key: the usage of its profile in the title.
constexpr unsigned kKeyUsage = 'U';

}  // namespace gallery
