// The defaults file in the prefix's per-user folder: written, read back, shared by processes
// under the named mutex, and never waited for without bound.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "annotations/AnnotFolders.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroLineAnnot.h"

namespace {

// Checks how default annotation properties live in one XML file that CTavroAnnotManager reads and
// writes. A test typically fills a manager or writes the file by hand, then builds a new manager
// and inspects its defaults map, so whatever that map holds has come from disk. The fixture
// deletes the file before and after a test, except in a process started with KV_DEFAULTS_CHILD
// set, because such a child works on the file its parent and sibling share. The lock test holds
// the named mutex itself and times how long others wait for it.
CString defaultsFile() { return GetAppDataFolder() + L"\\Defaults.xml"; }

// A missing file and an empty one both give an empty string. Appending by byte count keeps
// embedded zero bytes.
std::string readFile(const CString& path) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(h);
  return text;
}

// CREATE_ALWAYS truncates, so nothing of a longer earlier text stays behind when one row's file
// replaces another's.
void writeFile(const CString& path, const std::string& text) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(h, text.data(), (DWORD)text.size(), &put, nullptr);
  CloseHandle(h);
}

// The search resumes one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A copy beside the program for the xmllint check.
void keepForLint(const std::string& text, const char* name) { std::ofstream(name, std::ios::binary) << text; }

class AnnotDefaultsTest : public ::testing::Test {
protected:
  // COM is initialised for the test's thread and released in TearDown. The managers are locals of
  // the test bodies, so they are gone before CoUninitialize runs.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // With no buffer the call answers the size needed including the terminator: 2 for the value
    // "1", and 0 when the variable is not set.
    child = GetEnvironmentVariableW(L"KV_DEFAULTS_CHILD", nullptr, 0) != 0;
    if (!child) DeleteFileW(defaultsFile());
  }
  void TearDown() override {
    if (!child) DeleteFileW(defaultsFile());
    CoUninitialize();
  }
  bool child = false;
};

TEST_F(AnnotDefaultsTest, WrittenAndReadBack) {
  CString folder = GetAppDataFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_NE(folder.Find(L"\\TavroPlayer3.0.Dorvan\\Annotation"), -1) << (LPCWSTR)folder;
  {
    // The inner scope destroys this manager before the second one is built, so the values checked
    // at the end have gone through the file.
    CTavroAnnotManager manager;
    EXPECT_TRUE(manager.defaults.empty());
    EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES) << "the folders are made";
    EXPECT_EQ(GetFileAttributesW(defaultsFile()), INVALID_FILE_ATTRIBUTES);
    // Asking for a default makes one and writes nothing; 14 makes none and is not written.
    CTavroAnnotation* polyline = manager.GetDefaultProperties(4);
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->type, kAnnotTypePolyline);
    EXPECT_EQ(manager.GetDefaultProperties(14), nullptr);
    EXPECT_EQ(GetFileAttributesW(defaultsFile()), INVALID_FILE_ATTRIBUTES);
    // A typewriter default: the file then holds it and the polyline.
    CTavroFreeTextAnnot typewriter(0, 1, 0, 0, 100, 20);
    typewriter.color = 0x0000FF;
    EXPECT_EQ(manager.SetDefaultProperties(&typewriter), 1);
    std::string text = readFile(defaultsFile());
    keepForLint(text, "annotation-defaults.xml");
    EXPECT_NE(text.find("<Annotations>"), std::string::npos) << text;
    EXPECT_EQ(count(text, "<Annotation "), 2u) << text;
    EXPECT_EQ(manager.SaveDefaults(), 2) << "the entry without an annotation is skipped";
    CTavroFreeTextAnnot plain(0, 0, 0, 0, 100, 20);
    plain.color = 0x00FF00;
    manager.SetDefaultProperties(&plain);
    // The two free-text kinds have keys of their own: the one built with 1 as second argument
    // lands under 1010, the one with 0 under 10. Neither colour overwrites the other.
    EXPECT_TRUE(manager.defaults.count(1010) && manager.defaults.count(10));
  }
  CTavroAnnotManager reread;
  ASSERT_TRUE(reread.defaults.count(1010));
  ASSERT_TRUE(reread.defaults.count(10));
  EXPECT_EQ(reread.defaults[1010]->IsTypewriter(), 1);
  EXPECT_EQ(reread.defaults[1010]->color, 0x0000FF);
  EXPECT_EQ(reread.defaults[10]->color, 0x00FF00);
  // Applying: the default's properties and the user's name.
  CTavroFreeTextAnnot made(0, 1, 0, 0, 10, 10);
  reread.SetUserName(L"Pupil");
  EXPECT_TRUE(reread.ApplyDefaultProperties(&made));
  EXPECT_EQ(made.color, 0x0000FF);
  EXPECT_EQ(made.author, L"Pupil");
  CTavroLineAnnot line;
  // No default of the line type was ever set, so there is nothing to apply and the call says so.
  EXPECT_FALSE(reread.ApplyDefaultProperties(&line));
}

