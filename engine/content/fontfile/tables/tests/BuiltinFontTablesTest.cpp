/*
 * Checks the built-in font data by sampled entries and by rules over whole arrays, such as sorted
 * aliases and a width for each glyph a default encoding names. Records, aliases and encodings are
 * just read, but the width tables are process-wide state, so the width test frees them, builds
 * them and leaves them built for whatever runs next. On systems other than Windows a last test
 * runs the generator scripts in check mode.
 */
#include "engine/content/fontfile/tables/BuiltinFontTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "tests/support/FontTestSupport.h"

TEST(BuiltinFontTables, RecordsAliasesAndSubstitutes) {
  EXPECT_STREQ(standardFontRecords[8].name, "Symbol");
  EXPECT_EQ(standardFontRecords[8].defaultEncoding, symbolEncoding);
  EXPECT_EQ(standardFontRecords[13].defaultEncoding, zapfDingbatsEncoding);
  EXPECT_EQ(standardFontRecords[5].bbox[2], 1003);

  // Neighbours must be strictly ascending by strcmp, which rules out duplicate aliases as well as
  // disorder.
  for (int i = 1; i < standardFontAliasCount; ++i) {
    EXPECT_LT(strcmp(standardFontAliases[i - 1].alias, standardFontAliases[i].alias), 0) << i;
  }
  for (int i = 0; i < standardFontAliasCount; ++i) {
    EXPECT_TRUE(findStandardFontRecord(standardFontAliases[i].standardName)) << i;
    EXPECT_STREQ(findStandardFontAlias(standardFontAliases[i].alias), standardFontAliases[i].standardName);
  }
  EXPECT_STREQ(findStandardFontAlias("TimesNewRomanPSMT,BoldItalic"), "Times-BoldItalic");
  // A name with an unlisted style gives null, not the font of its family part.
  EXPECT_EQ(findStandardFontAlias("Arial,Black"), nullptr);
  EXPECT_EQ(findStandardFontAlias(""), nullptr);

  // Row = fixed pitch 0 / serif 8 / sans 4, + 2 bold, + 1 italic.
  EXPECT_STREQ(standardFontSubstitutes[0 + 2 + 1].record->name, "Courier-BoldOblique");
  EXPECT_STREQ(standardFontSubstitutes[4 + 1].record->name, "Helvetica-Oblique");
  EXPECT_STREQ(standardFontSubstitutes[8 + 2].record->name, "Times-Bold");
  for (int i = 0; i < standardFontSubstituteCount; ++i) {
    EXPECT_STREQ(standardFontSubstitutes[i].name, standardFontSubstitutes[i].record->name);
  }
}

TEST(BuiltinFontTables, WidthTables) {
  // Another test may have built the tables already, so they are freed to start from a known state.
  freeStandardFontWidths();
  EXPECT_EQ(standardFontWidths(&standardFontRecords[4]), nullptr);  // not available yet
  buildStandardFontWidths();
  EXPECT_EQ(standardFontRecords[4].widths, nullptr);  // built at first use
  EXPECT_EQ(standardFontWidths(nullptr), nullptr);
  int w = 0;
  // The first call after the build creates the table; ASSERT stops the test on null, as the next
  // line dereferences the result.
  ASSERT_TRUE(standardFontWidths(&standardFontRecords[4]));
  EXPECT_TRUE(standardFontWidths(&standardFontRecords[4])->getWidth("A", &w));
  EXPECT_EQ(w, 667);  // Helvetica A
  EXPECT_TRUE(standardFontWidths(&standardFontRecords[0])->getWidth("Euro", &w));
  EXPECT_EQ(w, 600);  // every Courier glyph
  EXPECT_TRUE(standardFontWidths(&standardFontRecords[12])->getWidth("space", &w));
  EXPECT_EQ(w, 250);
  EXPECT_TRUE(standardFontWidths(&standardFontRecords[13])->getWidth("a1", &w));
  EXPECT_FALSE(standardFontWidths(&standardFontRecords[13])->getWidth("A", &w));
  EXPECT_FALSE(standardFontWidths(&standardFontRecords[4])->getWidth("uni00A0", &w));
  for (int i = 0; i < standardFontCount; ++i) {
    // Every glyph that the default encoding names has a width.
    for (int code = 0; code < 256; ++code) {
      const char* name = standardFontRecords[i].defaultEncoding[code];
      if (name) {
        EXPECT_TRUE(standardFontWidths(&standardFontRecords[i])->getWidth(name, &w)) << standardFontRecords[i].name << " " << name;
      }
    }
  }
  EXPECT_EQ(standardFontWidthLists[8].count, 190);
  EXPECT_EQ(standardFontWidthLists[13].count, 202);
  EXPECT_EQ(standardFontWidths(&standardFontRecords[4]), standardFontRecords[4].widths);  // built once
  freeStandardFontWidths();
  EXPECT_EQ(standardFontRecords[4].widths, nullptr);
  // Freed tables are not rebuilt on demand: until the next build call the accessor returns null
  // again.
  EXPECT_EQ(standardFontWidths(&standardFontRecords[4]), nullptr);
  buildStandardFontWidths();  // as the other tests found them
}

TEST(BuiltinFontTables, Encodings) {
  EXPECT_STREQ(standardEncoding[0x27], "quoteright");
  EXPECT_STREQ(standardEncoding[0xE1], "AE");
  EXPECT_EQ(standardEncoding[0x7F], nullptr);
  // These WinAnsi codes have no character of their own and must read as bullet, whereas the
  // standard encoding leaves 0x7F null.
  for (int code : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_STREQ(winAnsiEncoding[code], "bullet") << code;
  EXPECT_STREQ(winAnsiEncoding[0x80], "Euro");
  EXPECT_STREQ(winAnsiEncoding[0xA0], "space");
  EXPECT_STREQ(winAnsiEncoding[0xAD], "hyphen");
  // Code 0x27 is the straight quote here but the curly one in the standard encoding.
  EXPECT_STREQ(winAnsiEncoding[0x27], "quotesingle");
  EXPECT_STREQ(macRomanEncoding[0xCA], "space");
  EXPECT_STREQ(macRomanEncoding[0xDB], "currency");
  EXPECT_EQ(macRomanEncoding[0xAD], nullptr);  // notequal is not in the PDF table
  EXPECT_STREQ(macExpertEncoding[0x21], "exclamsmall");
  EXPECT_STREQ(symbolEncoding[0x41], "Alpha");
  EXPECT_STREQ(zapfDingbatsEncoding[0x21], "a1");
}

#ifndef _WIN32
#include <sys/wait.h>

// The committed tables are what the generator makes from the installed URW metrics.
TEST(BuiltinFontTables, GeneratedTablesAreCurrent) {
  std::string python = pythonWithFontTools();
  if (python.empty()) GTEST_SKIP() << "python3-fonttools not installed";
  for (const char* script : {"tools/gen/std14.py", "tools/gen/font_tables.py"}) {
    std::string command = python + " " + KAVIRO_SOURCE_DIR + "/" + script + " --check";
    int status = system((command + " >/dev/null 2>&1").c_str());
    // system returns a wait status, so the exit code has to be unpacked; a command that did not
    // exit normally counts as -1 and fails the check.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit code 77 stands for missing inputs; the skip returns from the test, so a later script is
    // not run.
    if (code == 77) GTEST_SKIP() << script << ": AFM files or Ghostscript missing";
    EXPECT_EQ(code, 0) << command;
  }
}
#endif
