// Kaviro.exe's start-up probe of the media back ends, from outside: a copy of the program in a
// content folder whose "resources" hold the stand-in media server, config.ini and the probe's
// clips starts the server on its command line and pings it, and its exit tells the server to
// quit and leaves no server running; without config.ini no server is started.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/AppTestSupport.h"

namespace {

std::wstring Folder(const std::wstring& name) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"kv_media_" + name + L"_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

std::wstring Dir(const std::wstring& path) { return path.substr(0, path.rfind(L'\\') + 1); }

void Write(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::vector<std::string> Lines(const std::wstring& path) {
  std::vector<std::string> lines;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return lines;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  fclose(f);
  return lines;
}

// Processes whose program is Qiro_S.exe.
int Servers() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {sizeof entry};
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"Qiro_S.exe") == 0) ++count;
  CloseHandle(snapshot);
  return count;
}

// A copy of Kaviro.exe with what lies beside it in a content folder of its own.
std::wstring CopyProgram(const std::wstring& content) {
  const std::wstring from = Dir(apptest::kaviroPath());
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((from + L"*").c_str(), &found);
  for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &found)) {
    const std::wstring name = found.cFileName;
    const size_t dot = name.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? L"" : name.substr(dot);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (name == L"Kaviro.exe" || ext == L".dll" || ext == L".kor"))
      CopyFileW((from + name).c_str(), (content + name).c_str(), FALSE);
  }
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  return content + L"Kaviro.exe";
}

}  // namespace

TEST(MediaStartup, TheProbeStartsTheServerAndExitEndsIt) {
  const std::wstring content = Folder(L"probe");
  const std::wstring program = CopyProgram(content);
  CreateDirectoryW((content + L"resources").c_str(), nullptr);
  CreateDirectoryW((content + L"resources\\FFmpeg").c_str(), nullptr);
  ASSERT_TRUE(
      CopyFileW(L"" KAVIRO_MEDIA_STANDIN, (content + L"resources\\FFmpeg\\Qiro_S.exe").c_str(), FALSE));
  Write(content + L"resources\\config.ini", "[MediaPlayer]\r\nUseFFmpeg=1\r\nUseDirectShow=1\r\n");
  CopyFileW(L"" KAVIRO_MEDIA_CLIPS L"\\tone.mp3", (content + L"resources\\ppyok.mp3").c_str(), FALSE);
  CopyFileW(L"" KAVIRO_MEDIA_CLIPS L"\\bars.mp4", (content + L"resources\\ppyok.mp4").c_str(), FALSE);
  const std::wstring log = content + L"standin.log";
  SetEnvironmentVariableW(L"KV_STANDIN_LOG", log.c_str());
  SetEnvironmentVariableW(L"KV_STANDIN_SCRIPT", (content + L"script.txt").c_str());
  Write(content + L"script.txt", "");
  const int before = Servers();
  {
    apptest::Started viewer(L"\"" + program + L"\"");
    ASSERT_TRUE(viewer.ok());
    HWND window = apptest::waitForWindow(viewer.info.dwProcessId, L"KaviroMainFrame", 60000);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 200 && Lines(log).size() < 2; ++i) Sleep(50);
    const std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 2u);
    // The server in the program's own content folder, on the pipe of the viewer's process.
    char pid[16];
    snprintf(pid, sizeof pid, "%lx", (unsigned long)viewer.info.dwProcessId);
    std::string folder(content.begin(), content.end());  // ASCII: the temporary folder's name
    EXPECT_EQ(lines[0],
              "CMDLINE \"" + folder + "resources\\FFmpeg\\Qiro_S.exe\" -pipe _tavroplayer_" + pid + "_");
    EXPECT_EQ(lines[1], "PING");
    EXPECT_EQ(Servers(), before + 1);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.wait(30000), 0);
  }
  for (int i = 0; i < 100 && Servers() > before; ++i) Sleep(50);
  EXPECT_EQ(Servers(), before);
  EXPECT_EQ(Lines(log).back(), "QUIT");

  // Without config.ini nothing starts a server.
  DeleteFileW((content + L"resources\\config.ini").c_str());
  Write(log, "");
  {
    apptest::Started viewer(L"\"" + program + L"\"");
    HWND window = apptest::waitForWindow(viewer.info.dwProcessId, L"KaviroMainFrame", 60000);
    ASSERT_NE(window, nullptr);
    Sleep(1000);
    EXPECT_TRUE(Lines(log).empty());
    PostMessageW(window, WM_CLOSE, 0, 0);
    viewer.wait(30000);
  }
}
