// Stands in for the browser in the web-search popup's test: registered as the handler of the web
// protocols, it writes the number of its arguments and the first one (UTF-8, a line each) to the
// file that KAVIRO_URL_RECORD names.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int wmain() {
  wchar_t target[MAX_PATH] = {};
  if (!::GetEnvironmentVariableW(L"KAVIRO_URL_RECORD", target, MAX_PATH)) return 1;
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!args) return 1;
  std::string first;
  if (count > 1) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, args[1], -1, nullptr, 0, nullptr, nullptr);
    first.resize(size_t(n > 0 ? n : 1));
    ::WideCharToMultiByte(CP_UTF8, 0, args[1], -1, &first[0], n, nullptr, nullptr);
    first.resize(first.size() - 1);
  }
  ::LocalFree(args);
  // Written aside and moved in, so that the test never reads half a file.
  const std::wstring part = std::wstring(target) + L".part";
  FILE* out = _wfopen(part.c_str(), L"wb");
  if (!out) return 1;
  fprintf(out, "%d\n%s\n", count - 1, first.c_str());
  fclose(out);
  return ::MoveFileExW(part.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
