// The skin folder, the current skin file, pictures under the digest of their contents, the home
// page and the strings, on real files under Wine.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "reader/skin/SkinFiles.h"
#include "reader/skin/tests/SkinTestFiles.h"
#include "services/settings/CIniFile.h"

namespace {

using skintest::Bmp;
using skintest::DigestName;
using skintest::DigestText;
using skintest::Exists;
using skintest::Folder;
using skintest::Narrow;
using skintest::ReadBytes;
using skintest::WriteBytes;

FILETIME WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA status = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &status);
  return status.ftLastWriteTime;
}

void SetWriteTime(const std::wstring& path, LONGLONG shiftSeconds) {
  HANDLE file =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME time = WriteTime(path);
  ULARGE_INTEGER value = {{time.dwLowDateTime, time.dwHighDateTime}};
  value.QuadPart += shiftSeconds * 10000000LL;
  time.dwLowDateTime = value.LowPart;
  time.dwHighDateTime = value.HighPart;
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

TEST(SkinFolderCopy, CopiesTheFilesOnceAndReplacesOnlyEmptyOrOlderTargets) {
  Folder source, target;
  WriteBytes(source / L"a.skn", "[Skin]\n");
  WriteBytes(source / L"b.bmp", "bytes");
  CreateDirectoryW((source / L"sub").c_str(), nullptr);
  WriteBytes(source / L"sub\\c.bmp", "deeper");
  EXPECT_EQ(CopySkinFolder(target.path.c_str(), source.path.c_str()), 2);
  EXPECT_EQ(ReadBytes(target / L"a.skn"), "[Skin]\n");
  EXPECT_FALSE(Exists(target / L"sub"));  // subfolders are not copied

  // A second copy finds every target current and leaves it alone, times included.
  const FILETIME before = WriteTime(target / L"b.bmp");
  EXPECT_EQ(CopySkinFolder(target.path.c_str(), source.path.c_str()), 0);
  EXPECT_TRUE(SameTime(WriteTime(target / L"b.bmp"), before));

  // An empty target is replaced even when it is newer; a newer source replaces its target.
  WriteBytes(target / L"a.skn", "");
  SetWriteTime(target / L"a.skn", 3600);
  SetWriteTime(source / L"b.bmp", 7200);
  WriteBytes(target / L"b.bmp", "old");
  SetWriteTime(target / L"b.bmp", -7200);
  EXPECT_EQ(CopySkinFolder(target.path.c_str(), source.path.c_str()), 2);
  EXPECT_EQ(ReadBytes(target / L"a.skn"), "[Skin]\n");
  EXPECT_EQ(ReadBytes(target / L"b.bmp"), "bytes");

  // A folder is never copied onto itself, however its name is written.
  std::wstring upper = source.path;
  for (wchar_t& c : upper) c = wchar_t(towupper(c));
  EXPECT_EQ(CopySkinFolder(upper.c_str(), source.path.c_str()), 0);
  EXPECT_EQ(CopySkinFolder(target.path.c_str(), (source / L"missing").c_str()), 0);
}

TEST(SkinFolderCopy, OnlyOneInstanceCopiesAndTheMutexLastsOnlyWhileItDoes) {
  const wchar_t kMutex[] = L"TavroReader Should Only Update Skin Directory One Time!";
  Folder module, user;
  CreateDirectoryW((module / L"Resource").c_str(), nullptr);
  CreateDirectoryW((module / L"Resource\\Image").c_str(), nullptr);
  WriteBytes(module / L"Resource\\Image\\TavroReader.skn", "[Logo]\n");

  // Another instance copying now: this one copies nothing.
  HANDLE other = CreateMutexW(nullptr, TRUE, kMutex);
  ASSERT_TRUE(other);
  EXPECT_EQ(UpdateUserSkinFolder(user.path.c_str(), module.path.c_str()), 0);
  EXPECT_FALSE(Exists(user / L"TavroReader.skn"));
  ReleaseMutex(other);
  CloseHandle(other);

  EXPECT_EQ(UpdateUserSkinFolder(user.path.c_str(), module.path.c_str()), 1);
  EXPECT_EQ(ReadBytes(user / L"TavroReader.skn"), "[Logo]\n");
  HANDLE after = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
  EXPECT_FALSE(after) << "the mutex outlived the copy";
  if (after) CloseHandle(after);
}

class SkinFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    gSkinFolder = skin.path.c_str();
    gSkinFile = L"";
  }
  void WriteSkin(const char* text, const wchar_t* name = L"main.skn") {
    WriteBytes(skin / name, text);
    gSkinFile = name;
  }
  skintest::SkinGlobalsKept kept;
  Folder skin;
};

