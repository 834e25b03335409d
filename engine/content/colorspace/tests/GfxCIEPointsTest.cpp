// The calibration points that CalGray, CalRGB and Lab read from their dictionaries alike.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/colorspace/GfxCalGrayColorSpace.h"
#include "engine/content/colorspace/GfxCalRGBColorSpace.h"
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxLabColorSpace.h"
#include "tests/support/GfxTestSupport.h"

using gfxtest::ErrorLog;

namespace {

// One dictionary with the points a space must hold after parsing it, whether they were read or
// left at their defaults.
struct PointsCase {
  const char* entries;  // the dictionary's contents
  double white[3];
  double black[3];
};

// The cases run for all three families, so entries may hold only keys whose meaning they share.
// The empty dictionary pins the defaults, white 1 1 1 and black 0 0 0.
const PointsCase pointCases[] = {
    {"/WhitePoint [0.95 1 1.09] /BlackPoint [0.1 0.2 0.3]", {0.95, 1, 1.09}, {0.1, 0.2, 0.3}},
    {"", {1, 1, 1}, {0, 0, 0}},
    // Only an array of exactly three numbers counts; the default stays otherwise.
    {"/WhitePoint [0.95 1] /BlackPoint [0.1 0.2 0.3 0.4]", {1, 1, 1}, {0, 0, 0}},
    {"/WhitePoint [0.95 /One 1.09] /BlackPoint 0", {1, 1, 1}, {0, 0, 0}},
};

// Each class has its own points member, so the kind decides the cast. The pointer leads into the
// space and is good only while the caller holds a reference; other kinds give null.
const GfxCIEPoints* pointsOf(GfxColorSpace* space) {
  switch (space->getKind()) {
    case gfxColorSpaceCalGray:
      return &static_cast<GfxCalGrayColorSpace*>(space)->points;
    case gfxColorSpaceCalRGB:
      return &static_cast<GfxCalRGBColorSpace*>(space)->points;
    case gfxColorSpaceLab:
      return &static_cast<GfxLabColorSpace*>(space)->points;
    default:
      return nullptr;
  }
}

// Checks the original and its copy against the same numbers, because copy has to carry the points
// over by itself: a new space starts with the defaults.
TEST(GfxCIEPoints, EachCalibratedSpaceReadsAndCopiesItsPoints) {
  gfxtest::ensureEngine();
  for (const char* family : {"CalGray", "CalRGB", "Lab"}) {
    for (const PointsCase& c : pointCases) {
      SCOPED_TRACE(std::string(family) + " << " + c.entries + " >>");
      PdfObject obj = gfxtest::parseObject(std::string("[/") + family + " << " + c.entries + " >>]");
      GfxColorSpace* space = GfxColorSpace::parse(&obj, nullptr, 0);
      obj.release();
      ASSERT_NE(space, nullptr);
      GfxColorSpace* copy = space->copy();
      for (GfxColorSpace* s : {space, copy}) {
        const GfxCIEPoints* p = pointsOf(s);
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 3; ++i) {
          EXPECT_DOUBLE_EQ(p->white[i], c.white[i]);
          EXPECT_DOUBLE_EQ(p->black[i], c.black[i]);
        }
      }
      sharedDecRef(copy);
      sharedDecRef(space);
    }
  }
}

TEST(GfxCIEPoints, AMissingDictionaryIsReportedPerFamily) {
  gfxtest::ensureEngine();
  for (const char* family : {"CalGray", "CalRGB", "Lab"}) {
    // A fresh log per family keeps a message from an earlier round from satisfying the check.
    ErrorLog log;
    // The number 5 stands where the dictionary belongs.
    PdfObject obj = gfxtest::parseObject(std::string("[/") + family + " 5]");
    GfxColorSpace* space = GfxColorSpace::parse(&obj, nullptr, 0);
    obj.release();
    EXPECT_EQ(space, nullptr) << family;
    EXPECT_TRUE(log.has(std::string("Bad ") + family + " color space")) << log.joined();
  }
}

}  // namespace
