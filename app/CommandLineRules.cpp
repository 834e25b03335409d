/*
 * Fills one CommandLineValues record by walking the same arguments several times, each walk
 * picking out its own switches and passing over the rest. The record is the only state the steps
 * share, and parseViewerCommandLine fixes their order: the value pass 1 puts in launcherArgument
 * may end the parse at once, and readPass3 may end it later. finishShellCommand then joins the
 * file name found by readShellCommand with the URL and keys found by readPass3.
 */
#include "app/CommandLineRules.h"

#include "shell/WindowHelperRules.h"
#include "services/settings/SettingsRules.h"

namespace kv::app {

const wchar_t kLauncherArgument[] = L"\uB7F0\uCC98";

namespace {

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Also true for empty text, so an empty cookie goes through the decoder too.
bool allHexDigits(std::wstring_view text) {
  for (wchar_t c : text) {
    if (hexDigitValue(c) < 0) return false;
  }
  return true;
}

}  // namespace

std::wstring lowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

std::wstring stripQuotes(std::wstring_view text) {
  // The range [b, e) is kept. The second loop stops at b, so text made only of quotes gives an
  // empty string; quotes in the middle stay.
  size_t b = 0, e = text.size();
  while (b < e && text[b] == L'"') ++b;
  while (e > b && text[e - 1] == L'"') --e;
  return std::wstring(text.substr(b, e - b));
}

void readPass1(const std::vector<std::wstring>& args, CommandLineValues& v) {
  for (size_t i = 1; i < args.size(); ++i) {
    // Once argument 1 is stored as the launcher's, later arguments keep their typed case, so
    // launchMode from argument 4 is then stored as typed.
    const std::wstring arg = v.launcherArgument == kLauncherArgument ? args[i] : lowerAscii(args[i]);
    if (lowerAscii(arg) == L"/single") {
      v.singleInstanceMode = true;
    } else if (startsWith(arg, L"/setdefaultviewer")) {
      v.setDefaultViewer = true;
    } else if (i == 1) {
      // Positions count only for arguments that matched no switch above: with "/single" in place
      // 1, launcherArgument stays empty.
      v.launcherArgument = arg;
    } else if (i == 4) {
      v.launchMode = arg;
    }
  }
}

void readPass2(const std::vector<std::wstring>& args, CommandLineValues& v) {
  for (size_t i = 1; i < args.size(); ++i) {
    // Values are cut from this lower-cased copy, so the language and skin folder come out
    // lower-cased; readPass3 cuts its values from the typed text instead.
    const std::wstring arg = lowerAscii(args[i]);
    std::wstring_view a(arg);
    if (startsWith(a, L"/lang:")) {
      std::wstring value = stripQuotes(a.substr(6));
      // An empty value leaves an earlier override standing.
      if (!value.empty()) v.languageOverride = value;
    } else if (startsWith(a, L"/register")) {
    } else if (startsWith(a, L"/dirskin:")) {
      v.hasSkinFolder = true;
      v.skinFolder = stripQuotes(a.substr(9));
    } else if (startsWith(a, L"/pageface:")) {
      v.hasPageFace = true;
      v.pageFace = kv::settings::readDecimalInt(stripQuotes(a.substr(10)));
    } else if (startsWith(a, L"/setdefaulttavroviewer")) {
      v.setDefaultTavroViewer = true;
    }
  }
}

bool readPass3(const std::vector<std::wstring>& args, CommandLineValues& v) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring& typed = args[i];
    const std::wstring lower = lowerAscii(typed);
    if (lower.empty() || lower[0] != L'/') {
      // If this is the first plain argument, readShellCommand has also taken it as fileName;
      // finishShellCommand drops that copy.
      if (startsWith(lower, L"http://") || startsWith(lower, L"https://"))
        v.pendingDocument = stripQuotes(typed);
      continue;
    }
    // Names are matched on the lower-cased copy and values cut from the typed text, which works
    // because lowerAscii keeps the length. nameLength must equal the matched prefix with its
    // colon: "/page:" is 6, so "/page:12" gives "12".
    auto value = [&](size_t nameLength) { return stripQuotes(std::wstring_view(typed).substr(nameLength)); };
    if (startsWith(lower, L"/s:")) {
      v.initialSearchText = value(3);
    } else if (startsWith(lower, L"/page:")) {
      v.startPage = kv::settings::readDecimalInt(value(6));
    } else if (startsWith(lower, L"/url:")) {
      v.pendingDocument = value(5);
    } else if (startsWith(lower, L"/url_enc:")) {
      v.pendingDocument = value(9);
      v.tempDocumentMode = 2;
    } else if (lower == L"/fast_open_all") {
      v.fastOpenMode = 2;
    } else if (lower == L"/fast_open") {
      v.fastOpenMode = 1;
    } else if (lower == L"/enc_temp") {
      v.tempDocumentMode = 2;
    } else if (lower == L"/no_temp_doc") {
      // The last switch to set the mode wins: "/no_temp_doc" before "/url_enc:" ends as 2, after
      // it as 3.
      v.tempDocumentMode = 3;
    } else if (startsWith(lower, L"/cookie:")) {
      std::wstring cookie = value(8);
      // A cookie given as hexadecimal digits arrives encoded; anything else is taken as it is.
      if (cookie.find_first_of(L"=;") == std::wstring::npos && allHexDigits(cookie))
        cookie = hexDecodeString(cookie);
      v.cookie = cookie;
    } else if (startsWith(lower, L"/keys1:")) {
      v.urlKey1 = value(7);
    } else if (startsWith(lower, L"/keys2:")) {
      v.urlKey2 = value(7);
    } else if (startsWith(lower, L"/title:")) {
      v.documentTitle = value(7);
    } else if (lower == L"/register") {
      v.registerOnly = true;
      // Switches after "/register" are not read, and the caller then skips pass 4 and
      // finishShellCommand.
      return false;
    } else if (lower == L"/print") {
      v.printOnOpen = true;
    } else if (startsWith(lower, L"/prnnotifyee:")) {
      v.printNotifyWindow = kv::settings::readDecimalInt(value(13));
    } else if (startsWith(lower, L"/devmode:")) {
      v.printerDevMode = value(9);
    } else if (lower == L"/openmem") {
      v.openInMemory = true;
    }
  }
  return true;
}

