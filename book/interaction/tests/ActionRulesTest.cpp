/*
 * Checks the path, command line, address and media script rules with tables of inputs and expected
 * results. No files or programs are touched, since the functions under test work on texts alone.
 */
#include <gtest/gtest.h>

#include "book/interaction/ActionRules.h"

namespace {

TEST(ActionRules, TargetsLieBesideTheDocumentOrOnItsDrive) {
  // The second row shows where the two rules part: for a name starting with "/" the remote target
  // keeps the folder and gets a doubled backslash, while the launch target keeps just the drive.
  // Without a folder in the base, the file name stands alone.
  struct Case {
    std::u16string base, file, remote, launch;
  } cases[] = {
      {u"C:/books/one.pdf", u"chapter2.pdf", u"C:\\books\\chapter2.pdf", u"C:\\books\\chapter2.pdf"},
      {u"D:\\docs\\a.pdf", u"/tools/run.exe", u"D:\\docs\\\\tools\\run.exe", u"D:\\tools\\run.exe"},
      {u"D:\\docs\\a.pdf", u"sub/b.pdf", u"D:\\docs\\sub\\b.pdf", u"D:\\docs\\sub\\b.pdf"},
      {u"plain.pdf", u"b.pdf", u"b.pdf", u"b.pdf"},
      {u"", u"/x", u"\\x", u"\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RemoteTargetPath(c.base, c.file) == c.remote);
    EXPECT_TRUE(LaunchTargetPath(c.base, c.file) == c.launch);
  }
  EXPECT_TRUE(FolderOf(u"C:/books/one.pdf") == u"C:\\books\\");
}

TEST(ActionRules, TheViewerGetsTheQuotedPathAndPageAndNoQuoteFromTheDocument) {
  std::u16string out;
  ASSERT_TRUE(ViewerParameters(u"C:\\books\\chapter2.pdf", 7, &out));
  EXPECT_TRUE(out == u"\"C:\\books\\chapter2.pdf\" /page:7");
  ASSERT_TRUE(ViewerParameters(u"C:\\b.pdf", -1, &out));
  EXPECT_TRUE(out == u"C:\\b.pdf");
  // A marker value, to show that a refused path leaves the output untouched.
  out = u"kept";
  EXPECT_FALSE(ViewerParameters(u"C:\\a\" /evil \"b.pdf", 1, &out));
  EXPECT_TRUE(out == u"kept");
  EXPECT_TRUE(EndsWithPdf(u"x.PDF"));
  // Shorter than the four characters of the ending.
  EXPECT_FALSE(EndsWithPdf(u"pdf"));
  EXPECT_FALSE(EndsWithPdf(u"x.pdfx"));
}

TEST(ActionRules, OnlyWebAndMailAddressesOpenWithoutAsking) {
  // The scheme counts only with its colon, so "http" alone still asks, and capitals make no
  // difference.
  struct Case {
    std::u16string uri;
    UriRoute route;
  } cases[] = {{u"http://a.test/", kUriOpen},
               {u"HTTPS://a.test/", kUriOpen},
               {u"mailto:x@a.test", kUriOpen},
               {u"ftp://a.test/f", kUriOpen},
               {u"file:///C:/x.exe", kUriAskFirst},
               {u"C:\\Windows\\calc.exe", kUriAskFirst},
               {u"javascript:x", kUriAskFirst},
               {u"http", kUriAskFirst},
               {u"", kUriNothing}};
  for (const Case& c : cases) EXPECT_EQ(RouteForUri(c.uri), c.route);
}

TEST(ActionRules, TheRateScriptChoosesSlowerNormalOrFaster) {
  // Empty brackets read as rate 0, the long number saturates above 100, and "0100" is 100 despite
  // its leading zero. The prefix is matched with its case.
  struct Case {
    const char* script;
    int operation;
  } cases[] = {{"Tavro_MediaSetRate(150)", 7},
               {"Tavro_MediaSetRate(100)", 6},
               {"Tavro_MediaSetRate(50)", 5},
               {"Tavro_MediaSetRate()", 5},
               {"Tavro_MediaSetRate(99999999999999999999999999999999999999)", 7},
               {"Tavro_MediaSetRate(0100)", 6},
               {"tavro_mediasetrate(150)", 0},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(MediaRateOperation(c.script), c.operation) << c.script;
}

}  // namespace
