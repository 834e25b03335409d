/*
 * Checks the rules for names and addresses that a skin brings along: digest file names, folder
 * joins, the filter for downloaded names, web addresses, sub-skin keys and text comparison. Most
 * tests run a table of inputs through one function and print the input when a row fails. Case
 * matters in some rules and not in others, so the tests pin it for each. The path tests also fix
 * which slash each function writes or expects.
 */
#include "reader/rules/SkinNameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::reader::SkinDigestNameMatches;

// 32 hexadecimal digits in upper case, the full length a digest text must have.
const char kDigest[] = "0123456789ABCDEF0123456789ABCDEF";

// The name is what follows the last '/', less its last extension, and must equal the digest
// exactly. Backslashes do not count as separators here, so a path made only of them fails even
// with the right name.
TEST(SkinDigestName, OnlyThePictureOwnNameInItsExactCaseIsTaken) {
  struct Case {
    const wchar_t* path;
    bool taken;
  };
  const Case cases[] = {
      {L"C:/Skin/0123456789ABCDEF0123456789ABCDEF.bmp", true},
      {L"C:/Skin/0123456789ABCDEF0123456789ABCDEF", true},          // no extension
      {L"C:/Skin.d/0123456789ABCDEF0123456789ABCDEF", true},        // a dot in a folder is no extension
      {L"C:/Skin/sub/0123456789ABCDEF0123456789ABCDEF.png", true},  // the name had folder parts
      {L"C:\\Skin\\0123456789ABCDEF0123456789ABCDEF.bmp", true},    // only backslashes
      {L"C:\\Skin/0123456789ABCDEF0123456789ABCDEF.bmp", true},     // the last '/' decides
      {L"C:/Skin/0123456789abcdef0123456789abcdef.bmp", false},     // lower case
      {L"C:/Skin/FEDCBA9876543210FEDCBA9876543210.bmp", false},     // another picture's name
      {L"C:/Skin/logo.bmp", false},
      {L"C:/Skin/0123456789ABCDEF0123456789ABCDEF.x.bmp", false},  // only the last extension goes
      {L"C:/Skin/0123456789ABCDEF0123456789ABCDE.bmp", false},     // 31 digits
      {L"C:/Skin/0123456789ABCDEF0123456789ABCDEF0.bmp", false},   // 33 digits
      {L"0123456789ABCDEF0123456789ABCDEF.bmp", false},            // no folder at all
      {L"C:/Skin/", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinDigestNameMatches(c.path, kDigest), c.taken) << c.path;
  // A digest that is no full digest text never matches, not even a name of its own length.
  EXPECT_FALSE(SkinDigestNameMatches(L"C:/Skin/ABC.bmp", "ABC"));
  // Without its extension this name is empty and would equal the empty digest, so the digest's
  // length has to be checked as well.
  EXPECT_FALSE(SkinDigestNameMatches(L"C:/Skin/.bmp", ""));
}

TEST(SkinPaths, NamesJoinTheFolderAsTheyStandWithTheirSeparatorsMadeOne) {
  EXPECT_EQ(kv::reader::JoinSkinPath(L"C:\\Skin", L"sub/a.ini"), L"C:\\Skin\\sub\\a.ini");
  EXPECT_EQ(kv::reader::JoinSkinPath(L"C:/Skin", L"a.ini"), L"C:\\Skin\\a.ini");
  // The picture path uses forward slashes, unlike JoinSkinPath, and that is the form
  // SkinDigestNameMatches needs to find the name.
  EXPECT_EQ(kv::reader::SkinPicturePath(L"C:\\Skin", L"sub\\A.bmp"), L"C:/Skin/sub/A.bmp");
  // An empty name still gets the separator, so the result is the folder with a trailing backslash.
  EXPECT_EQ(kv::reader::JoinSkinPath(L"C:\\Skin", L""), L"C:\\Skin\\");
}

TEST(SkinPaths, ADownloadedNameMustStayInsideTheSkinFolder) {
  struct Case {
    const wchar_t* name;
    bool safe;
  };
  // Both slashes separate parts, and a part must not be empty, which rules out rooted names,
  // doubled slashes and a trailing one. Parts made of dots and blanks are refused except for a
  // single dot. A colon is refused anywhere, since it can mean a drive or a file stream.
  // Wildcards, the pipe and line breaks are refused too.
  const Case cases[] = {
      {L"TavroReader.skn", true},
      {L"sub/0123.bmp", true},
      {L"sub\\deeper\\a.ini", true},
      {L"./a.bmp", true},
      {L"a..b.bmp", true},  // dots inside a name are no climbing
      {L"", false},
      {L"..", false},
      {L"../a.bmp", false},
      {L"sub/../../a.bmp", false},
      {L"sub\\..\\a.bmp", false},
      {L"...\\a.bmp", false},  // the system reads trailing dots away
      {L". .\\a.bmp", false},
      {L".. /a.bmp", false},
      {L"\\Windows\\a.bmp", false},
      {L"/etc/passwd", false},
      {L"\\\\server\\share\\a.bmp", false},
      {L"C:a.bmp", false},
      {L"C:\\a.bmp", false},
      {L"a.bmp:stream", false},
      {L"a//b.bmp", false},
      {L"sub/", false},
      {L"a?.bmp", false},
      {L"a*.bmp", false},
      {L"a|b", false},
      {L"a\nb", false},
  };
  // The quotes keep an empty name visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(kv::reader::IsSafeSkinName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(SkinAddresses, WebNamesAreToldByTheirSchemeInAnyCase) {
  struct Case {
    const wchar_t* name;
    bool web;
  };
  // The scheme needs its colon and both slashes, but nothing has to follow them.
  const Case cases[] = {{L"http://h/a.skn", true}, {L"HTTPS://h/a.skn", true},  {L"Http://", true},
                        {L"https://", true},       {L"http:/h/a.skn", false},   {L"https:", false},
                        {L"ftp://h/a.skn", false}, {L"TavroReader.skn", false}, {L"", false}};
  for (const Case& c : cases) EXPECT_EQ(kv::reader::IsSkinWebAddress(c.name), c.web) << c.name;
}

TEST(SkinAddresses, TheSchemeIsFetchedInLowerCaseAndTheRestAsItStands) {
  EXPECT_EQ(kv::reader::SkinFetchAddress(L"HTTPS://Host/Skin/A.skn"), L"https://Host/Skin/A.skn");
  // Only the scheme at the start is lowered; the same letters later in the address are data and
  // stay.
  EXPECT_EQ(kv::reader::SkinFetchAddress(L"Http://h/x?Q=HTTP://"), L"http://h/x?Q=HTTP://");
  EXPECT_EQ(kv::reader::SkinFetchAddress(L"NoScheme/A"), L"NoScheme/A");
}

TEST(SkinAddresses, AnAddressSplitsAtItsLastSlashIntoBaseAndFile) {
  // The base keeps its final slash, so base and file put together give the address back unchanged.
  auto split = kv::reader::SplitSkinAddress(L"HTTP://127.0.0.1:80/skin/TavroReader.skn");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->base, L"HTTP://127.0.0.1:80/skin/");
  EXPECT_EQ(split->file, L"TavroReader.skn");
  // The slash is at index 2 here, the nearest to the start that is accepted; in "a/b" below it is
  // at index 1 and the split is refused.
  split = kv::reader::SplitSkinAddress(L"ab/c");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->base, L"ab/");
  EXPECT_EQ(split->file, L"c");
  // No file name, a slash too near the start, no slash at all.
  for (const wchar_t* address : {L"http://h/skin/", L"a/b", L"/b", L"abc", L""})
    EXPECT_FALSE(kv::reader::SplitSkinAddress(address)) << address;
}

