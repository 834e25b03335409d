// Kaviro.exe's attachments panel, driven from outside over a book whose attachments qpdf added
// and whose page 2 carries a file-attachment annotation: View > Attachments lists them with their
// texts; Save offers the extension's filter and writes the bytes qpdf shows, a cancelled dialog
// nothing; Open warns once per item ("No" opens nothing and asks again), hands a text file to the
// program registered for ".txt" and starts Kaviro.exe itself on a PDF; the annotation layer's
// code 50 opens the annotation's file and a reload forgets the answers; the files the panel
// wrote go when the program closes. Screenshots go to the screenshot folder (look at them).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestTempDir.h"
#include "tests/support/WinFiles.h"

namespace {

const UINT kAttachmentsCommand = 33290;
const int kList = 1176, kOpen = 1177, kSave = 1178;
const UINT kBookNotify = WM_USER + 100;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A host path as a Windows program names it.
std::wstring windowsPath(const std::string& unixPath) {
  std::string path = unixPath.size() > 1 && unixPath[1] == ':' ? unixPath : "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return Wide(path);
}

// A list item's text or state change in another process: the record and its buffer are placed
// in that process.
struct RemoteList {
  HWND list;
  HANDLE process = nullptr;
  BYTE* remote = nullptr;
  static const int kChars = 512;
  explicit RemoteList(HWND listA) : list(listA) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(list, &pid);
    process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process)
      remote = static_cast<BYTE*>(::VirtualAllocEx(
          process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteList() {
    if (remote) ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (process) ::CloseHandle(process);
  }
  int rows() const { return int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
  std::wstring text(int row, int column) {
    if (!remote) return L"(no memory)";
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = kChars;
    item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
    ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(remote));
    std::vector<wchar_t> buffer(kChars + 1, L'\0');
    ::ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer.data(), kChars * sizeof(wchar_t), nullptr);
    return buffer.data();
  }
  int find(const wchar_t* name) {
    for (int row = 0; row < rows(); ++row)
      if (text(row, 0) == name) return row;
    return -1;
  }
  void select(int row) {
    LVITEMW item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(remote));
  }
  RECT rowRect(int row) {
    RECT rect = {LVIR_BOUNDS, 0, 0, 0};
    ::WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(remote));
    ::ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    return rect;
  }
};

// The command line another process was started with, read from its process parameters.
std::wstring commandLineOf(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return L"";
  using QueryProcess = LONG(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic = {};
  ULONG length = 0;
  std::wstring line;
  PEB peb = {};
  RTL_USER_PROCESS_PARAMETERS parameters = {};
  SIZE_T got = 0;
  if (query && query(process, ProcessBasicInformation, &basic, sizeof(basic), &length) == 0 &&
      basic.PebBaseAddress && ::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), &got) &&
      ::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), &got)) {
    line.assign(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!line.empty() && !::ReadProcessMemory(process, parameters.CommandLine.Buffer, &line[0],
                                              line.size() * sizeof(wchar_t), &got))
      line.clear();
  }
  ::CloseHandle(process);
  return line;
}

// The main frames of Kaviro processes other than the one given.
struct FrameSearch {
  DWORD except;
  HWND found = nullptr;
  DWORD pid = 0;
};
BOOL CALLBACK findOtherFrame(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<FrameSearch*>(parameter);
  wchar_t cls[64] = {};
  ::GetClassNameW(window, cls, 64);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (wcscmp(cls, L"KaviroMainFrame") == 0 && pid != search->except && ::IsWindowVisible(window)) {
    search->found = window;
    search->pid = pid;
    return FALSE;
  }
  return TRUE;
}