TEST_F(SkinFilesTest, SkinFilesOpenByNamesWithEitherSeparator) {
  CreateDirectoryW((skin / L"sub").c_str(), nullptr);
  WriteBytes(skin / L"sub\\bar.ini", "[View]\nDocked=2\n");
  CIniFile* ini = OpenSkinIniFile(L"sub/bar.ini");
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->GetInt(L"View", L"Docked", 4), 2);
  CloseSkinIniFile(ini);
  EXPECT_FALSE(OpenSkinIniFile(L"missing.ini"));
  EXPECT_FALSE(OpenSkinIniFile(L"sub"));  // a folder is no skin file
  EXPECT_FALSE(OpenSkinIniFile(L""));
  EXPECT_FALSE(OpenSkinIniFile(nullptr));
}

TEST_F(SkinFilesTest, APictureLoadsOnlyUnderTheDigestOfItsOwnBytes) {
  const std::string picture = Bmp(6, 4, 1);
  const std::wstring name = DigestName(picture);
  WriteBytes(skin / name, picture);
  HBITMAP bitmap = LoadSkinBitmap(name.c_str());
  ASSERT_TRUE(bitmap);
  BITMAP info = {};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 6);
  EXPECT_EQ(info.bmHeight, 4);
  DeleteObject(bitmap);

  // A copy under another name, one edited by a byte, a lower-case name: all refused.
  WriteBytes(skin / L"logo.bmp", picture);
  std::string edited = picture;
  edited[60] ^= 1;
  CreateDirectoryW((skin / L"ed").c_str(), nullptr);
  WriteBytes(skin / (L"ed\\" + name), edited);
  std::wstring lower = name;
  for (wchar_t& c : lower) c = wchar_t(towlower(c));
  CreateDirectoryW((skin / L"low").c_str(), nullptr);
  WriteBytes(skin / (L"low\\" + lower), picture);
  for (const std::wstring& refused : {std::wstring(L"logo.bmp"), L"ed/" + name, L"low/" + lower}) {
    HBITMAP none = LoadSkinBitmap(refused.c_str());
    EXPECT_FALSE(none) << std::string(refused.begin(), refused.end());
    if (none) DeleteObject(none);
  }

  // A name with folder parts, written with '/', loads.
  CreateDirectoryW((skin / L"sub").c_str(), nullptr);
  WriteBytes(skin / (L"sub\\" + name), picture);
  bitmap = LoadSkinBitmap((L"sub/" + name).c_str());
  EXPECT_TRUE(bitmap);
  if (bitmap) DeleteObject(bitmap);
  EXPECT_FALSE(LoadSkinBitmap(L""));
  EXPECT_FALSE(LoadSkinBitmap(nullptr));
}

TEST_F(SkinFilesTest, PicturesThatCannotBeBitmapsOrAskTooMuchLoadAsNothing) {
  std::string huge = Bmp(2, 2, 3);
  huge[18] = char(0x00);  // width 0x10000: over the side limit
  huge[19] = char(0x00);
  huge[20] = char(0x01);
  // A PNG stands under its own digest but is no bitmap; an empty and a cut file.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02\x08\x02\0\0\0", 29);
  const std::string cut = Bmp(8, 8, 4).substr(0, 30);
  for (const std::string& bytes : {huge, png + std::string(20, '\0'), cut}) {
    const std::wstring name = DigestName(bytes);
    WriteBytes(skin / name, bytes);
    HBITMAP none = LoadSkinBitmap(name.c_str());
    EXPECT_FALSE(none);
    if (none) DeleteObject(none);
  }
  WriteBytes(skin / L"empty.bmp", "");
  EXPECT_FALSE(LoadSkinBitmap(L"empty.bmp"));
  EXPECT_FALSE(CheckSkinPictureFile((skin / L"empty.bmp").c_str()));
}

