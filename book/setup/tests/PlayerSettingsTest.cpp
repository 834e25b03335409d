/*
 * Checks how typed values are read from a player settings dictionary and what is answered when an
 * entry is missing or of another type. Each case writes its entries into a small PDF, opens it and
 * fetches the dictionary, so references resolve through the real cross-reference table. The
 * readers are then called on that dictionary and compared with fixed numbers.
 */
#include "book/setup/PlayerSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// A document whose player settings are the dictionary text; object 5 is a number, 6 missing.
class Settings {
public:
  explicit Settings(const std::string& entries) {
    createRefCountLock();
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /PieceInfo << /TavroPlayer << /Private 4 0 R >> >> >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    pdf.object(4, "<< " + entries + " >>");
    pdf.object(5, "7");
    const std::string path = dir.path("settings.pdf");
    writeWholeFile(path, pdf.finishClassic("/Root 1 0 R"));
    doc.reset(new PdfDocument(new ByteString(path.c_str()), PdfOpenOptions()));
    doc->getXRef()->fetch(4, 0, &dict);
  }
  // Runs before the members are destroyed, so the dictionary is released while its document still
  // exists.
  ~Settings() { dict.release(); }
  // Declared first and so destroyed last, after the document opened from a file in it.
  TestTempDir dir;
  std::unique_ptr<PdfDocument> doc;
  PdfObject dict;
};

}  // namespace

TEST(PlayerSettings, IntegersAndTheCheckOnClickFlag) {
  Settings s(
      "/Viewer.Fit 3 /Media.Rate.Slow 5 0 R /Media.Rate.Fast 6 0 R /Media.Rate.Normal (100) "
      "/QA.CheckOnClick 1 /Subtitle.Highlight.Alpha 150");
  EXPECT_EQ(kv::book::PlayerSettingInt(s.dict, "Viewer.Fit", 0), 3);
  EXPECT_EQ(kv::book::PlayerSettingInt(s.dict, "Media.Rate.Slow", 80), 7);       // through a reference
  EXPECT_EQ(kv::book::PlayerSettingInt(s.dict, "Media.Rate.Fast", 120), 120);    // a missing object
  EXPECT_EQ(kv::book::PlayerSettingInt(s.dict, "Media.Rate.Normal", 100), 100);  // a string
  EXPECT_EQ(kv::book::PlayerSettingInt(s.dict, "Absent", -5), -5);
  EXPECT_EQ(kv::book::PlayerCheckOnClick(s.dict), -1);  // the integer 1 is no boolean
  // 150 is answered with the default 80, while 40 below is kept.
  EXPECT_EQ(kv::book::PlayerSubtitleAlpha(s.dict), 80);

  Settings flags("/QA.CheckOnClick true /Subtitle.Highlight.Alpha 40");
  EXPECT_EQ(kv::book::PlayerCheckOnClick(flags.dict), 1);
  EXPECT_EQ(kv::book::PlayerSubtitleAlpha(flags.dict), 40);
  Settings off("/QA.CheckOnClick false");
  EXPECT_EQ(kv::book::PlayerCheckOnClick(off.dict), 0);
}

TEST(PlayerSettings, ArraysStoreTheirIntegersAtTheirOwnIndexes) {
  // An element that is no integer leaves its slot alone and is not counted: "[1 (two) 3]" stores
  // two values, at 0 and 2, and slot 1 keeps -9. Of "[4 5 6 7]" only three are stored, though the
  // length asked without values is 4.
  struct Case {
    const char* value;
    int length;  // asked without values
    int stored;
    int want[3];
  } cases[] = {
      {"[1 (two) 3]", 3, 2, {1, -9, 3}}, {"[4 5 6 7]", 4, 3, {4, 5, 6}},        {"[8]", 1, 1, {8, -9, -9}},
      {"[]", 0, 0, {-9, -9, -9}},        {"[1.5 /N 5 0 R]", 3, 1, {-9, -9, 7}}, {"42", 0, 0, {-9, -9, -9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Settings s(std::string("/Key ") + c.value);
    EXPECT_EQ(kv::book::PlayerSettingIntArray(s.dict, "Key", nullptr), c.length);
    int values[3] = {-9, -9, -9};
    EXPECT_EQ(kv::book::PlayerSettingIntArray(s.dict, "Key", values), c.stored);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.want[i]) << i;
  }
}

TEST(PlayerSettings, AColourNeedsExactlyThreeIntegers) {
  // The first number is the low byte, so [0 128 255] gives 0xFF8000. Each number is cut to eight
  // bits: 300 becomes 44 and -1 becomes 0xFF.
  struct Case {
    const char* value;
    int want;
  } cases[] = {
      {"[255 128]", -1}, {"[300 0 0]", 44}, {"[0 128 255]", 0xFF8000}, {"[1 2 3 4]", -1},
      {"[1 (2) 3]", -1}, {"(red)", -1},     {"[-1 0 0]", 0xFF},
  };
  for (const Case& c : cases) {
    Settings s(std::string("/Viewer.Background.Color ") + c.value);
    EXPECT_EQ(kv::book::PlayerSettingColor(s.dict, "Viewer.Background.Color"), c.want) << c.value;
  }
}

TEST(PlayerSettings, NoSettingsGiveTheDefaults) {
  PdfObject none;
  none.makeNull();
  EXPECT_EQ(kv::book::PlayerSettingInt(none, "Viewer.Fit", 0), 0);
  EXPECT_EQ(kv::book::PlayerCheckOnClick(none), -1);
  EXPECT_EQ(kv::book::PlayerSettingIntArray(none, "Viewer.Background.Color", nullptr), 0);
  EXPECT_EQ(kv::book::PlayerSettingColor(none, "Viewer.Background.Color"), -1);
  EXPECT_EQ(kv::book::PlayerSubtitleAlpha(none), 80);
}