void shot(HWND window, const std::wstring& name) {
  kvgui::Image image;
  if (kvgui::Capture(window, false, image)) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

// ".txt" opened by a recording program for the length of the test: cmd writes the path it is
// given into a file.
struct TextRecorder {
  std::wstring log;
  std::string oldClass;
  explicit TextRecorder(const std::wstring& logPath) : log(logPath) {
    HKEY key;
    wchar_t old[256] = {};
    LONG size = sizeof old;
    if (::RegQueryValueW(HKEY_CLASSES_ROOT, L".txt", old, &size) == ERROR_SUCCESS)
      oldClass.assign(old, old + wcslen(old));
    ::RegSetValueW(HKEY_CLASSES_ROOT, L".txt", REG_SZ, L"KvRecordedText", 0);
    const std::wstring command = L"C:\\windows\\system32\\cmd.exe /c echo %1> \"" + log + L"\"";
    if (::RegCreateKeyW(HKEY_CLASSES_ROOT, L"KvRecordedText\\shell\\open\\command", &key) == ERROR_SUCCESS) {
      ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       DWORD((command.size() + 1) * sizeof(wchar_t)));
      ::RegCloseKey(key);
    }
  }
  ~TextRecorder() {
    const std::wstring old(oldClass.begin(), oldClass.end());
    if (old.empty())
      ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L".txt");
    else
      ::RegSetValueW(HKEY_CLASSES_ROOT, L".txt", REG_SZ, old.c_str(), 0);
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L"KvRecordedText\\shell\\open\\command");
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L"KvRecordedText\\shell\\open");
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L"KvRecordedText\\shell");
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, L"KvRecordedText");
  }
  // The path the program received, waited for.
  std::wstring received() {
    std::string text;
    kvgui::WaitFor(
        [&] { return !(text = wintest::ReadWhole(log)).empty() && text.find('\n') != std::string::npos; },
        20000);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
    return Wide(text);
  }
};

// The warning box of the program: its text, answered with the button.
std::wstring answerWarning(DWORD pid, int button) {
  HWND box = kvgui::WaitForTopWindow(pid, L"#32770", L"Open File", 15000);
  if (!box) return L"(no box)";
  wchar_t buffer[1024] = {};
  ::SendMessageW(::GetDlgItem(box, 0xFFFF), WM_GETTEXT, 1024, LPARAM(buffer));
  const std::wstring text = buffer;
  shot(box, L"attachments-warning.png");
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  kvgui::WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 10000);
  return text;
}

void click(HWND panel, int button) {
  ::PostMessageW(panel, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(::GetDlgItem(panel, button)));
}

}  // namespace