TEST_F(SkinFilesTest, TheLogoComesFromTheCurrentSkinsLogoSection) {
  const std::string picture = Bmp(5, 5, 7);
  const std::wstring name = DigestName(picture);
  WriteBytes(skin / name, picture);
  EXPECT_FALSE(LoadSkinLogo(L"FullScreen"));  // no skin file
  const std::string text = "[Logo]\nFullScreen=" + std::string(name.begin(), name.end()) + "\n";
  WriteSkin(text.c_str());
  HBITMAP logo = LoadSkinLogo(L"FullScreen");
  EXPECT_TRUE(logo);
  if (logo) DeleteObject(logo);
  EXPECT_FALSE(LoadSkinLogo(L"Splash"));  // no such key
}

TEST_F(SkinFilesTest, TheHomePageNeedsItsDigestInTheAnsiCodePage) {
  const std::string ascii = DigestText("http://127.0.0.1/home.html");
  std::wstring upper(ascii.begin(), ascii.end()), lower = upper;
  for (wchar_t& c : lower) c = wchar_t(towlower(c));
  EXPECT_EQ(CheckedSkinHomePage(L"http://127.0.0.1/home.html", upper.c_str(), 1252),
            L"http://127.0.0.1/home.html");
  EXPECT_EQ(CheckedSkinHomePage(L"http://127.0.0.1/home.html", lower.c_str(), 1252),
            L"http://127.0.0.1/home.html");
  EXPECT_EQ(CheckedSkinHomePage(L"http://127.0.0.1/home.html", L"", 1252), L"");
  EXPECT_EQ(CheckedSkinHomePage(L"http://127.0.0.1/other.html", upper.c_str(), 1252), L"");

  // A Korean address: its code-page-949 bytes are twice as many as its characters.
  const wchar_t hangul[] = L"http://\xD55C\xAD6D.kr/\xAD50\xACFC\xC11C";
  char bytes[64] = {};
  const int n = WideCharToMultiByte(949, 0, hangul, -1, bytes, sizeof bytes, nullptr, nullptr) - 1;
  ASSERT_GT(n, int(wcslen(hangul)));
  const std::string korean = DigestText(std::string(bytes, n));
  EXPECT_EQ(CheckedSkinHomePage(hangul, std::wstring(korean.begin(), korean.end()).c_str(), 949), hangul);
  // The digest of nothing (what a conversion into too small a buffer would give) is no key.
  const std::string nothing = DigestText("");
  const std::wstring nothingText(nothing.begin(), nothing.end());
  EXPECT_EQ(CheckedSkinHomePage(hangul, nothingText.c_str(), 949), L"");
  EXPECT_EQ(CheckedSkinHomePage(hangul, nothingText.c_str(), 54321), L"");  // no such code page

  // From the current skin: [URL] alone is no home page.
  const std::string withKey = "[URL]\nHomePage=http://127.0.0.1/home.html\n[URLX]\nHomePage=" + ascii + "\n";
  WriteSkin(withKey.c_str());
  EXPECT_EQ(GetSkinHomePageUrl(), L"http://127.0.0.1/home.html");
  WriteSkin("[URL]\nHomePage=http://127.0.0.1/home.html\n");
  EXPECT_EQ(GetSkinHomePageUrl(), L"");
  gSkinFile = L"";
  EXPECT_EQ(GetSkinHomePageUrl(), L"");
}

