// The reader dialogs' plain rules: version text, help picture and scale, launcher place and tool
// paths, the auto-play prompt's states, the link editor's rules, the icon lists' rows and the
// blackboard program's command line.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "panels/ReaderDialogRules.h"

using namespace kv::panels;

// Each input here separates its parts with commas, with or without a blank after them; an empty
// version must stay empty rather than gain dots or a default.
TEST(ReaderDialogRules, TheVersionDropsSpacesAndMakesCommasDots) {
  EXPECT_EQ(aboutVersionText(L"3,0,12,5"), L"3.0.12.5");
  EXPECT_EQ(aboutVersionText(L"0, 1, 0, 0"), L"0.1.0.0");
  EXPECT_EQ(aboutVersionLine(L"0,1,0,0"), L"Kaviro Version 0.1.0.0");
  EXPECT_EQ(aboutVersionText(L""), L"");
}

TEST(ReaderDialogRules, ContentKindsChooseTheirHelpPicture) {
  // The rows pin both sides of each change: 7 and 8 where common2 gives way to common1, 10 and 11
  // where the english pictures start, and 13 as the first kind past the end. The int extremes must
  // come back empty too, so a kind may not be used as an index or shifted before its range is
  // checked.
  struct Case {
    int kind;
    const wchar_t* picture;
  } cases[] = {{0, L"Help\\img_help_common2.png"},
               {7, L"Help\\img_help_common2.png"},
               {8, L"Help\\img_help_common1.png"},
               {9, L"Help\\img_help_common1.png"},
               {10, L"Help\\img_help_common1.png"},
               {11, L"Help\\img_help_english1.png"},
               {12, L"Help\\img_help_english2.png"},
               {13, L""},
               {-1, L""},
               {INT_MIN, L""},
               {INT_MAX, L""}};
  for (const Case& c : cases) EXPECT_EQ(helpPictureForContentKind(c.kind), c.picture) << c.kind;
}

TEST(ReaderDialogRules, TheHelpPictureIsScaledByTheSmallerRatioAndCentred) {
  PictureRect r;
  // Twice as wide as the window and as high: half size, centred vertically.
  ASSERT_TRUE(helpPictureRect(800, 600, 1600, 600, r));
  // The ratios are 800 / 1600 = 0.5 and 600 / 600 = 1. The smaller gives 800 x 300, and the 300
  // pixels of height left over put 150 above the picture.
  EXPECT_DOUBLE_EQ(r.width, 800);
  EXPECT_DOUBLE_EQ(r.height, 300);
  EXPECT_DOUBLE_EQ(r.x, 0);
  EXPECT_DOUBLE_EQ(r.y, 150);
  // A small picture grows; centred horizontally here.
  ASSERT_TRUE(helpPictureRect(800, 600, 100, 100, r));
  // The ratios are 8 and 6, so the picture becomes 600 x 600 and the 200 spare pixels of width
  // leave 100 on the left.
  EXPECT_DOUBLE_EQ(r.width, 600);
  EXPECT_DOUBLE_EQ(r.x, 100);
  EXPECT_DOUBLE_EQ(r.y, 0);
  // Nothing to draw for an empty picture or window.
  EXPECT_FALSE(helpPictureRect(800, 600, 0, 10, r));
  EXPECT_FALSE(helpPictureRect(0, 600, 10, 10, r));
  EXPECT_FALSE(helpPictureRect(800, 600, -5, 10, r));
}

TEST(ReaderDialogRules, TheLauncherSitsCentredOnItsAnchorWithItsBottomOnIt) {
  PixelPoint p = activityTopLeft(600, 700, 130, 190);
  // x is the anchor less half the width, 600 - 130 / 2; y is the anchor less the whole height, 700
  // - 190.
  EXPECT_EQ(p.x, 535);
  EXPECT_EQ(p.y, 510);
  p = activityTopLeft(0, 0, 131, 1);  // odd width: integer half
  // 131 / 2 is 65 in integers. The results stay negative: a place off the top left is not pulled
  // back to 0.
  EXPECT_EQ(p.x, -65);
  EXPECT_EQ(p.y, -1);
}

