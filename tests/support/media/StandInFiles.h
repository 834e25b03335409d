// A test's side of the media server stand-in (MediaServerStandIn.cpp): the folder of its log and
// its script, named through the environment to the stand-ins started after it, and the Windows
// helpers that the media and player tests share (the build's paths, UTF-8, message pumping).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace standintest {

// "Z:\..." for a path of the build (its programs, clips and folders), as Wine sees it.
std::wstring WindowsPath(const char* unixPath);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);
// Appends the file's bytes to out; false when it cannot be opened.
bool ReadAll(const std::wstring& path, std::string* out);

// Pumps this thread's messages until done() holds or ms pass; answers done(). done() is asked once
// the messages already queued are handled, so none is left behind for a caller that waits next
// without pumping. Dialogs get their keys as in a message loop (Enter, Esc, Tab); a quit message is
// dropped.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);
void Pump(DWORD ms);

class StandInFiles {
public:
  // folder: made when missing, with its trailing backslash. stamps: each line of the log begins
  // with the tick count at which the stand-in wrote it. Starts with an empty log and script.
  StandInFiles(const std::wstring& folder, bool stamps);
  const std::wstring& Folder() const { return folder_; }
  // The log's whole lines so far, as written.
  std::vector<std::string> LogLines() const;
  void ClearLog() const;
  // The script for the next start of a stand-in.
  void Script(const std::string& text) const;

private:
  std::wstring folder_;
};

}  // namespace standintest