TEST_F(SkinFilesTest, StringsComeFromTheStringSectionByNameOrNumber) {
  EXPECT_EQ(GetSkinString(L"IDS_TITLE_DOWNLOADING"), L"");  // no skin
  WriteSkin("[String]\nIDS_TITLE_DOWNLOADING=Fetching the book\n");
  EXPECT_EQ(GetSkinString(L"IDS_TITLE_DOWNLOADING"), L"Fetching the book");
  EXPECT_EQ(GetSkinString(MAKEINTRESOURCEW(9102)), L"Fetching the book");  // the key's name by number
  EXPECT_EQ(GetSkinString(L"IDS_TITLE_DOC_OPENING"), L"");
  EXPECT_EQ(GetSkinString(L""), L"");
}

TEST_F(SkinFilesTest, SetSkinFileStoresLocalNamesAsTheyStand) {
  SetSkinFile(L"sub/a.skn");
  EXPECT_EQ(gSkinFile, L"sub/a.skn");
  SetSkinFile(MAKEINTRESOURCEW(9101));
  EXPECT_EQ(gSkinFile, L"Numbered.skn");
  SetSkinFile(L"");
  EXPECT_EQ(gSkinFile, L"");
  // A web address whose file name is empty downloads nothing and keeps the skin.
  gSkinFile = L"kept.skn";
  SetSkinFile(L"HTTP://127.0.0.1:1/skin/");
  EXPECT_EQ(gSkinFile, L"kept.skn");
}

TEST_F(SkinFilesTest, TheShippedSkinsPicturesPassTheRuleAndLoad) {
  gSkinFolder = KAVIRO_SHIPPED_SKIN;
  gSkinFile = L"TavroReader.skn";
  int pictures = 0;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((std::wstring(KAVIRO_SHIPPED_SKIN) + L"\\*.bmp").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    ++pictures;
    HBITMAP bitmap = LoadSkinBitmap(found.cFileName);
    EXPECT_TRUE(bitmap) << Narrow(found.cFileName);
    if (bitmap) DeleteObject(bitmap);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_GE(pictures, 7);
  for (const wchar_t* mode : {L"Normal", L"FullScreen", L"Newspaper", L"Splash"}) {
    HBITMAP logo = LoadSkinLogo(mode);
    EXPECT_TRUE(logo) << Narrow(mode);
    if (logo) DeleteObject(logo);
  }
  EXPECT_EQ(GetSkinHomePageUrl(), L"http://localhost/kaviro/home.html");
  EXPECT_FALSE(GetSkinString(L"IDS_TITLE_DOWNLOADING").IsEmpty());
  EXPECT_FALSE(GetSkinString(L"IDS_TITLE_DOC_OPENING").IsEmpty());
}

TEST_F(SkinFilesTest, DamagedSkinFilesGiveTheirDefaults) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += char((i * 131 + 7) & 255);
  // UTF-16 without its byte-order mark: the reader sees bytes with zeros between them.
  std::string utf16;
  for (char c : std::string("[String]\r\nIDS_TITLE_DOWNLOADING=x\r\n[Logo]\r\nNormal=a.bmp\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  const std::string longLine = "[String]\nIDS_TITLE_DOWNLOADING=" + std::string(1 << 20, 'A') +
                               "\n[Logo]\nNormal=" + std::string(1 << 20, 'B') + ".bmp\n";
  const std::string repeated =
      "[String]\nIDS_TITLE_DOWNLOADING=first\nIDS_TITLE_DOWNLOADING=second\n"
      "[String]\nIDS_TITLE_DOWNLOADING=third\n[URL]\nHomePage=a\n[URL]\nHomePage=b\n";
  for (const std::string& text : {binary, utf16, longLine, repeated}) {
    WriteSkin(text.c_str());
    WriteBytes(skin / L"main.skn", text);  // with its zero bytes
    const CString title = GetSkinString(L"IDS_TITLE_DOWNLOADING");
    EXPECT_LE(title.GetLength(), 4095);
    EXPECT_FALSE(LoadSkinLogo(L"Normal"));
    EXPECT_EQ(GetSkinHomePageUrl(), L"");
  }
  EXPECT_EQ(GetSkinString(L"IDS_TITLE_DOWNLOADING"), L"first");  // the last file: the first value rules
}

}  // namespace
