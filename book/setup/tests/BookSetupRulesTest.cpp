/*
 * Checks the setup rules mostly through tables: a row holds the input and the wanted result, and
 * the loop puts the row into the failure message. The layout tests use values outside the valid
 * ranges, usually 5 for the view mode and 2 for the flags, to stand for unset. The LayerRevisions
 * tests instead run a sequence on one object, so the order of their expectations matters.
 */
#include "book/setup/BookSetupRules.h"

#include <gtest/gtest.h>

using kv::book::InitialLayout;
using kv::book::LastLayoutValues;
using kv::book::LayerRevisions;

namespace {

// Stores the values unchecked, so that a row can start from unset fields as well as from chosen
// ones.
InitialLayout Layout(int viewMode, int startAtLeft, int readingOrderR2L) {
  InitialLayout layout;
  layout.viewMode = viewMode;
  layout.startAtLeft = startAtLeft;
  layout.readingOrderR2L = readingOrderR2L;
  return layout;
}

}  // namespace

// View mode and spread start are filled independently: with mode 1 already chosen, TwoPageRight
// still turns an unset start into 0. The null row starts from 0 and -1 to show that unset values
// are left as they are, not normalised.
TEST(InitialLayout, EveryPageLayoutFillsOnlyWhatIsUnset) {
  struct Case {
    const char* name;
    int viewMode, startAtLeft;  // the book's values before
    int wantMode, wantStart;
  } cases[] = {
      {"SinglePage", 5, 2, 1, 2},
      {"OneColumn", 5, 2, 3, 2},
      {"TwoColumnLeft", 5, 2, 4, 1},
      {"TwoColumnRight", 5, 2, 4, 0},
      {"TwoPageLeft", 5, 2, 2, 1},
      {"TwoPageRight", 5, 2, 2, 0},
      // A chosen view mode stays; the spread start is only fixed when unset.
      {"TwoPageRight", 1, 2, 1, 0},
      {"TwoPageRight", 1, 1, 1, 1},
      {"TwoColumnLeft", 3, 0, 3, 0},
      // Unknown or absent names change nothing.
      {"TwoPage", 5, 2, 5, 2},
      {"", 5, 2, 5, 2},
      {nullptr, 0, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(none)");
    InitialLayout layout = Layout(c.viewMode, c.startAtLeft, 2);
    kv::book::ApplyPageLayout(&layout, c.name);
    EXPECT_EQ(layout.viewMode, c.wantMode);
    EXPECT_EQ(layout.startAtLeft, c.wantStart);
    // The page layout has no say in the reading order, so the unset 2 must come through every row.
    EXPECT_EQ(layout.readingOrderR2L, 2);
  }
}

// Both -7 and 2 count as unset, while a 0 or 1 set before blocks both names. "Up" is present but
// not R2L, so it gives 0, whereas two null names leave the 2 in place.
TEST(InitialLayout, PageDirectionWinsOverDirectionWhileTheOrderIsUnset) {
  struct Case {
    int before;
    const char* direction;
    const char* pageDirection;
    int want;
  } cases[] = {
      {2, "L2R", "R2L", 1},   {2, "R2L", "L2R", 0},   {2, "R2L", nullptr, 1},
      {2, nullptr, "R2L", 1}, {2, "Up", nullptr, 0},  {2, nullptr, nullptr, 2},
      {0, "R2L", "R2L", 0},   {1, "L2R", nullptr, 1}, {-7, "R2L", nullptr, 1},
  };
  for (const Case& c : cases) {
    InitialLayout layout = Layout(5, 2, c.before);
    kv::book::ApplyReadingDirection(&layout, c.direction, c.pageDirection);
    EXPECT_EQ(layout.readingOrderR2L, c.want) << c.before << " " << (c.direction ? c.direction : "-") << " "
                                              << (c.pageDirection ? c.pageDirection : "-");
  }
}

// The stored 0xFFFFFFFF reads back as -1 and so falls to the default 0. In the last row mode 0
// lies below the range and becomes 1, and the two stored ones are ignored because they are marked
// as not present.
TEST(InitialLayout, UnsetValuesComeFromTheLastBookThenTheDefaults) {
  struct Case {
    const char* what;
    InitialLayout before;
    LastLayoutValues last;
    InitialLayout want;
  } cases[] = {
      {"nothing stored", Layout(5, 2, 2), {}, Layout(1, 0, 0)},
      {"all stored", Layout(5, 2, 2), {{true, 4}, {true, 1}, {true, 1}}, Layout(4, 1, 1)},
      {"set values stay", Layout(3, 1, 0), {{true, 2}, {true, 0}, {true, 1}}, Layout(3, 1, 0)},
      {"stored values out of range",
       Layout(5, 2, 2),
       {{true, 9}, {true, 2}, {true, 0xFFFFFFFF}},
       Layout(1, 0, 0)},
      {"stored article mode", Layout(5, 2, 2), {{true, 0}, {false, 1}, {false, 1}}, Layout(1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitialLayout layout = c.before;
    kv::book::ApplyLastLayoutValues(&layout, c.last);
    EXPECT_EQ(layout.viewMode, c.want.viewMode);
    EXPECT_EQ(layout.startAtLeft, c.want.startAtLeft);
    EXPECT_EQ(layout.readingOrderR2L, c.want.readingOrderR2L);
  }
}

// Only a width greater than the height in whole pixels counts as landscape, so a square gives 2.
// At 72 dpi 500.2 becomes 500.7 and 500 becomes 500.5; both truncate to 500 and compare equal. The
// width of 1e300 is held at 2147483647 and still exceeds a height of 1.
TEST(InitialLayout, AutoPageFaceShowsPortraitBooksAsSpreads) {
  struct Case {
    const char* what;
    int pages;
    double width, height;
    int rotation;
    float dpi;
    int want;
  } cases[] = {
      {"one page", 1, 595, 842, 0, 96, 1},
      {"no pages", 0, 0, 0, 0, 96, 1},
      {"portrait", 3, 595, 842, 0, 96, 2},
      {"landscape", 3, 842, 595, 0, 96, 1},
      {"portrait turned by its /Rotate", 3, 595, 842, 90, 96, 1},
      {"landscape turned back", 3, 842, 595, 270, 72, 2},
      {"turned half round", 3, 595, 842, 180, 96, 2},
      {"turned backward", 3, 595, 842, -90, 96, 1},
      {"square", 2, 500, 500, 0, 96, 2},
      // Differences below half a pixel vanish in the rounding.
      {"almost square", 2, 500.2, 500, 0, 72, 2},
      {"hostile box", 2, 1e300, 1, 0, 96, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kv::book::AutoPageFaceViewMode(c.pages, c.width, c.height, c.rotation, c.dpi), c.want);
  }
}

// The forward slashes of the Z: path are turned into backslashes before the search. "C:\books\"
// has nothing after its last separator, so the program name steps in.
TEST(BookDisplayName, SourceThenFileNameThenTheProgramName) {
  struct Case {
    const wchar_t* source;
    const wchar_t* path;
    const wchar_t* want;
  } cases[] = {
      {L"Chapter 1", L"C:\\books\\a.pdf", L"Chapter 1"},
      {L"", L"C:\\books\\a.pdf", L"a.pdf"},
      {L"", L"Z:/tmp/x/b.pdf", L"b.pdf"},
      {L"", L"plain.pdf", L"plain.pdf"},
      {L"", L"\\root.pdf", L"\\root.pdf"},
      {L"", L"C:\\books\\", L"Tavro Reader"},
      {L"", L"", L"Tavro Reader"},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::book::BookDisplayName(c.source, c.path), c.want) << c.path;
}

// 0x0C04 shares primary language 4 with the two Chinese rows but has sublanguage 3, which has no
// collection.
TEST(PreferredCidCollection, FollowsTheSystemLanguage) {
  struct Case {
    unsigned short langId;
    const char* want;
  } cases[] = {
      {0x0412, "Adobe-Korea1"}, {0x0411, "Adobe-Japan1"}, {0x0404, "Adobe-CNS1"}, {0x0804, "Adobe-GB1"},
      {0x0C04, nullptr},        {0x0409, nullptr},        {0x0000, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = kv::book::PreferredCidCollection(c.langId);
    // Compares the text, not the pointers, and takes two null pointers as equal, which the rows
    // without a collection need.
    EXPECT_STREQ(got, c.want) << std::hex << c.langId;
  }
}

TEST(LayerRevisions, StatesAreNumberedInOrderAndKeepTheirNumber) {
  LayerRevisions revisions;
  const std::vector<bool> allOn(3, true);
  std::vector<bool> secondOff = allOn;
  secondOff[1] = false;
  EXPECT_EQ(revisions.Revision(allOn), 1);
  EXPECT_EQ(revisions.Revision(secondOff), 2);
  EXPECT_EQ(revisions.Revision(allOn), 1);
  EXPECT_EQ(revisions.Count(), 2);
  // No groups means revision 0, answered before the map is touched, so it uses up no number.
  EXPECT_EQ(revisions.Revision({}), 0);
  revisions.Clear();
  // The same state had number 2 before; after Clear the numbering starts again at 1.
  EXPECT_EQ(revisions.Revision(secondOff), 1);
}

// Nine groups need two bytes, the ninth being the top bit of the second, hence "0080". Eight
// groups that are off give "00" against "0000" for nine, so the length of the text alone keeps
// these two states apart and the shorter one gets number 3.
TEST(LayerRevisions, StatesOfZeroBytesStayApart) {
  std::vector<bool> nineOff(9, false);
  std::vector<bool> ninthOn = nineOff;
  ninthOn[8] = true;
  std::vector<bool> firstOn = nineOff;
  firstOn[0] = true;
  EXPECT_EQ(LayerRevisions::Key(nineOff), "0000");
  EXPECT_EQ(LayerRevisions::Key(ninthOn), "0080");
  EXPECT_EQ(LayerRevisions::Key(firstOn), "8000");
  LayerRevisions revisions;
  EXPECT_EQ(revisions.Revision(nineOff), 1);
  EXPECT_EQ(revisions.Revision(ninthOn), 2);
  EXPECT_EQ(revisions.Revision(std::vector<bool>(8, false)), 3);
  EXPECT_EQ(revisions.Revision(nineOff), 1);
}
