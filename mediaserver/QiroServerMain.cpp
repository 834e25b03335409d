// Qiro_S.exe, the media server of Kaviro.exe and Qiro.exe: "Qiro_S.exe -pipe NAME" serves the pipe
// "\\.\pipe\NAME" for the client that started it and plays what it asks through DirectShow.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "mediaserver/CommandDispatcher.h"
#include "mediaserver/GraphPlayer.h"
#include "mediaserver/PipeServer.h"
#include "mediaserver/ServerName.h"

using namespace kv::mediaserver;

namespace {

// The arguments after the program's own name, split at blanks outside double quotes. Not
// CommandLineToArgvW: loading shell32 for it was a good part of the server's start under Wine.
std::vector<std::u16string> programArguments() {
  std::vector<std::u16string> arguments;
  const wchar_t* line = ::GetCommandLineW();
  std::u16string current;
  bool quoted = false;
  bool inArgument = false;
  for (const wchar_t* p = line; *p; ++p) {
    if (*p == L'"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((*p == L' ' || *p == L'\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current.push_back(static_cast<char16_t>(*p));
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's path
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const auto name = pipeNameFromArguments(programArguments());
  if (!name) return 2;
  const std::u16string path = fullPipePath(*name);
  GraphPlayerFactory factory;
  CommandDispatcher dispatcher(utf16ToUtf8(path), factory);
  PipeServer server(std::wstring(path.begin(), path.end()), dispatcher);
  if (!server.create()) return 1;
  if (const auto client = clientProcessIdFromPipeName(*name)) server.watchProcess(*client);
  const int code = server.run();
  server.close();
  // Every clip is stopped, each within the graph bound; a hung one is left to the process's end.
  dispatcher.players().clear();
  ::ExitProcess(static_cast<UINT>(code));
}
