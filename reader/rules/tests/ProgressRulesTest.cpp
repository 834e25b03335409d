/*
 * Checks how reading progress is stored and shown: keys made of a grade and a class, the comma
 * separated key list, the value with page, label and date, and the measures of the list. A saved
 * key goes to the front, and a selection is read back from such a key as zero-based indexes.
 * Malformed input is expected to give a missing date or an index of -1.
 */
#include "reader/rules/ProgressRules.h"

#include <gtest/gtest.h>

using namespace kv::reader;

TEST(ProgressRecords, KeysAndTheirEdits) {
  // The class is padded to two digits, so grade 3 and class 7 give 307, and the first character
  // can be split off again as the grade.
  EXPECT_EQ(ProgressKey(L"3", 7), L"307");
  EXPECT_EQ(ProgressKey(L"1", 12), L"112");
  EXPECT_EQ(ProgressFilePath(L"C:\\cfg\\", L"D:\\books\\Science 3.pdf"), L"C:\\cfg\\Science 3.Progress.ini");
  EXPECT_EQ(ProgressFilePath(L"C:\\cfg\\", L"plain"), L"C:\\cfg\\plain.Progress.ini");

  struct Case {
    std::wstring keys, key, afterSave, afterRemove;
    bool found;
  };
  // Saving takes out each copy of the key and puts one in front, so 112,307,112 becomes 112,307.
  // Empty pieces between commas are lost on the way.
  const Case cases[] = {
      {L"", L"307", L"307", L"", false},
      {L"307,112", L"112", L"112,307", L"307", true},
      {L"307", L"307", L"307", L"", true},
      {L",,307,,112,", L"215", L"215,307,112", L"307,112", false},
      {L"3071,307", L"307", L"307,3071", L"3071", true},  // whole keys only
      {L"112,307,112", L"112", L"112,307", L"307", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysAfterSave(c.keys, c.key), c.afterSave) << std::string(c.keys.begin(), c.keys.end());
    // Starts as the opposite of the expected answer, so the check fails if RemoveKey leaves it
    // untouched.
    bool found = !c.found;
    EXPECT_EQ(RemoveKey(c.keys, c.key, &found), c.afterRemove);
    EXPECT_EQ(found, c.found);
  }
  EXPECT_EQ(SplitKeys(L",a,,b,"), (std::vector<std::wstring>{L"a", L"b"}));
  std::wstring many;
  for (int i = 0; i < 10000; ++i) many += L"1" + std::to_wstring(i % 100) + L",";
  EXPECT_EQ(SplitKeys(many).size(), 10000u);
}

TEST(ProgressRecords, ValuesAndDates) {
  const auto v = ParseProgressValue(L"52,50,2024-03-05");
  EXPECT_EQ(v.page, L"52");
  EXPECT_EQ(v.label, L"50");
  EXPECT_EQ(v.date, (ProgressDate{2024, 3, 5}));
  EXPECT_EQ(ProgressValueText(52, L"iv", ProgressDate{2024, 3, 5}), L"52,iv,2024-03-05");
  EXPECT_EQ(FormatProgressDate({2026, 12, 17}), L"2026-12-17");

  // No commas, a missing date, and dates that are not "%Y-%m-%d" read as no date.
  const auto bare = ParseProgressValue(L"17");
  EXPECT_EQ(bare.page, L"17");
  EXPECT_EQ(bare.label, L"");
  EXPECT_FALSE(bare.date);
  // A date must be zero-padded and real: 29 February fails for 2023 and passes below for the leap
  // year 2024.
  for (const wchar_t* bad : {L"", L"2024-3-5", L"2024/03/05", L"2024-13-01", L"2023-02-29", L"yesterday",
                             L"2024-03-05x", L"0000-01-01"})
    EXPECT_FALSE(ParseProgressDate(bad)) << std::wstring(bad).size();
  EXPECT_TRUE(ParseProgressDate(L"2024-02-29"));
}

TEST(ProgressRecords, SelectionGradesAndTheList) {
  // 215 is grade 2 and class 15, read as indexes 1 and 14. The two halves fail separately, each to
  // -1.
  EXPECT_EQ(LatestSelection(L"101"), (ProgressSelection{0, 0}));
  EXPECT_EQ(LatestSelection(L"215"), (ProgressSelection{1, 14}));
  EXPECT_EQ(LatestSelection(L"x15"), (ProgressSelection{-1, 14}));
  EXPECT_EQ(LatestSelection(L"3"), (ProgressSelection{2, -1}));
  EXPECT_EQ(LatestSelection(L""), (ProgressSelection{-1, -1}));

  EXPECT_TRUE(IsElementaryGradeText(L"Elementary"));
  EXPECT_FALSE(IsElementaryGradeText(L"middle"));
  EXPECT_FALSE(IsElementaryGradeText(L""));
  EXPECT_EQ(GradeItems(true), (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6"}));
  EXPECT_EQ(GradeItems(false), (std::vector<std::wstring>{L"1", L"2", L"3"}));
  EXPECT_EQ(ClassItems().size(), 15u);
  EXPECT_EQ(ClassItems().back(), L"15");

  // Ten 50-pixel rows fill a 400-pixel list: the scroll bar's width comes off; seven do not.
  EXPECT_EQ(ProgressLastColumnWidth(400, 400, 10, 17), 400 - 221 - 17);
  EXPECT_EQ(ProgressLastColumnWidth(400, 400, 7, 17), 400 - 221);
  // Eight rows of 50 fill the 400 pixels exactly, and that already takes off the scroll bar's
  // width.
  EXPECT_EQ(ProgressLastColumnWidth(400, 400, 8, 17), 400 - 221 - 17);

  // For a row from 100 to 150 the area spans x 8 to 43 and y 111 to 138, both ends included.
  EXPECT_TRUE(InProgressCheckArea(0, 100, 150, 8, 111));
  EXPECT_TRUE(InProgressCheckArea(0, 100, 150, 43, 138));
  EXPECT_FALSE(InProgressCheckArea(0, 100, 150, 7, 120));
  EXPECT_FALSE(InProgressCheckArea(0, 100, 150, 44, 120));
  EXPECT_FALSE(InProgressCheckArea(0, 100, 150, 20, 110));
  EXPECT_FALSE(InProgressCheckArea(0, 100, 150, 20, 139));

  EXPECT_EQ(ProgressKeyCaption(L"307"), L"3-7");
  EXPECT_EQ(ProgressKeyCaption(L"615"), L"6-15");
  EXPECT_EQ(ProgressKeyCaption(L"ab"), L"ab");
}