TEST(ReaderDialogRules, ToolPathsTakeThePackageFolderCutBeforeItsLastBackslash) {
  // Without a backslash in the folder nothing is left in front, so the result is the relative path
  // alone.
  EXPECT_EQ(activityToolPath(L"Package", 101), activityToolRelativePath(101));
  EXPECT_EQ(activityToolPath(L"", 105), activityToolRelativePath(105));
  EXPECT_EQ(activityToolPath(L"C:\\My Books\\Package", 103),
            std::wstring(L"C:\\My Books") + activityToolRelativePath(103));
  // Here the last backslash is the trailing one, so the cut takes only that and Pkg stays, while
  // in the case above Package itself goes.
  EXPECT_EQ(activityToolPath(L"C:\\Pkg\\", 102), std::wstring(L"C:\\Pkg") + activityToolRelativePath(102));
  for (int command = 101; command <= 105; ++command) {
    const std::wstring path = activityToolRelativePath(command);
    ASSERT_FALSE(path.empty()) << command;
    // The relative path has to bring its own leading backslash, because the cut folder it is
    // appended to has just lost its last one.
    EXPECT_EQ(path[0], L'\\') << command;
    EXPECT_NE(path.find(L".exe"), std::wstring::npos) << command;
    EXPECT_NE(std::wstring(activityToolWord(command)), L"") << command;
  }
  EXPECT_EQ(std::wstring(activityToolRelativePath(100)), L"");
  // A command outside 101 to 105 has an empty relative path, so only the cut folder remains.
  EXPECT_EQ(activityToolPath(L"C:\\Pkg\\x", 106), L"C:\\Pkg");
}

TEST(ReaderDialogRules, TheLinkEditorDerivesNamesAndAddresses) {
  const LinkEditorTexts texts;
  {
    // The first field chooses the kind of link, 0 for a file and 1 for a web address. The file's
    // path and name follow, then the address and its name.
    LinkEditorFields f{0, L"C:\\books\\lesson.1.pdf", L"Icon Name", L"", L""};
    LinkEditorResult r = linkEditorAccept(f, texts);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.link, L"C:\\books\\lesson.1.pdf");
    // The untouched prompt counts as no name, so one is derived from the path. Only the last dot
    // ends it: lesson.1.pdf gives lesson.1.
    EXPECT_EQ(r.name, L"lesson.1");
    // The derived name is also written back into the fields, so accepting changes its first
    // argument.
    EXPECT_EQ(f.fileName, L"lesson.1");
  }
  {
    LinkEditorFields f{0, L"C:\\books\\lesson", L"", L"", L""};
    LinkEditorResult r = linkEditorAccept(f, texts);
    ASSERT_TRUE(r.accepted);
    // A file name without a dot is accepted as a link, but its name stays empty.
    EXPECT_EQ(r.name, L"");
  }
  {
    LinkEditorFields f{0, L"C:\\a.pdf", L"Mine", L"", L""};
    EXPECT_EQ(linkEditorAccept(f, texts).name, L"Mine");
  }
  struct Web {
    const wchar_t *address, *name, *link, *expectedName;
  } web[] = {
      {L"example.org/a", L"Icon Name", L"http://example.org/a", L"http://example.org/a"},
      {L"see https://example.org", L"", L"see https://example.org", L"see https://example.org"},
      {L"x?u=http://y", L"Y", L"x?u=http://y", L"Y"},
  };
  for (const Web& w : web) {
    LinkEditorFields f{1, L"", L"", w.address, w.name};
    LinkEditorResult r = linkEditorAccept(f, texts);
    ASSERT_TRUE(r.accepted) << w.address;
    EXPECT_EQ(r.link, w.link);
    EXPECT_EQ(r.name, w.expectedName);
  }
}

