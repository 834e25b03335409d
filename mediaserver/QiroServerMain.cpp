// Qiro_S.exe, the media server of Kaviro.exe and Qiro.exe: "Qiro_S.exe -pipe NAME" serves the pipe
// "\\.\pipe\NAME" for the client that started it and plays what it asks through DirectShow.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "mediaserver/CommandDispatcher.h"
#include "mediaserver/GraphPlayer.h"
#include "mediaserver/PipeServer.h"
#include "mediaserver/ServerName.h"

using namespace kv::mediaserver;

namespace {

std::vector<std::u16string> programArguments() {
  std::vector<std::u16string> arguments;
  int count = 0;
  wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(list[i], list[i] + std::wcslen(list[i]));
  ::LocalFree(list);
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
  // Every clip is stopped, each within the graph bound; a hung one is left to the process's end.
  dispatcher.players().clear();
  ::ExitProcess(static_cast<UINT>(code));
}
