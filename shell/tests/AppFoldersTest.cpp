// The program's folders under Wine.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"

// The copy's folder is really created first, so the result shows that a program on C: keeps its
// own folder, trailing backslash included, even though a copy exists for the same course name.
TEST(AppFolders, ContentFolderOnAHardDiskIsTheProgramsEvenWithAPerUserCopy) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
  const std::wstring copy = std::wstring(appData) + L"\\TavroPlayer3.0.Dorvan\\Course\\ebook";
  SHCreateDirectoryExW(nullptr, copy.c_str(), nullptr);
  EXPECT_STREQ(ContentFolderFor(L"C:\\Program Files\\Kaviro\\Kaviro.exe", L"Course"),
               L"C:\\Program Files\\Kaviro\\");
  RemoveDirectoryW(copy.c_str());
}

TEST(AppFolders, ResourceFolderBelowTheApplicationData) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
  // The argument leaves no trace in the result, which is built from the application data path.
  // After the call gResourceFolder holds the same path and the folder exists on disk.
  const CString folder = GetAppDataResourceFolder(L"C:\\unused");
  EXPECT_STREQ(folder, (std::wstring(appData) + L"\\TavroPlayer3.0.Dorvan\\Resource").c_str());
  EXPECT_EQ(gResourceFolder, folder);
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
}

// A program on a CD-ROM reads its content from the per-user copy when one was made, and from
// its own folder otherwise (ctest kv_app_cdrom_drive maps D: as a CD-ROM drive for this).
TEST(CdRomDrive, ContentFolderIsThePerUserCopyOnlyWhenItExists) {
  const char* letter = std::getenv("KAVIRO_TEST_DRIVE");
  if (!letter) GTEST_SKIP() << "run with a CD-ROM drive mapped (ctest kv_app_cdrom_drive)";
  // The value is widened character by character and must be a bare drive such as "D:"; with the
  // backslash it becomes the root "D:\" that GetDriveTypeW expects.
  std::wstring root(letter, letter + std::strlen(letter));
  root += L"\\";
  ASSERT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_CDROM));
  const std::wstring program = root + L"Kaviro\\Kaviro.exe";
  // The process ID keeps the course name unique, so a copy left by another run cannot spoil the
  // first expectation, which needs the copy to be absent.
  const std::wstring course = L"Course-" + std::to_wstring(GetCurrentProcessId());
  EXPECT_STREQ(ContentFolderFor(program.c_str(), course.c_str()), (root + L"Kaviro\\").c_str());

  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
  const std::wstring courseFolder = std::wstring(appData) + L"\\TavroPlayer3.0.Dorvan\\" + course;
  const std::wstring copy = courseFolder + L"\\ebook";
  // Missing parent folders are created too. ERROR_SUCCESS also proves that the copy was not there
  // during the check above, since an existing folder gives another code.
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, copy.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(ContentFolderFor(program.c_str(), course.c_str()), (copy + L"\\").c_str());
  // The inner folder goes first because RemoveDirectoryW removes only empty folders.
  RemoveDirectoryW(copy.c_str());
  RemoveDirectoryW(courseFolder.c_str());
}