void readPass4(const std::vector<std::wstring>& args, CommandLineValues& v) {
  static const struct {
    const wchar_t* name;
    PanelRequest panel;
  } kSwitches[] = {{L"/show_outline", kPanelOutline},
                   {L"/show_bookmark", kPanelBookmark},
                   {L"/show_pagethumb", kPanelPageThumb},
                   {L"/show_search", kPanelSearch}};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring lower = lowerAscii(args[i]);
    for (const auto& s : kSwitches) {
      std::wstring_view name(s.name);
      if (!startsWith(lower, name)) continue;
      std::wstring_view rest = std::wstring_view(lower).substr(name.size());
      // "/show_search:0" stores 0 and a plain "/show_search" stores 1. Text after the name that
      // does not start with a colon also gives 1.
      v.panelRequest[s.panel] =
          !rest.empty() && rest[0] == L':' ? kv::settings::readDecimalInt(stripQuotes(rest.substr(1))) : 1;
      break;
    }
  }
}

void readShellCommand(const std::vector<std::wstring>& args, CommandLineValues& v) {
  static const struct {
    const wchar_t* flag;
    int command;
  } kFlags[] = {{L"pt", kShellPrintTo},
                {L"p", kShellPrint},
                {L"register", kShellRegister},
                {L"regserver", kShellRegister},
                {L"unregister", kShellUnregister},
                {L"unregserver", kShellUnregister},
                {L"dde", kShellDde}};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (!arg.empty() && (arg[0] == L'/' || arg[0] == L'-')) {
      const std::wstring flag = lowerAscii(arg.substr(1));
      for (const auto& f : kFlags) {
        // The whole flag must match, so "/page:3" is not taken for "/p"; unknown flags are passed
        // over.
        if (flag == f.flag) {
          v.shellCommand = f.command;
          break;
        }
      }
    } else if (v.fileName.empty()) {
      v.fileName = arg;
    } else if (v.shellCommand == kShellPrintTo) {
      // Slots fill in order, and only when "/pt" came before these arguments: "/pt a.pdf P D X"
      // gives file a.pdf, printer P, driver D and port X. A further argument is ignored.
      std::wstring* slot = v.printerName.empty()  ? &v.printerName
                           : v.driverName.empty() ? &v.driverName
                           : v.portName.empty()   ? &v.portName
                                                  : nullptr;
      if (slot) *slot = arg;
    }
  }
  // Decided after the loop because a flag may follow the file name: "a.pdf /p" must stay a print
  // command.
  if (v.shellCommand == kShellNew && !v.fileName.empty()) v.shellCommand = kShellOpen;
}

void finishShellCommand(CommandLineValues& v) {
  if (!v.pendingDocument.empty() && (!v.urlKey1.empty() || !v.urlKey2.empty())) {
    v.pendingDocument += v.pendingDocument.find(L'?', 1) != std::wstring::npos ? L"&" : L"?";
    v.pendingDocument += L"keys1=" + v.urlKey1 + L"&keys2=" + v.urlKey2;
  }
  if (!v.pendingDocument.empty()) {
    // A pending document wins over any file name or print command. A bare URL arrives here as
    // kShellOpen with itself as fileName, and leaves as kShellNew with fileName empty.
    if (v.shellCommand != kShellNew) {
      v.shellCommand = kShellNew;
      v.fileName.clear();
    }
  } else if (v.shellCommand != kShellNew && v.shellCommand != kShellPrint &&
             v.shellCommand != kShellPrintTo) {
    v.pendingDocument = v.fileName;
    v.fileName.clear();
    v.shellCommand = kShellNew;
  }
}

// Both kinds of slash are trimmed before the conversion: "C:/skins/ " becomes "C:\skins", and a
// folder of separators alone becomes empty.
std::wstring normalizeSkinFolder(std::wstring folder) {
  while (!folder.empty() && std::wstring_view(L"\r\n\t\\/ ").find(folder.back()) != std::wstring_view::npos)
    folder.pop_back();
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  return folder;
}

CommandLineValues parseViewerCommandLine(const std::vector<std::wstring>& args) {
  CommandLineValues v;
  readPass1(args, v);
  // The launcher's call returns with pass 1 values only; everything else keeps its default.
  if (v.launcherArgument == kLauncherArgument) return v;
  readPass2(args, v);
  if (v.hasSkinFolder) v.skinFolder = normalizeSkinFolder(v.skinFolder);
  // Runs before pass 3 so that a record cut short by "/register" still carries its shell command
  // and file name.
  readShellCommand(args, v);
  if (!readPass3(args, v)) return v;
  readPass4(args, v);
  // Must come last: it reads and rewrites what readShellCommand and readPass3 stored.
  finishShellCommand(v);
  return v;
}

}  // namespace kv::app