TEST(ReaderDialogRules, TheLinkEditorRefusesAMissingFileOrAddressAndKeepsTheValues) {
  const LinkEditorTexts texts;
  // The prompt standing in the box is treated like an empty path, otherwise it would be accepted
  // as a file.
  for (const wchar_t* path : {L"", L"Please select a file to link."}) {
    LinkEditorFields f{0, path, L"kept", L"", L""};
    LinkEditorResult r = linkEditorAccept(f, texts);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.errorText, texts.filePrompt);
    EXPECT_EQ(f.fileName, L"kept");
    EXPECT_TRUE(r.link.empty());
  }
  for (const wchar_t* address : {L"", L"Please enter a URL to link."}) {
    LinkEditorFields f{1, L"", L"", address, L"kept"};
    LinkEditorResult r = linkEditorAccept(f, texts);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.errorText, texts.webPrompt);
  }
  EXPECT_EQ(texts.errorTitle, L"error");
}

TEST(ReaderDialogRules, NameBoxesClearTheirPromptOnFocusAndPutItBackWhenLeftEmpty) {
  // No flag records that a box shows its prompt: both functions get only the present text and the
  // prompt, and equality of the two marks the box as unfilled.
  EXPECT_EQ(linkBoxOnFocus(L"Icon Name", L"Icon Name"), L"");
  EXPECT_EQ(linkBoxOnFocus(L"Mine", L"Icon Name"), L"Mine");
  EXPECT_EQ(linkBoxOnBlur(L"", L"Icon Name"), L"Icon Name");
  EXPECT_EQ(linkBoxOnBlur(L"Mine", L"Icon Name"), L"Mine");
  const std::wstring longName(1000, L'n');
  EXPECT_EQ(linkBoxOnBlur(longName, L"Icon Name"), longName);
}

TEST(ReaderDialogRules, TheNameColumnLeavesRoomForTheScrollBarWhenRowsFillTheList) {
  // The expected widths fit rows of 50 pixels: 5 rows take 250 of the 300 and leave the width
  // alone, while 6 reach 300 exactly and already give up the bar's 17.
  EXPECT_EQ(iconListNameColumnWidth(400, 300, 7, 17), 400 - 141 - 17);  // 350 in 300
  EXPECT_EQ(iconListNameColumnWidth(400, 300, 6, 17), 400 - 141 - 17);  // exactly full
  EXPECT_EQ(iconListNameColumnWidth(400, 300, 5, 17), 400 - 141);
  EXPECT_EQ(iconListNameColumnWidth(400, 300, 0, 17), 400 - 141);
  // The row count times the row height would overflow 64 bits here, so the count cannot be
  // multiplied unchecked.
  EXPECT_EQ(iconListNameColumnWidth(400, 300, LLONG_MAX, 17), 400 - 141 - 17);
}

TEST(ReaderDialogRules, RowsReadTheirPageFromTheLabel) {
  struct Case {
    const wchar_t* label;
    int page;
  } cases[] = {{L"12", 12}, {L"7a", 7}, {L"iv", 0}, {L"", 0}, {L"1234567890123", 123456789}, {L"-3", 0}};
  // Reading stops at the first character that is no digit and after nine digits, which keeps the
  // result inside an int. A minus sign is no digit, so "-3" gives 0.
  for (const Case& c : cases) EXPECT_EQ(iconListPageFromLabel(c.label), c.page) << c.label;
  EXPECT_EQ(iconListPageText(0), L"p.0");
  EXPECT_EQ(iconListPageText(15), L"p.15");
}

namespace {
// Only the addresses of these elements are used, as distinct window pointers; their values are not
// read.
int gWindows[8];
const void* W(int i) { return &gWindows[i]; }
}  // namespace

