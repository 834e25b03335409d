// The link button's decisions without windows: which address a click opens, the order of the
// three ways of opening it, the registry key of the browser's verb and the texts of the
// failures the shell reports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::toolkit {

enum class LinkOpenWay { kRegisteredBrowser, kInternetShortcut, kShellExecute };

struct LinkOpenPlan {
  std::array<LinkOpenWay, 3> order;
  bool showErrors = false;  // the caller's flag passes on only in the web-address order
};
// Web addresses ("http://", "file://", "www.", "web." in any case) go to the registered
// browser first; anything else to the internet shortcut, then the shell, then the browser.
LinkOpenPlan PlanLinkOpening(std::wstring_view address, bool showErrors);

// The address a click opens: the link address, or the caption without surrounding blanks.
std::wstring LinkAddressToOpen(const std::wstring& linkAddress, const std::wstring& caption);

// The verb's name (0 open, 1 edit, 2 print; others open) and the key below the document
// class that holds its command.
const wchar_t* LinkVerbName(int verb);
std::wstring LinkVerbCommandKey(std::wstring_view documentClass, int verb);

// "Unable to open hyper link:\n" with the description of a shell or WinExec result code.
std::wstring LinkOpenErrorText(unsigned code);

// Link options: 0x01 plain button, 0x02 remember visited, 0x04 visited.
constexpr uint8_t kLinkPlainButton = 0x01, kLinkRememberVisited = 0x02, kLinkVisited = 0x04;
inline bool IsLinkShownVisited(uint8_t options) {
  return (options & (kLinkRememberVisited | kLinkVisited)) == (kLinkRememberVisited | kLinkVisited);
}

}  // namespace kv::toolkit
