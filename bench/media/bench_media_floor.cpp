// The floor under the media server's start: a program started the same way ("PATH" -pipe NAME,
// a Windows program, hidden) that makes the same pipe and answers PING with its path, and loads
// nothing but kernel32. bench_media starts it and Qiro_S.exe in turn, so that the difference of
// their medians is what the server's own start costs above Wine's start of any program.
#include <windows.h>

#include <cwchar>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR line, int) {
  const wchar_t* name = std::wcsstr(line, L"-pipe ");
  if (!name) return 2;
  const std::wstring path = std::wstring(L"\\\\.\\pipe\\") + (name + 6);
  HANDLE pipe =
      CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE ||
      (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED))
    return 1;
  std::string reply(path.begin(), path.end());
  reply.push_back('\0');
  char request[1024];
  DWORD done = 0;
  while (ReadFile(pipe, request, sizeof request, &done, nullptr) && done > 0) {
    if (std::string(request, done) == std::string("QUIT", 5)) break;
    WriteFile(pipe, reply.data(), static_cast<DWORD>(reply.size()), &done, nullptr);
  }
  CloseHandle(pipe);
  return 0;
}