TEST(AttachmentsGui, ListsOpensAndSavesTheBooksFiles) {
#ifndef KAVIRO_ATTACHMENT_FIXTURE
  GTEST_SKIP() << "no fixture folder";
#else
  const std::string folder = KAVIRO_ATTACHMENT_FIXTURE;
  const std::wstring book = windowsPath(folder + "/attachments.pdf");
  std::string annotNumber = wintest::ReadWhole(windowsPath(folder + "/annot-number.txt"));
  ASSERT_FALSE(annotNumber.empty());
  TestTempDir dir;
  TextRecorder recorder(windowsPath(dir.path("opened.txt")));

  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE));
  const std::wstring perUser = std::wstring(appData) + L"\\TavroReader\\EmbeddedFiles";
  const std::set<std::wstring> perUserBefore = wintest::FilesIn(perUser);
  wchar_t tempPath[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, tempPath);

  kvgui::Program program;
  ASSERT_TRUE(program.Start(apptest::kaviroPath(), L"\"" + book + L"\""));
  HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
  ASSERT_NE(frame, nullptr);
  ::Sleep(2000);
  kvgui::PostCommand(frame, kAttachmentsCommand);
  HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Attachments", 20000);
  ASSERT_NE(panel, nullptr);
  HWND listWindow = ::GetDlgItem(panel, kList);
  RemoteList list(listWindow);
  ::SetWindowPos(panel, nullptr, 640, 120, 520, 260, SWP_NOZORDER);
  ::Sleep(700);
  shot(panel, L"attachments-panel.png");

  // The rows: the name tree's entries, then the annotation's file on page 2.
  ASSERT_EQ(list.rows(), 4);
  const wchar_t* rows[4][4] = {
      {L"lesson.PDF", L"", L"2026/03/03 PM 11:59:59", L"1.00 MB"},
      {L"notes.txt", L"", L"2026/03/01 AM 09:08:07", L"1023 Byte"},
      {L"table.xlsx", L"", L"2026/03/02 PM 02:00:00", L"1.0 KB"},
      {L"remark.txt", L"2 Page", L"2026/12/01 AM 10:30:00", L"23 Byte"},
  };
  for (const auto& row : rows) {
    const int at = list.find(row[0]);
    ASSERT_GE(at, 0) << row[0];
    for (int column = 1; column < 4; ++column) EXPECT_EQ(list.text(at, column), row[column]) << row[0];
  }
  RECT client;
  ::GetClientRect(panel, &client);
  const int shares[4] = {40, 15, 30, 15};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(int(::SendMessageW(listWindow, LVM_GETCOLUMNWIDTH, column, 0)),
              client.right * shares[column] / 100);

  // Save: the extension's filter; a cancelled dialog copies nothing, a chosen name gets qpdf's bytes.
  const std::wstring copy = windowsPath(dir.path("copy.xlsx"));
  for (bool cancel : {true, false}) {
    list.select(list.find(L"table.xlsx"));
    click(panel, kSave);
    HWND dialog = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Save As", 15000);
    ASSERT_NE(dialog, nullptr);
    wchar_t type[128] = {};
    ::SendMessageW(::GetDlgItem(dialog, 0x470), WM_GETTEXT, 128, LPARAM(type));
    EXPECT_STREQ(type, L"XLSX File(*.xlsx)");
    if (cancel) {
      shot(dialog, L"attachments-save-dialog.png");
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else {
      HWND name = ::GetDlgItem(dialog, 0x480);
      if (!name) name = ::GetDlgItem(dialog, 0x47C);
      ::SendMessageW(name, WM_SETTEXT, 0, LPARAM(copy.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    kvgui::WaitFor([&] { return !::IsWindow(dialog); }, 10000);
    if (cancel) EXPECT_EQ(::GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  kvgui::WaitFor([&] { return wintest::ReadWhole(copy).size() == 1024; }, 10000);
  EXPECT_EQ(wintest::ReadWhole(copy), wintest::ReadWhole(windowsPath(folder + "/table.xlsx.shown")));

  // Open of notes.txt: the warning, "No" opens nothing and the next Open asks again; "Yes" hands
  // the written file to the program of ".txt"; a second Open does not ask.
  list.select(list.find(L"notes.txt"));
  click(panel, kOpen);
  const std::wstring warning = answerWarning(program.Id(), IDNO);
  EXPECT_EQ(warning.find(L"Attachment 'notes.txt'\n"), 0u) << warning;
  ::Sleep(1000);
  EXPECT_TRUE(wintest::ReadWhole(recorder.log).empty());
  click(panel, kOpen);
  answerWarning(program.Id(), IDYES);
  const std::wstring opened = recorder.received();
  EXPECT_EQ(opened.substr(0, perUser.size()), perUser) << opened;
  EXPECT_EQ(wintest::ReadWhole(opened), wintest::ReadWhole(windowsPath(folder + "/notes.txt.shown")));
  ::DeleteFileW(recorder.log.c_str());
  click(panel, kOpen);
  EXPECT_EQ(recorder.received(), opened);  // without a warning
  EXPECT_EQ(kvgui::FindTopWindow(program.Id(), L"#32770", L"Open File"), nullptr);

  // The annotation layer's code 50 opens the annotation's file.
  ::DeleteFileW(recorder.log.c_str());
  ::PostMessageW(panel, kBookNotify, 50, LPARAM(0x90000000u + unsigned(std::atoi(annotNumber.c_str()))));
  answerWarning(program.Id(), IDYES);
  const std::wstring remark = recorder.received();
  EXPECT_NE(remark.find(L"remark.txt"), std::wstring::npos) << remark;
  EXPECT_EQ(wintest::ReadWhole(remark), "A remark on page two.\r\n");

  // A reload forgets the answers: notes.txt asks again.
  ::PostMessageW(panel, kBookNotify, 50, LPARAM(0x10000000u));
  ::Sleep(500);
  EXPECT_EQ(list.rows(), 4);
  list.select(list.find(L"notes.txt"));
  click(panel, kOpen);
  answerWarning(program.Id(), IDNO);

  // A click on the annotation's row, as the reader makes it; the view selects the annotation.
  const RECT row = list.rowRect(list.find(L"remark.txt"));
  kvgui::Click(listWindow, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  ::Sleep(1000);
  shot(frame, L"attachments-annotation-chosen.png");

  // lesson.PDF starts this program on the written file, quoted; that viewer shows its page.
  list.select(list.find(L"lesson.PDF"));
  click(panel, kOpen);
  answerWarning(program.Id(), IDYES);
  FrameSearch other{program.Id()};
  kvgui::WaitFor([&] { return !::EnumWindows(findOtherFrame, LPARAM(&other)) && other.found; }, 60000);
  ASSERT_NE(other.found, nullptr);
  const std::wstring line = commandLineOf(other.pid);
  const size_t quote = line.find(L" \"");
  ASSERT_NE(quote, std::wstring::npos) << line;
  const std::wstring lessonPath = line.substr(quote + 2, line.size() - quote - 3);
  EXPECT_EQ(line.back(), L'"') << line;
  EXPECT_EQ(lessonPath.substr(0, perUser.size()), perUser) << line;
  EXPECT_EQ(wintest::ReadWhole(lessonPath), wintest::ReadWhole(windowsPath(folder + "/lesson.PDF.shown")));
  ::Sleep(3000);
  shot(other.found, L"attachments-lesson-viewer.png");
  ::PostMessageW(other.found, WM_CLOSE, 0, 0);
  HANDLE second = ::OpenProcess(SYNCHRONIZE, FALSE, other.pid);
  if (second) {
    ::WaitForSingleObject(second, 30000);
    ::CloseHandle(second);
  }

  // The written files go with the panel when the program closes.
  EXPECT_EQ(::GetFileAttributesW(opened.c_str()) != INVALID_FILE_ATTRIBUTES, true);
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.WaitForExit(30000));
  EXPECT_EQ(wintest::FilesIn(perUser), perUserBefore);
  for (const std::wstring& name : wintest::FilesIn(tempPath))
    EXPECT_EQ(wintest::FilesIn(std::wstring(tempPath) + name).count(L"table.xlsx"), 0u) << name;
#endif
}

// The corpus files whose manifest names "embeddedfiles": every key qpdf lists is a row of the
// panel (files of annotations may add rows), and the panel of a file qpdf cannot read opens too.
TEST(AttachmentsGui, CorpusAttachmentsAreListed) {
#ifndef KAVIRO_ATTACHMENT_FIXTURE
  GTEST_SKIP() << "no fixture folder";
#else
  const char* corpusVariable = std::getenv("KAVIRO_CORPUS");
  const std::string corpus =
      corpusVariable && *corpusVariable ? corpusVariable : "/var/cache/kaviro/corpus-dev";
  std::istringstream lines(
      wintest::ReadWhole(windowsPath(std::string(KAVIRO_ATTACHMENT_FIXTURE) + "/corpus-attachments.tsv")));
  std::string line;
  int files = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.empty()) continue;
    SCOPED_TRACE(fields[0]);
    const std::wstring file = windowsPath(corpus + "/" + fields[0]);
    if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    ++files;
    kvgui::Program program;
    ASSERT_TRUE(program.Start(apptest::kaviroPath(), L"\"" + file + L"\""));
    HWND frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
    ASSERT_NE(frame, nullptr);
    ::Sleep(2000);
    kvgui::PostCommand(frame, kAttachmentsCommand);
    HWND panel = kvgui::WaitForTopWindow(program.Id(), L"#32770", L"Attachments", 20000);
    if (panel) {
      RemoteList list(::GetDlgItem(panel, kList));
      std::set<std::wstring> rows;
      for (int row = 0; row < list.rows(); ++row) rows.insert(list.text(row, 0));
      for (size_t i = 1; i < fields.size(); ++i) {
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, fields[i].c_str(), -1, nullptr, 0);
        std::wstring key(size_t(n > 0 ? n : 1), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, fields[i].c_str(), -1, &key[0], n);
        EXPECT_EQ(rows.count(key.c_str()), 1u) << fields[i];
      }
      ::SetWindowPos(panel, nullptr, 640, 120, 520, 260, SWP_NOZORDER);
      ::Sleep(500);
      shot(panel, L"attachments-corpus-" + Wide(fields[0]) + L".png");
    } else {
      // A file the program cannot open has no book to list.
      EXPECT_TRUE(fields.size() == 1) << "no panel";
    }
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitForExit(30000));
  }
  if (!files) GTEST_SKIP() << "no corpus files with attachments";
#endif
}