TEST_F(AnnotDefaultsTest, FilesOfOtherShapes) {
  GetAppDataFolder();
  struct {
    const char* name;
    std::string text;
    size_t defaults;
  } files[] = {
      {"two lines keep the second",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotations><Annotation type=\"3\" color=\"255,0,0\"/>"
       "<Annotation type=\"3\" color=\"0,0,255\"/><Annotation type=\"99\"/></Annotations>",
       1},
      {"another root", "<?xml version=\"1.0\"?><Other><Annotation type=\"3\"/></Other>", 0},
      {"damaged", "<Annotations><Annotation type=\"3\"", 0},
      {"not XML", std::string("\0\xff\xfe garbage", 12), 0},
  };
  for (const auto& f : files) {
    writeFile(defaultsFile(), f.text);
    CTavroAnnotManager manager;
    EXPECT_EQ(manager.defaults.size(), f.defaults) << f.name;
    if (f.defaults) {
      ASSERT_TRUE(manager.defaults.count(3));
      // Colours keep red in the low byte: the text "255,0,0" would be 0x0000FF, while the later
      // "0,0,255" is 0xFF0000. Both elements share key 3, and type 99 adds no entry.
      EXPECT_EQ(manager.defaults[3]->color, 0xFF0000) << "the second element";
    }
  }
}

TEST_F(AnnotDefaultsTest, TheLockIsWaitedForWithABound) {
  // This thread owns the mutex, and Windows lets an owner wait on its own mutex without blocking.
  // The delay expected below therefore cannot come from an ownership wait alone; it ends when the
  // releaser closes the handle.
  HANDLE held = CreateMutexW(nullptr, TRUE, kDefaultsMutexName);
  ASSERT_NE(held, nullptr);
  // Another holder: a load waits until it lets go.
  std::thread releaser([held] {
    Sleep(700);
    CloseHandle(held);
  });
  auto start = std::chrono::steady_clock::now();
  { CTavroAnnotManager manager; }
  auto waited = std::chrono::steady_clock::now() - start;
  releaser.join();
  // The clock starts after the releaser does, so the limit stays 200 ms under its 700 ms sleep.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 500);
  // A holder that never lets go: the taker gives up after its bound.
  HANDLE stuck = CreateMutexW(nullptr, TRUE, kDefaultsMutexName);
  start = std::chrono::steady_clock::now();
  std::thread taker([] { EXPECT_EQ(CreateDefaultsMutex(1000), nullptr); });
  taker.join();
  waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 900);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 5000);
  CloseHandle(stuck);
  HANDLE free = CreateDefaultsMutex(1000);
  EXPECT_NE(free, nullptr);
  CloseHandle(free);
}

// The child of the test below: sets defaults again and again.
TEST_F(AnnotDefaultsTest, ChildSetsDefaults) {
  // The child flag is what keeps SetUp from deleting the shared file, so an ordinary run skips
  // this body.
  if (!GetEnvironmentVariableW(L"KV_DEFAULTS_CHILD", nullptr, 0)) GTEST_SKIP() << "run by SharedByProcesses";
  CTavroAnnotManager manager;
  for (int i = 0; i < 15; ++i) {
    CTavroLineAnnot line(1, 0, 0, 10, 10);
    line.color = i;
    manager.SetDefaultProperties(&line);
  }
}

TEST_F(AnnotDefaultsTest, SharedByProcesses) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The children inherit this process's environment at creation, so the variable must be set
  // before the loop and can be removed right after it. The fixture read its own flag in SetUp, so
  // TearDown here still deletes the file.
  SetEnvironmentVariableW(L"KV_DEFAULTS_CHILD", L"1");
  PROCESS_INFORMATION children[2] = {};
  for (auto& child : children) {
    // CreateProcessW may write into its command line, which is why it gets a modifiable string of
    // its own for each child.
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=AnnotDefaultsTest.ChildSetsDefaults";
    STARTUPINFOW si = {sizeof si};
    ASSERT_TRUE(
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &child));
  }
  SetEnvironmentVariableW(L"KV_DEFAULTS_CHILD", nullptr);
  for (auto& child : children) {
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  CTavroAnnotManager manager;
  ASSERT_TRUE(manager.defaults.count(3));
  // Each child sets colours 0 to 14 in order, so the last write to the file carries 14 whichever
  // child finishes last.
  EXPECT_EQ(manager.defaults[3]->color, 14);
}

}  // namespace