TEST(SkinAddresses, SubSkinsAreTheExtraListThenTheFiveStandardKeys) {
  using Keys = std::vector<std::wstring>;
  const Keys standard = {L"Normal", L"FullScreen", L"Newspaper", L"Scrap", L"Print"};
  EXPECT_EQ(kv::reader::SubSkinKeys(L""), standard);
  Keys extra = {L"Quick", L"Side Bar"};
  extra.insert(extra.end(), standard.begin(), standard.end());
  // Blanks around a name are trimmed, while the one inside "Side Bar" stays. The extra names come
  // first, in the order given.
  EXPECT_EQ(kv::reader::SubSkinKeys(L"Quick, Side Bar "), extra);
  // With "Side Bar" taken out, the list is Quick and the standard keys. Empty and blank entries
  // between commas must add nothing to it.
  extra.erase(extra.begin() + 1);
  EXPECT_EQ(kv::reader::SubSkinKeys(L",,Quick,, ,"), extra);
}

// Unlike SkinDigestNameMatches, this comparison ignores case, but one digit too few or too many
// still fails.
TEST(SkinHomePage, TheDigestTextMatchesInAnyCaseButOnlyWhole) {
  EXPECT_TRUE(kv::reader::HomePageDigestMatches(kDigest, L"0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_TRUE(kv::reader::HomePageDigestMatches(kDigest, L"0123456789abcdef0123456789AbCdEf"));
  EXPECT_FALSE(kv::reader::HomePageDigestMatches(kDigest, L""));
  EXPECT_FALSE(kv::reader::HomePageDigestMatches(kDigest, L"0123456789ABCDEF0123456789ABCDE"));
  EXPECT_FALSE(kv::reader::HomePageDigestMatches(kDigest, L"0123456789ABCDEF0123456789ABCDEF0"));
  EXPECT_FALSE(kv::reader::HomePageDigestMatches(kDigest, L"1123456789ABCDEF0123456789ABCDEF"));
  // Two empty texts are equal, yet an empty digest must not count as a match.
  EXPECT_FALSE(kv::reader::HomePageDigestMatches("", L""));
}

TEST(SkinText, KeysCompareWithoutRegardToAsciiCase) {
  EXPECT_TRUE(kv::reader::SkinTextEquals(L"Bitmap", L"BITMAP"));
  EXPECT_TRUE(kv::reader::SkinTextEquals(L"", L""));
  // Neither text may be a mere beginning of the other, so both directions are tried.
  EXPECT_FALSE(kv::reader::SkinTextEquals(L"BITMAPS", L"BITMAP"));
  EXPECT_FALSE(kv::reader::SkinTextEquals(L"BITMA", L"BITMAP"));
}

}  // namespace
