// The popup menu's item model without windows: the tracking flags, text splits and
// mnemonics, the search by access character, the recent-file texts and the items that a
// Windows menu yields (separators collapsed, the recent-file placeholders expanded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::toolkit {

// Tracking flags of TrackPopupMenu.
enum : uint32_t {
  kTpmAlignMask = 0x000F,
  kTpmCombine = 0x0010,
  kTpmCombineDefault = 0x0020,
  kTpmSelectFirst = 0x0040,
  kTpmModalLoop = 0x0080,
  kTpmShowAll = 0x0100,
  kTpmNoDelivery = 0x0200,
  kTpmNoCmdUI = 0x0400,
  kTpmOwnerDraw = 0x0800,
  kTpmNoShadow = 0x1000,
  kTpmHelpMode = 0x2000,
  kTpmNoTracking = 0x4000,
  kTpmNoAnimation = 0x8000,
};

// The flags a tracked popup keeps: help mode follows the owner's frame; an untracked popup
// drops alignment-free extras (0x08F0) and takes 0x1700; help mode shows every item.
uint32_t NormaliseTrackFlags(uint32_t flags, bool ownerFrameInHelpMode);

// Menu texts are read into a buffer of this many characters (the terminator included);
// longer texts are cut.
constexpr size_t kMenuTextBufferChars = 1024;
std::wstring CutMenuText(const std::wstring& text);

// A text given with a tab: the part before the first tab is the text, the rest the
// accelerator text; without a tab the accelerator is empty.
struct ItemTexts {
  std::wstring text;
  std::wstring accel;
};
ItemTexts SplitItemText(const std::wstring& text);

// The upper-cased character after the first '&', 0 when there is none or '&' ends the text.
wchar_t MnemonicOf(const std::wstring& text);

// The next index after startAfter (wrapping, the start item itself skipped) whose mnemonic
// equals the upper-cased character; -1 when none. The digit 0 never matches: the tenth
// recent file's mnemonic 0 would otherwise take every press of that key.
int FindByAccessChar(const std::vector<wchar_t>& mnemonics, wchar_t ch, int startAfter);

// The menu text of recent file i (1-based): "&i name" up to 9, "<i/10>&<i%10> name" above.
std::wstring RecentFileMenuText(int index, const std::wstring& name);

// Recent-file commands take the ids 0xE110 to 0xE11F in a menu resource; entry i of the list
// is command 0xE10F + i.
constexpr uint32_t kRecentFileFirstId = 0xE110;
constexpr uint32_t kRecentFileLastId = 0xE11F;
bool IsRecentFileId(uint32_t id);

// One position of a Windows menu as read for building.
struct MenuSourceItem {
  enum Kind { Separator, Command, Popup } kind = Command;
  uint32_t id = 0;
  std::wstring text;
};

// One item built from it. Popup items keep the index of their source position (the caller
// builds their sub-popup from it); recent-file items carry their entry number (1-based).
struct BuiltMenuItem {
  enum Kind { Separator, Command, Popup, RecentFile } kind = Command;
  uint32_t id = 0;
  ItemTexts texts;
  int sourceIndex = -1;
  int recentIndex = 0;
};

// The items a menu yields: recent-file placeholders are not copied, a separator right after
// another kept separator is dropped, and when recent files are given they are inserted where
// the first placeholder was, followed by a separator. Texts are cut and split at their tab.
// keep (may be null) says whether a command stays (the command profile knows it).
std::vector<BuiltMenuItem> BuildMenuItems(const std::vector<MenuSourceItem>& source,
                                          const std::vector<std::wstring>& recentFiles,
                                          bool (*keep)(uint32_t id, void* ctx) = nullptr,
                                          void* ctx = nullptr);

// What the enabled state of a system command (0xF000..0xF1EF) depends on: its target
// window's placement and styles.
struct SystemCommandWindow {
  bool minimized = false, maximized = false;
  bool minimizeBox = false, maximizeBox = false;
  bool closeGrayed = false;  // the window's own system menu shows close grayed or disabled
  bool contextHelp = false;  // WS_EX_CONTEXTHELP
};
// Enabled or not for size, move, minimise, maximise, close, restore and context help; the
// other system commands keep their state (answer -1).
int SystemCommandEnabled(uint32_t command, const SystemCommandWindow& w);

// The MDI window list: child i (1-based, at most 9 listed) reads "&i title"; a tenth child
// adds the "More Windows" command.
constexpr uint32_t kMdiFirstWindowId = 0xFF00;
constexpr uint32_t kMdiMoreWindowsId = 0xFF09;
constexpr int kMdiListedWindows = 9;
std::wstring MdiWindowMenuText(int index, const std::wstring& title);

}  // namespace kv::toolkit