TEST(ReaderDialogRules, ListsTakeTheirKindsAndDeleteOnlyTickedRows) {
  IconListModel board;
  // The flag chooses the kinds that become rows: true takes those of kind 3, so A, B and C; false,
  // further down, takes link and web.
  board.load({{L"A", 1, 3, W(0)},
              {L"link", 2, 1, W(1)},
              {L"B", 2, 3, W(2)},
              {L"C", 3, 3, W(3)},
              {L"web", 4, 2, W(4)}},
             true);
  board.fill([](int page) { return page == 3 ? std::wstring(L"iii") : std::to_wstring(page); });
  ASSERT_EQ(board.rows().size(), 3u);
  EXPECT_EQ(board.rows()[2].pageData, 0);  // a label that is no number: p.0
  // Row 2 is C, which is record 3 because link was left out. The expected W(3) shows that a row
  // finds its own record, not the one at its index.
  board.rows()[2].ticked = true;
  std::vector<const void*> dropped;
  auto removed = board.deleteTicked([&](const void* w) { dropped.push_back(w); });
  EXPECT_EQ(removed, std::vector<const void*>{W(3)});
  EXPECT_EQ(dropped, std::vector<const void*>{W(3)});
  ASSERT_EQ(board.rows().size(), 2u);
  EXPECT_EQ(board.rows()[0].text, L"A");
  EXPECT_EQ(board.rows()[1].text, L"B");

  IconListModel links;
  links.load({{L"A", 1, 3, W(0)}, {L"link", 2, 1, W(1)}, {L"web", 4, 2, W(4)}}, false);
  links.fill(nullptr);
  ASSERT_EQ(links.rows().size(), 2u);
  EXPECT_EQ(links.rows()[1].text, L"web");
  EXPECT_EQ(links.rows()[1].pageData, 0);  // no page labels
  // With no row ticked this ticks them all; with at least one ticked it clears them all.
  links.checkAll();
  EXPECT_TRUE(links.rows()[0].ticked && links.rows()[1].ticked);
  links.checkAll();
  EXPECT_FALSE(links.rows()[0].ticked || links.rows()[1].ticked);
  links.rows()[0].ticked = true;  // one ticked: All Check clears it
  links.checkAll();
  EXPECT_FALSE(links.anyTicked());
  EXPECT_TRUE(links.deleteTicked(nullptr).empty());  // nothing ticked, nothing goes
  EXPECT_EQ(links.rows().size(), 2u);
}

TEST(ReaderDialogRules, ARowWithoutAnIconWindowNeverShiftsALaterDelete) {
  IconListModel board;
  board.load({{L"A", 1, 3, W(0)}, {L"X", 1, 3, nullptr}, {L"B", 2, 3, W(2)}, {L"C", 3, 3, W(3)}}, true);
  board.fill(nullptr);
  board.rows()[1].ticked = true;  // X: its row goes, its record stays
  // X has no window to report, so the result is empty although a row went.
  EXPECT_TRUE(board.deleteTicked(nullptr).empty());
  ASSERT_EQ(board.rows().size(), 3u);
  // There are now three rows but still four records. Taking row 1 as record 1 would hit X again,
  // so the row must remember which record it came from.
  board.rows()[1].ticked = true;  // now B
  EXPECT_EQ(board.deleteTicked(nullptr), std::vector<const void*>{W(2)});
  ASSERT_EQ(board.rows().size(), 2u);
  EXPECT_EQ(board.rows()[0].text, L"A");
  EXPECT_EQ(board.rows()[1].text, L"C");
}

