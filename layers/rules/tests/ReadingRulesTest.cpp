/*
 * Tables of inputs and expected results pin down the rules for reading articles bead by bead, the
 * slide show, and the saving of user tags. Everything here works on plain values: a position is a
 * zero-based article and bead, checked against the list of bead counts, with -1 standing for
 * nothing read yet. View mode 0 means reading, and a position counts only together with that mode.
 * The bookmark half covers packed event values, file names, the automatic save decision and the
 * tooltip rectangle.
 */
#include "layers/rules/ReadingRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kv::layers;

// Three articles of 3, 1 and 2 beads.
const BeadCounts kCounts = {3, 1, 2};

TEST(BeadWalk, PageCommandsMoveBetweenBeadsAndArticles) {
  struct Case {
    const char* name;
    int id;
    BeadPosition at;
    bool enabled;
    BeadPosition to;
  };
  // With counts 3, 1, 2 the last bead of article 0 is {0, 2}. Next stops there, while 32797
  // crosses to {1, 0}. Each disabled row repeats its start position as the target, because a
  // command that cannot run must leave the position alone, even one outside the list such as {5,
  // 2}.
  const Case cases[] = {
      {"next inside an article", 32772, {0, 0}, true, {0, 1}},
      {"next by the reader's id", 314, {0, 1}, true, {0, 2}},
      {"next on the last bead does nothing", 32772, {0, 2}, false, {0, 2}},
      {"next on the only bead", 32772, {1, 0}, false, {1, 0}},
      {"previous", 32771, {0, 2}, true, {0, 1}},
      {"previous on bead 0", 313, {0, 0}, false, {0, 0}},
      {"last page: bead 0 of the next article", 32797, {0, 2}, true, {1, 0}},
      {"last page from the reader", 315, {1, 0}, true, {2, 0}},
      {"last page in the last article", 32797, {2, 1}, false, {2, 1}},
      {"first page: bead 0 of the previous article", 32796, {2, 1}, true, {1, 0}},
      {"first page from the reader", 312, {1, 0}, true, {0, 0}},
      {"first page in the first article", 32796, {0, 2}, false, {0, 2}},
      {"nothing read yet", 32797, {-1, -1}, false, {-1, -1}},
      {"article without a bead yet", 32797, {0, -1}, false, {0, -1}},
      {"article past the list", 32771, {5, 2}, false, {5, 2}},
      {"another command", 32800, {0, 0}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    const BeadCommand command = BeadCommandOf(c.id);
    EXPECT_EQ(BeadCommandEnabled(command, c.at, kCounts), c.enabled) << c.name;
    EXPECT_EQ(BeadCommandTarget(command, c.at, kCounts), c.to) << c.name;
  }
  // Without articles nothing runs.
  EXPECT_FALSE(BeadCommandEnabled(BeadCommand::Next, {0, 0}, {}));
  // With an empty count list, position {0, 0} must be rejected before any count is looked up.
  EXPECT_FALSE(BeadCommandEnabled(BeadCommand::FirstOfNext, {0, 0}, {}));
}

TEST(BeadWalk, SlideShowStaysInItsArticle) {
  struct Case {
    const char* name;
    BeadPosition at;
    bool repeat;
    bool goesOn;
    BeadPosition to;
  };
  const Case cases[] = {
      {"next bead", {0, 0}, false, true, {0, 1}},
      {"stops after the last bead", {0, 2}, false, false, {}},
      {"repeats from bead 0 of the same article", {0, 2}, true, true, {0, 0}},
      {"the last article repeats too", {2, 1}, true, true, {2, 0}},
      {"no bead", {0, -1}, true, false, {}},
      {"article outside the list", {7, 0}, true, false, {}},
  };
  for (const Case& c : cases) {
    BeadPosition next;
    EXPECT_EQ(SlideShowStep(c.at, kCounts, c.repeat, &next), c.goesOn) << c.name;
    // Rows where the show stops have no meaningful target, so the output is compared only when the
    // step succeeds.
    if (c.goesOn) {
      EXPECT_EQ(next, c.to) << c.name;
    }
  }
  // A repeating show visits the beads of its article only, whatever the number of ticks.
  BeadPosition at{0, 0};
  // Input and output are the same variable here. Ten ticks over three beads wrap three times and
  // end on bead 1.
  for (int tick = 0; tick < 10; ++tick) {
    ASSERT_TRUE(SlideShowStep(at, kCounts, true, &at));
    EXPECT_EQ(at.article, 0);
  }
  EXPECT_TRUE(SlideShowAvailable(0, {0, 1}, kCounts));
  EXPECT_FALSE(SlideShowAvailable(0, {1, 0}, kCounts)) << "an article of one bead";
  EXPECT_FALSE(SlideShowAvailable(1, {0, 1}, kCounts)) << "not reading";
}

TEST(BeadWalk, ReadingStartsAndEnds) {
  // Reading begins at the first bead when there is no position, and otherwise resumes where it
  // was.
  EXPECT_EQ(ReadingStart({-1, -1}), (BeadPosition{0, 0}));
  EXPECT_EQ(ReadingStart({2, 1}), (BeadPosition{2, 1}));
  EXPECT_FALSE(BeadExists({0, 0}, {}));
  EXPECT_FALSE(BeadExists({0, 0}, {0})) << "an article without beads";
  EXPECT_TRUE(BeadExists({2, 1}, kCounts));
  EXPECT_FALSE(BeadExists({2, 2}, kCounts));
  EXPECT_TRUE(IsReading(0, {0, 0}));
  EXPECT_FALSE(IsReading(0, {-1, -1}));
  EXPECT_FALSE(IsReading(4, {0, 0}));
  // Pairs of view mode and the command that restores it. Modes outside 1 to 4, here 0, 5 and -3,
  // fall back to 32803, the command of mode 1.
  const int commands[][2] = {{0, 32803}, {1, 32803}, {2, 32804}, {3, 32859},
                             {4, 32860}, {5, 32803}, {-3, 32803}};
  for (const auto& c : commands) EXPECT_EQ(ViewCommandOfMode(c[0]), c[1]) << c[0];
  // Mode 0 is reading itself and cannot be returned to, so it becomes 1; another mode is kept.
  EXPECT_EQ(ModeAfterReading(0), 1);
  EXPECT_EQ(ModeAfterReading(4), 4);
  // The numbers are x1, y1, x2, y2: flat has height 20 - 20 = 0 and thin has width 10 - 10 = 0,
  // and neither gives a zoom to divide by.
  const double bead[4] = {10, 20, 110, 70}, flat[4] = {10, 20, 110, 20}, thin[4] = {10, 20, 10, 70};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a check that merely rejects a width <= 0 would let this
  // bead through.
  const double broken[4] = {nan, 0, 5, 5};
  EXPECT_TRUE(BeadFitsZoom(bead));
  EXPECT_FALSE(BeadFitsZoom(flat));
  EXPECT_FALSE(BeadFitsZoom(thin));
  EXPECT_FALSE(BeadFitsZoom(broken));
  EXPECT_FALSE(BeadFitsZoom(nullptr));
}

TEST(BookmarkRules, EventsFilesAndAutoSave) {
  // The low 16 bits hold the tag index and the bits above them the kind: 0x300004 is kind
  // 0x300000, index 4. Kinds 0x200000 and 0x400000 also rewrite the side file, whatever the index.
  EXPECT_EQ(TagEventKind(0x300004), kTagsRemoved);
  EXPECT_EQ(TagEventIndex(0x300004), 4u);
  EXPECT_TRUE(TagEventRewritesSideFile(0x20FFFF));
  EXPECT_TRUE(TagEventRewritesSideFile(0x400001));
  EXPECT_FALSE(TagEventRewritesSideFile(0x100001));
  EXPECT_FALSE(TagEventRewritesSideFile(0x600000));
  EXPECT_FALSE(TagEventRewritesSideFile(0xFFFF));
  EXPECT_EQ(TagClickValue(2), 0x500002u);
  // An index that does not fit in 16 bits becomes 0xFFFF. Adding 0x10000 unchecked would give
  // 0x510000 and change the kind.
  EXPECT_EQ(TagClickValue(-1), 0x50FFFFu);
  EXPECT_EQ(TagClickValue(0x10000), 0x50FFFFu);

  EXPECT_EQ(SideFileName(L"C:\\books\\Science 3.pdf"), L"Science 3.bookmark.bmk");
  // Only the last extension is cut, so a.b survives. Slash, backslash and the drive colon all end
  // the folder part.
  EXPECT_EQ(SideFileName(L"/tmp/a.b.pdf"), L"a.b.bookmark.bmk");
  EXPECT_EQ(SideFileName(L"D:noext"), L"noext.bookmark.bmk");
  EXPECT_EQ(SideFileName(L"C:\\books\\"), L"");
  EXPECT_EQ(SideFileName(L""), L"");
  EXPECT_EQ(UrlBookmarkPath(L"C:\\Annotation", L"ABCD"), L"C:\\Annotation\\ABCD.bmk");

  struct Case {
    const char* name;
    bool enabled, modified, url, protectedMode, readOnly;
    TagAutoSave result;
  };
  // A local document is saved only when it is writable and outside protected mode; one from an
  // address goes to its own file, so protected mode does not stop it.
  const Case cases[] = {
      {"off", false, true, false, false, false, TagAutoSave::None},
      {"nothing changed", true, false, false, false, false, TagAutoSave::None},
      {"local writable", true, true, false, false, false, TagAutoSave::SaveDocument},
      {"local read-only", true, true, false, false, true, TagAutoSave::None},
      {"local in protected mode", true, true, false, true, false, TagAutoSave::None},
      {"from an address", true, true, true, false, false, TagAutoSave::SaveUrlFile},
      {"from an address in protected mode", true, true, true, true, false, TagAutoSave::SaveUrlFile},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TagAutoSaveOf(c.enabled, c.modified, c.url, c.protectedMode, c.readOnly), c.result) << c.name;

  // The tip reaches 50 to each side of the point and is not cut at zero: 30 - 50 gives a top of
  // -20.
  const TipRect tip = TagTipRect(120, 30);
  EXPECT_EQ(tip.left, 70);
  EXPECT_EQ(tip.top, -20);
  EXPECT_EQ(tip.right, 170);
  EXPECT_EQ(tip.bottom, 80);
}

}  // namespace
