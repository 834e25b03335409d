// The program's folders under Wine.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "app/AppFolders.h"
#include "app/AppGlobals.h"

TEST(AppFolders, ContentFolderOnAHardDiskIsTheProgramsEvenWithAPerUserCopy) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
  const std::wstring copy = std::wstring(appData) + L"\\TavroPlayer3.0.Dorvan\\Course\\ebook";
  // SHCreateDirectoryExW also makes the missing parent folders, so the per-user copy exists on
  // disk before the lookup runs.
  SHCreateDirectoryExW(nullptr, copy.c_str(), nullptr);
  EXPECT_STREQ(ContentFolderFor(L"C:\\Program Files\\Kaviro\\Kaviro.exe", L"Course"),
               L"C:\\Program Files\\Kaviro\\");
  // RemoveDirectoryW removes only an empty folder, so content already stored there survives the
  // test.
  RemoveDirectoryW(copy.c_str());
}

TEST(AppFolders, ResourceFolderBelowTheApplicationData) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
  // The argument lies outside the application data, so the comparison below would fail if it
  // reached the result.
  const CString folder = GetAppDataResourceFolder(L"C:\\unused");
  EXPECT_STREQ(folder, (std::wstring(appData) + L"\\TavroPlayer3.0.Dorvan\\Resource").c_str());
  // The call also leaves its result in the global, and the folder exists on disk once it returns.
  EXPECT_EQ(gResourceFolder, folder);
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
}