TEST(ReaderDialogRules, RenamingComparesWithTheNameOfTheLastRefresh) {
  IconListModel board;
  board.load({{L"a", 1, 3, W(0)}, {L"n", 1, 3, nullptr}}, true);
  board.fill(nullptr);
  std::vector<std::wstring> names;
  auto rename = [&](const void*, const std::wstring& n) { names.push_back(n); };
  EXPECT_TRUE(board.endRename(0, L"b", rename));
  // The row shows b by now, but the comparison uses the a that was loaded, so this call returns
  // false, the callback is not run and the row keeps b.
  EXPECT_FALSE(board.endRename(0, L"a", rename));  // equals the record's name: nothing changes
  EXPECT_EQ(names, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(board.rows()[0].text, L"b");
  EXPECT_FALSE(board.endRename(0, L"", rename));
  EXPECT_FALSE(board.endRename(1, L"z", rename));  // no icon window
  EXPECT_FALSE(board.endRename(9, L"z", rename));
  const std::wstring odd = std::wstring(1000, L'x') + L"\t\r\n\x01";
  EXPECT_TRUE(board.endRename(0, odd, rename));
  EXPECT_EQ(board.rows()[0].text, odd);
}

namespace {
// How a Windows program splits its command line into arguments (the C runtime's rules).
std::vector<std::wstring> splitCommandLine(const std::wstring& line) {
  std::vector<std::wstring> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) break;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      // The run of backslashes is counted first, because its meaning depends on whether a quote
      // follows it.
      size_t slashes = 0;
      while (i < line.size() && line[i] == L'\\') ++slashes, ++i;
      if (i < line.size() && line[i] == L'"') {
        // Before a quote each pair gives one backslash and an odd one left over makes the quote
        // literal: three and a quote give one backslash and a quote character.
        arg.append(slashes / 2, L'\\');
        if (slashes % 2) {
          arg.push_back(L'"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          // Inside quotes a doubled quote is one literal quote. This step passes the first of them
          // and the shared step below passes the second.
          arg.push_back(L'"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Without a quote behind them backslashes are ordinary. The next character is then left
        // for another round of the loop, since it may be a blank that ends the argument.
        arg.append(slashes, L'\\');
        if (i < line.size() && slashes == 0) arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
  return args;
}
}  // namespace

TEST(ReaderDialogRules, TheBlackboardGetsExactlyTwoArgumentsWhateverTheyHold) {
  struct Case {
    const wchar_t *file, *title;
  } cases[] = {
      {L"C:\\Users\\me\\Book\\20261217162500.dat", L"Kaviro - Science 3"},
      {L"C:\\My Books\\a \"b\".dat", L"say \"hi\" \\"},
      {L"C:\\dir\\\\", L"trailing\\"},
      {L"", L""},
      {L"x\\\"y", L"\t \"\""},
  };
  for (const Case& c : cases) {
    // The builder's line is split again and must give back the same texts. A title ending in a
    // backslash is the hard case: left single, it would turn the closing quote into a literal one.
    const auto args = splitCommandLine(boardAddParameters(c.file, c.title));
    ASSERT_EQ(args.size(), 2u) << c.file;
    EXPECT_EQ(args[0], std::wstring(L"/new:") + c.file);
    EXPECT_EQ(args[1], std::wstring(L"/parentTitle:") + c.title);
  }
  // The splitter would accept other ways of quoting, so the exact form is fixed here: the quotes
  // open after the colon, not before the switch.
  EXPECT_EQ(boardAddParameters(L"C:\\a.dat", L"T"), L"/new:\"C:\\a.dat\" /parentTitle:\"T\"");
}

TEST(ReaderDialogRules, ANewDrawingIsNamedByTheLocalTimeInTheConfigFolder) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so the name needs both adjusted; the minute
  // 5 and second 9 must be padded to two digits.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 17;
  t.tm_hour = 16;
  t.tm_min = 5;
  t.tm_sec = 9;
  EXPECT_EQ(boardNewDrawingFile(L"C:\\cfg\\Book\\", t), L"C:\\cfg\\Book\\20261217160509.dat");
  // The separating backslash is added only when the folder does not already end in one.
  EXPECT_EQ(boardProgramPath(L"C:\\Pkg"), L"C:\\Pkg\\Whiteboard.exe");
  EXPECT_EQ(boardProgramPath(L"C:\\Pkg\\"), L"C:\\Pkg\\Whiteboard.exe");
}
