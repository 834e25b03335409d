/*
 * Turns a menu description into a flat item list and answers small questions about menu texts,
 * tracking flags and system commands. BuildMenuItems drives the text helpers: source texts are cut
 * and then split at the tab, while recent-file names first get their number and are then cut. The
 * functions keep no state between calls.
 */
#include "toolkit/controls/rules/PopupMenuItemRules.h"

#include <cwctype>

namespace kv::toolkit {

// An untracked popup loses the combine, select-first, modal-loop and owner-draw bits and gains
// show-all, no-delivery, no-command-UI and no-shadow. The owner's help mode is merged in first so
// that the last step sees it whichever side set it.
uint32_t NormaliseTrackFlags(uint32_t flags, bool ownerFrameInHelpMode) {
  if (ownerFrameInHelpMode) flags |= kTpmHelpMode;
  if (flags & kTpmNoTracking) {
    flags &= ~uint32_t(0x08F0);
    flags |= 0x1700;
  }
  if (flags & kTpmHelpMode) flags |= kTpmShowAll;
  return flags;
}

std::wstring CutMenuText(const std::wstring& text) {
  if (text.size() < kMenuTextBufferChars) return text;
  // One place is left for the terminator: 1024 characters come back as 1023.
  return text.substr(0, kMenuTextBufferChars - 1);
}

ItemTexts SplitItemText(const std::wstring& text) {
  const size_t tab = text.find(L'\t');
  if (tab == std::wstring::npos) return {text, {}};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

wchar_t MnemonicOf(const std::wstring& text) {
  const size_t amp = text.find(L'&');
  if (amp == std::wstring::npos || amp + 1 >= text.size()) return 0;
  return wchar_t(std::towupper(wint_t(text[amp + 1])));
}

// The walk ends on the start item, which is skipped: with 3 items and startAfter 1 it tries 2,
// then 0. An out-of-range start becomes -1, which makes index 0 the first candidate. The mnemonics
// must already be upper case, as MnemonicOf returns them.
int FindByAccessChar(const std::vector<wchar_t>& mnemonics, wchar_t ch, int startAfter) {
  const int count = int(mnemonics.size());
  const wchar_t want = wchar_t(std::towupper(wint_t(ch)));
  if (want == 0 || want == L'0' || count == 0) return -1;
  int start = startAfter;
  if (start < -1 || start >= count) start = -1;
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    if (i == startAfter) continue;
    if (mnemonics[size_t(i)] == want) return i;
  }
  return -1;
}

std::wstring RecentFileMenuText(int index, const std::wstring& name) {
  if (index <= 9) return L"&" + std::to_wstring(index) + L" " + name;
  // Entry 12 becomes "1&2 name", so the last digit is the access key.
  return std::to_wstring(index / 10) + L"&" + std::to_wstring(index % 10) + L" " + name;
}

bool IsRecentFileId(uint32_t id) { return id >= kRecentFileFirstId && id <= kRecentFileLastId; }

std::vector<BuiltMenuItem> BuildMenuItems(const std::vector<MenuSourceItem>& source,
                                          const std::vector<std::wstring>& recentFiles,
                                          bool (*keep)(uint32_t id, void* ctx), void* ctx) {
  std::vector<BuiltMenuItem> items;
  // The item position where the first placeholder stood; positions dropped before it do
  // not shift the list.
  int recentAt = -1;
  for (size_t i = 0; i < source.size(); ++i) {
    const MenuSourceItem& src = source[i];
    if (src.kind == MenuSourceItem::Command && IsRecentFileId(src.id)) {
      if (recentAt < 0) recentAt = int(items.size());
      continue;
    }
    BuiltMenuItem item;
    item.id = src.id;
    item.sourceIndex = int(i);
    switch (src.kind) {
      case MenuSourceItem::Separator:
        // The test looks at the last kept item, so a dropped command or placeholder does not
        // separate two separators. Separator, placeholder, separator, command gives separator,
        // command with recentAt 1, and the files later go between those two.
        if (!items.empty() && items.back().kind == BuiltMenuItem::Separator) continue;
        item.kind = BuiltMenuItem::Separator;
        items.push_back(item);
        continue;
      case MenuSourceItem::Popup:
        item.kind = BuiltMenuItem::Popup;
        break;
      case MenuSourceItem::Command:
        if (src.id == 0 || (keep && !keep(src.id, ctx))) continue;
        item.kind = BuiltMenuItem::Command;
        break;
    }
    item.texts = SplitItemText(CutMenuText(src.text));
    items.push_back(std::move(item));
  }
  if (recentAt >= 0) {
    std::vector<BuiltMenuItem> recent;
    int entry = 0;
    for (const std::wstring& name : recentFiles) {
      ++entry;
      // The recent-file commands end at 0xE11F: the list never takes ids beyond them.
      if (entry > int(kRecentFileLastId - kRecentFileFirstId + 1)) break;
      // The entry is already counted here, so an empty name leaves a gap: entry 3 is 0xE112 even
      // when entry 2 is empty.
      if (name.empty()) continue;
      BuiltMenuItem item;
      item.kind = BuiltMenuItem::RecentFile;
      item.id = kRecentFileFirstId - 1 + uint32_t(entry);
      item.recentIndex = entry;
      item.texts.text = CutMenuText(RecentFileMenuText(entry, name));
      recent.push_back(std::move(item));
    }
    if (!recent.empty()) {
      BuiltMenuItem sep;
      sep.kind = BuiltMenuItem::Separator;
      recent.push_back(sep);
      items.insert(items.begin() + recentAt, recent.begin(), recent.end());
    }
  }
  return items;
}

// Codes are compared whole: a value with any of its low four bits set, such as 0xF012, answers -1.
int SystemCommandEnabled(uint32_t command, const SystemCommandWindow& w) {
  switch (command) {
    case 0xF000:  // size
    case 0xF010:  // move
      return !w.minimized && !w.maximized;
    case 0xF020:  // minimise
      return w.minimizeBox && !w.minimized;
    case 0xF030:  // maximise
      return w.maximizeBox && !w.maximized;
    case 0xF060:  // close
      return !w.closeGrayed;
    case 0xF120:  // restore
      return (w.minimizeBox || w.maximizeBox) && (w.minimized || w.maximized);
    case 0xF180:  // context help
      return w.contextHelp;
    default:
      return -1;
  }
}

std::wstring MdiWindowMenuText(int index, const std::wstring& title) {
  return L"&" + std::to_wstring(index) + L" " + title;
}

}  // namespace kv::toolkit
