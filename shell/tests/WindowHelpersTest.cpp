// The window helpers under Wine: installed faces, the browser started with an address as exactly
// one argument, and spellings of one file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/WindowHelpers.h"

TEST(WindowHelpers, FindsWineTahomaAndNotSegoeUi) {
  LOGFONTW found = {};
  EXPECT_TRUE(FindFontFamily(L"Tahoma", &found));
  EXPECT_STREQ(found.lfFaceName, L"Tahoma");
  // The second argument may be null when only the answer matters.
  EXPECT_FALSE(FindFontFamily(L"Segoe UI", nullptr));
  EXPECT_FALSE(FindFontFamily(L"", nullptr));
}

namespace {

// Sets a value of HKEY_CLASSES_ROOT and puts the old one back afterwards.
struct ClassesRootValue {
  std::wstring key;
  std::wstring old;
  bool had = false;
  ClassesRootValue(const std::wstring& k, const std::wstring& value) : key(k) {
    wchar_t buffer[512] = {};
    LONG size = sizeof(buffer);
    // When this query fails, had stays false and the destructor deletes the key instead of writing
    // an empty text back.
    had = RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), buffer, &size) == ERROR_SUCCESS;
    old = buffer;
    // RegSetValueW makes the key when it is missing and works out the text's size itself, so the 0
    // does no harm.
    RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), 0);
  }
  ~ClassesRootValue() {
    if (had)
      RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, old.c_str(), 0);
    else
      RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  }
};

// Waits for a file another process is still writing. An empty file counts as not ready, because
// the recorder creates it before it writes; after 500 tries of 20 ms, about 10 seconds, the result
// is "".
std::string readAll(const std::wstring& path) {
  for (int i = 0; i < 500; ++i) {
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
      std::string text;
      char buffer[1024];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      fclose(f);
      if (!text.empty()) return text;
    }
    Sleep(20);
  }
  return "";
}

}  // namespace

TEST(WindowHelpers, BrowserGetsTheAddressAsOneArgument) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring record = std::wstring(temp) + L"kv_browser_args.txt";
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  ClassesRootValue htm(L".htm", L"KaviroTest.Html");
  // This program registers itself as the browser. The recorder writes one line for each argument
  // after the file name, so an address split in two would give two lines and fail the comparison.
  ClassesRootValue command(L"KaviroTest.Html\\shell\\open\\command",
                           L"\"" + std::wstring(self) + L"\" --record-arguments \"" + record + L"\" \"%1\"");
  const struct {
    const wchar_t* address;
    const char* received;
  } cases[] = {
      {L"http://example.com/a.html", "http://example.com/a.html\n"},
      {L"http://example.com/a b?x=\"1\"&y=2", "http://example.com/a b?x=%221%22&y=2\n"},
      {L"https://h/q?a=1&b=\"x y\" --flag", "https://h/q?a=1&b=%22x y%22 --flag\n"},
  };
  for (const auto& c : cases) {
    // Without this, readAll could return the record of the case before.
    DeleteFileW(record.c_str());
    // Results up to 31 are errors by the old WinExec convention.
    EXPECT_GT(OpenURLInBrowser(c.address), 31u);
    EXPECT_EQ(readAll(record), c.received);
  }
  DeleteFileW(record.c_str());
}

TEST(WindowHelpers, NoBrowserRegistered) {
  // The extension leads to a class for which this test registers no open command.
  ClassesRootValue htm(L".htm", L"KaviroTest.Missing");
  EXPECT_EQ(OpenURLInBrowser(L"http://example.com/"), 0u);
}

// Every spelling of a file names the file; another file, a missing one or nothing does not.
TEST(WindowHelpers, SpellingsOfOneFileAreTheSameFile) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kv_same_file_folder";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\Textbook Copy Source.pdf";
  FILE* f = _wfopen(file.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs("%PDF-1.4\n", f);
  fclose(f);
  // GetShortPathNameW needs a file that exists, so this comes after the file is written.
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(file.c_str(), shortName, MAX_PATH), 0u);
  std::wstring slashes = file, upper = file;
  for (wchar_t& c : slashes)
    if (c == L'\\') c = L'/';
  // CharUpperW changes the string in place.
  CharUpperW(&upper[0]);
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  // The relative spelling below is resolved against the current directory: it goes up one folder
  // and back in.
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  const struct {
    std::wstring other;
    bool same;
  } cases[] = {
      {file, true},
      {slashes, true},
      {upper, true},
      {std::wstring(shortName), true},
      {L"..\\kv_same_file_folder\\.\\textbook copy source.PDF", true},
      {folder + L"\\copy.pdf", false},
      {folder + L"\\Textbook Copy Source.pdf.bak", false},
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSameFilePath(c.other.c_str(), file.c_str()) != FALSE, c.same)
        << std::string(c.other.begin(), c.other.end());
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  SetCurrentDirectoryW(current);
  DeleteFileW(file.c_str());
}
