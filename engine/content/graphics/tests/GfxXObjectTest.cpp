/*
 * Feeds small PDFs built in memory to the XObject, ExtGState and pattern parsers and checks how
 * they treat odd, contradictory or self-referring entries. A test writes numbered objects into a
 * fixture, finishes it to bytes, opens a table on them and parses an object by reference, often
 * comparing the result with the reports an ErrorCapture collected. A failed XObject is an object
 * of kindNone, which the test still releases, whereas a failed pattern is null. Loops differ too:
 * one through image masks fails the image, one through resources is reported and the outer object
 * survives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/graphics/GfxTilingPattern.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/PdfFixture.h"

namespace {

const bool lockMadeXObject = (createRefCountLock(), true);

const std::string gray2x2 = "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray";

// Matches substrings, so a test can name just the fixed part of a message; an empty list matches
// nothing.
bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(GfxXObjectTest, ImageMasks) {
  PdfFixture fx;
  fx.stream(1, gray2x2 + " /SMask 2 0 R", "abcd");
  fx.stream(2, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "abc");
  fx.stream(3, gray2x2 + " /Mask [0 300]", "abcd");
  fx.stream(4, gray2x2 + " /SMask 4 0 R", "abcd");
  fx.stream(5, gray2x2 + " /Mask 6 0 R /Matte [1 1 1]", "abcd");
  fx.stream(6, "/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [1 0] /Mask 5 0 R", "a");
  fx.stream(7, "/Subtype /Image /Width 0 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "a");
  // Root names an image here, not a catalog: the objects are fetched by number and the test needs
  // no page tree.
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;

  // An RGB soft mask fails the image that names it, not just the mask.
  GfxXObject* rgbMasked = GfxXObject::parse(ref.makeRef(1, 0), table.get(), nullptr);
  EXPECT_EQ(rgbMasked->getKind(), GfxXObject::kindNone);
  EXPECT_TRUE(anyContains(capture.texts(), "Bad image parameters"));
  ReleaseSharedObject(rgbMasked);

  // 300 is above 255, the largest 8-bit sample, so the colour key is dropped while the image
  // itself still parses.
  GfxXObject* keyed = GfxXObject::parse(ref.makeRef(3, 0), table.get(), nullptr);
  ASSERT_EQ(keyed->getKind(), GfxXObject::kindImage);
  EXPECT_EQ(((GfxImageXObject*)keyed)->hasColorKeyMask, 0);
  ReleaseSharedObject(keyed);

  // Clearing first ensures that the Loop report found below comes from this parse.
  capture.clear();
  GfxXObject* selfMasked = GfxXObject::parse(ref.makeRef(4, 0), table.get(), nullptr);
  EXPECT_EQ(selfMasked->getKind(), GfxXObject::kindNone);
  EXPECT_TRUE(anyContains(capture.texts(), "Loop"));
  ReleaseSharedObject(selfMasked);

  // Image 6 is a stencil whose own Mask names image 5 again, yet image 5 is expected to parse,
  // unlike the loops of the next test. The stencil's Decode of [1 0] shows up as invert. The Matte
  // has three numbers for a one-component image: hasMatte is set, but matte[0] is expected to be
  // 0.
  GfxXObject* stencilled = GfxXObject::parse(ref.makeRef(5, 0), table.get(), nullptr);
  ASSERT_EQ(stencilled->getKind(), GfxXObject::kindImage);
  auto* image = (GfxImageXObject*)stencilled;
  EXPECT_EQ(image->hasExplicitMask, 1);
  ASSERT_NE(image->mask, nullptr);
  EXPECT_EQ(image->mask->invert, 1);
  EXPECT_EQ(image->matte[0], 0);
  EXPECT_EQ(image->hasMatte, 1);
  ReleaseSharedObject(stencilled);

  // A width of 0 is enough to fail an image.
  GfxXObject* empty = GfxXObject::parse(ref.makeRef(7, 0), table.get(), nullptr);
  EXPECT_EQ(empty->getKind(), GfxXObject::kindNone);
  ReleaseSharedObject(empty);
}

// The loop may be direct, pass through several images or mix Mask and SMask. In the longest case
// the parser goes from 1 to 2 to 3 and meets 1 again, and the failure must travel all the way out
// to image 1, not stop at the inner mask.
TEST(GfxXObjectTest, MasksThatLeadBackToTheirImageFailIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> images;  // object number, extra entries
  } cases[] = {
      {"Mask names the image itself", {{1, "/Mask 1 0 R"}}},
      {"SMask chain back to the image", {{1, "/SMask 2 0 R"}, {2, "/SMask 1 0 R"}}},
      {"Mask whose SMask leads back", {{1, "/Mask 2 0 R"}, {2, "/SMask 1 0 R"}}},
      {"three-step SMask chain", {{1, "/SMask 2 0 R"}, {2, "/SMask 3 0 R"}, {3, "/SMask 1 0 R"}}},
  };
  for (const Case& c : cases) {
    PdfFixture fx;
    // Every image is valid apart from its mask entry, so the loop is the one reason to fail.
    for (const auto& image : c.images) fx.stream(image.first, gray2x2 + " " + image.second, "abcd");
    std::string data = fx.finishClassic("/Root 1 0 R");
    FixtureTable table(data);
    testsupport::ErrorCapture capture;
    PdfObject ref;
    GfxXObject* x = GfxXObject::parse(ref.makeRef(1, 0), table.get(), nullptr);
    EXPECT_EQ(x->getKind(), GfxXObject::kindNone) << c.name;
    EXPECT_TRUE(anyContains(capture.texts(), "Loop")) << c.name;
    ReleaseSharedObject(x);
  }
}

// The form's resources list the form itself, and it must still come out as a form with resources.
// FormType 2 likewise earns a report without failing it, whereas an unknown Subtype gives
// kindNone.
TEST(GfxXObjectTest, FormThatContainsItselfIsParsedOnce) {
  PdfFixture fx;
  fx.stream(1, "/Subtype /Form /FormType 2 /BBox [0 0 10 10] /Resources << /XObject << /Me 1 0 R >> >>",
            "0 0 m");
  fx.stream(2, "/Subtype /Foo", "x");
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;
  GfxXObject* form = GfxXObject::parse(ref.makeRef(1, 0), table.get(), nullptr);
  ASSERT_EQ(form->getKind(), GfxXObject::kindForm);
  EXPECT_NE(((GfxFormXObject*)form)->resources, nullptr);
  EXPECT_TRUE(anyContains(capture.texts(), "Unknown form type"));
  ReleaseSharedObject(form);
  GfxXObject* foo = GfxXObject::parse(ref.makeRef(2, 0), table.get(), nullptr);
  EXPECT_EQ(foo->getKind(), GfxXObject::kindNone);
  EXPECT_TRUE(anyContains(capture.texts(), "Unknown XObject subtype 'Foo'"));
  ReleaseSharedObject(foo);
}

TEST(GfxXObjectTest, JpxImagesReadEightBitSamples) {
  // A codestream header of one 16-bit component (SIZ depth byte 15): the filter still
  // delivers one byte per sample, so the image reads its samples as 8 bits, with or without
  // BitsPerComponent and ColorSpace in the dictionary.
  std::string siz("\xff\x4f\xff\x51\x00\x29\x00\x00", 8);
  // Each value becomes a four-byte big-endian number, three zero bytes and then v, so 2 is written
  // as 00 00 00 02. The explicit lengths matter: without them the string constructor would stop at
  // the first zero byte.
  for (int v : {2, 2, 0, 0, 2, 2, 0, 0}) siz += std::string("\x00\x00\x00", 3) + (char)v;
  siz += std::string("\x00\x01\x0f\x01\x01", 5);
  PdfFixture fx;
  fx.stream(
      1, "/Subtype /Image /Width 2 /Height 2 /BitsPerComponent 16 /ColorSpace /DeviceGray /Filter /JPXDecode",
      siz);
  fx.stream(2, "/Subtype /Image /Width 2 /Height 2 /Filter /JPXDecode", siz);
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;
  for (int num : {1, 2}) {
    GfxXObject* image = GfxXObject::parse(ref.makeRef(num, 0), table.get(), nullptr);
    ASSERT_EQ(image->getKind(), GfxXObject::kindImage) << num;
    EXPECT_EQ(((GfxImageXObject*)image)->bitsPerComponent, 8) << num;
    EXPECT_EQ(((GfxImageXObject*)image)->compression, 4) << num;
    ReleaseSharedObject(image);
  }
}

// A JP2 box: length, type, data.
std::string jp2Box(const char* type, const std::string& data) {
  // The length counts its own four bytes and the four of the type, so 14 bytes of data give a box
  // length of 22.
  unsigned n = (unsigned)data.size() + 8;
  // Written high byte first. The braces build the string from four characters, which keeps the
  // zero bytes of a small length.
  std::string b = {(char)(n >> 24), (char)(n >> 16), (char)(n >> 8), (char)n};
  return b + type + data;
}

TEST(GfxXObjectTest, AJpxOpacityChannelIsTheSoftMaskUnlessTheDictionaryGivesAMask) {
  // The header boxes of a 2 x 2 RGB image with a fourth channel of opacity (type 1) or of
  // premultiplied opacity (type 2); the codestream itself is never decoded here.
  auto jp2 = [](int type) {
    std::string channels("\x00\x04", 2);
    // Each colour channel takes six bytes, three 16-bit numbers: the channel, its type 0 and the
    // colour it carries, counted from 1. Channel 0 is thus 0, 0, 1 and channel 2 is 2, 0, 3.
    for (int c = 0; c < 3; ++c)
      channels += std::string("\x00", 1) + (char)c + std::string("\x00\x00\x00", 3) + (char)(c + 1);
    // Channel 3 takes the type under test and is associated with 0, the image as a whole.
    channels += std::string("\x00\x03\x00", 3) + (char)type + std::string("\x00\x00", 2);
    std::string ihdr = std::string("\x00\x00\x00\x02\x00\x00\x00\x02\x00\x04\x07\x07\x00\x00", 14);
    std::string colr = std::string("\x01\x00\x00\x00\x00\x00\x10", 7);
    return jp2Box("jP  ", "\r\n\x87\n") +
           jp2Box("jp2h", jp2Box("ihdr", ihdr) + jp2Box("colr", colr) + jp2Box("cdef", channels)) +
           jp2Box("jp2c", std::string("\xff\x4f\xff\x51", 4));
  };
  const std::string jpx = "/Subtype /Image /Width 2 /Height 2 /Filter /JPXDecode";
  struct Case {
    const char* label;
    std::string entries;
    int type;
    bool ownMask;  // the opacity channel is the soft mask (as it stands: no matte)
  };
  const Case cases[] = {
      {"opacity", "", 1, true},
      {"premultiplied opacity", "", 2, true},
      {"premultiplied, with a matte in the image's dictionary", "/Matte [1 1 1]", 2, true},
      {"a dictionary soft mask wins", "/SMask 9 0 R", 1, false},
      {"a colour-key mask wins", "/ColorSpace /DeviceRGB /Mask [0 10 0 10 0 10]", 1, false},
      {"indexed samples keep the file's channels", "/ColorSpace [/Indexed /DeviceRGB 1 <000000ffffff>]", 1,
       false},
  };
  for (const Case& c : cases) {
    PdfFixture fx;
    fx.stream(1, jpx + " " + c.entries, jp2(c.type));
    // Present in every case, but only the dictionary soft mask case refers to it.
    fx.stream(9, gray2x2, "abcd");
    std::string data = fx.finishClassic("/Root 1 0 R");
    FixtureTable table(data);
    PdfObject ref;
    GfxXObject* parsed = GfxXObject::parse(ref.makeRef(1, 0), table.get(), nullptr);
    ASSERT_EQ(parsed->getKind(), GfxXObject::kindImage) << c.label;
    auto* image = (GfxImageXObject*)parsed;
    GfxImageXObject* mask = image->mask;
    // A mask from the dictionary sits in the same field, so a non-null mask proves nothing by
    // itself; jpxOpacity tells the two apart.
    EXPECT_EQ(image->hasSoftMask && mask && mask->jpxOpacity, c.ownMask) << c.label;
    // The expectation above does not stop the test when it fails, so mask is checked again before
    // it is used.
    if (c.ownMask && mask) {
      EXPECT_EQ(mask->width, 2) << c.label;
      EXPECT_EQ(mask->height, 2) << c.label;
      EXPECT_EQ(mask->colorTable->getComponentCount(), 1) << c.label;
      EXPECT_EQ(mask->hasMatte, 0) << c.label;
      // Each drawing gets a stream of its own, switched to the opacity view.
      PdfObject a, b;
      mask->openStream(&a);
      mask->openStream(&b);
      ASSERT_TRUE(a.isStream() && b.isStream()) << c.label;
      // Both streams are held at this point, so different pointers mean two objects and not one
      // address used twice.
      EXPECT_NE(a.getStream(), b.getStream()) << c.label;
      EXPECT_EQ(a.getStream()->getStreamKind(), streamKindJPX) << c.label;
      a.release();
      b.release();
    }
    ReleaseSharedObject(parsed);
  }
}

TEST(GfxXObjectTest, ExtGStateEntries) {
  struct Case {
    std::string dict;
    int presence;
    int blendMode;
    int fillOverprint;
    int strokeOverprint;
  } cases[] = {
      {"<< /BM [/Foo /Multiply] >>", GfxExtGState::hasBlendMode, 1, 0, 0},
      {"<< /BM [/Foo] >>", 0, 0, 0, 0},
      {"<< /BM [5 /Multiply] >>", 0, 0, 0, 0},
      {"<< /OP true >>", GfxExtGState::hasFillOverprint | GfxExtGState::hasStrokeOverprint, 0, 1, 1},
      {"<< /OP true /op false >>", GfxExtGState::hasFillOverprint | GfxExtGState::hasStrokeOverprint, 0, 0,
       1},
      {"<< /D [[] 0] >>", 0, 0, 0, 0},
      {"<< /TR /Identity >>", GfxExtGState::hasTransfer, 0, 0, 0},
  };
  // In a BM array the unknown name Foo is passed over and Multiply taken, but a leading 5, which
  // is no name, voids the whole entry. OP alone sets both overprints; an op beside it decides the
  // fill, so OP true with op false gives fill 0 and stroke 1.
  for (const Case& c : cases) {
    PdfFixture fx;
    fx.object(1, c.dict);
    std::string data = fx.finishClassic("/Root 1 0 R");
    FixtureTable table(data);
    PdfObject ref;
    GfxExtGState* state = GfxExtGState::parse(ref.makeRef(1, 0), table.get());
    ASSERT_NE(state, nullptr) << c.dict;
    // Compared as a whole, so a bit set for an entry that should have been ignored fails the case
    // as well.
    EXPECT_EQ(state->presence, c.presence) << c.dict;
    EXPECT_EQ(state->blendMode, c.blendMode) << c.dict;
    EXPECT_EQ(state->fillOverprint, c.fillOverprint) << c.dict;
    EXPECT_EQ(state->strokeOverprint, c.strokeOverprint) << c.dict;
    ReleaseSharedObject(state);
  }
}

TEST(GfxXObjectTest, SoftMaskGroups) {
  PdfFixture fx;
  fx.object(1, "<< /SMask << /S /Luminosity /G 2 0 R >> >>");
  fx.stream(2, gray2x2, "abcd");
  // The group's resources use the ExtGState that names the group.
  fx.object(3, "<< /ca 1.5 /SMask << /S /Alpha /G 4 0 R /BC [0.5] >> >>");
  fx.stream(4,
            "/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency /CS /DeviceGray >> /Resources << "
            "/ExtGState << /G0 3 0 R >> >>",
            "0 0 m");
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;
  // G names an image, not a form: the mask loses its group with a report, and the ExtGState is
  // still returned.
  GfxExtGState* imageGroup = GfxExtGState::parse(ref.makeRef(1, 0), table.get());
  ASSERT_NE(imageGroup, nullptr);
  EXPECT_EQ(imageGroup->softMaskGroup, nullptr);
  EXPECT_TRUE(anyContains(capture.texts(), "Invalid soft mask in ExtGState - missing group"));
  ReleaseSharedObject(imageGroup);

  capture.clear();
  // Parsing 3 leads to form 4, whose resources lead back to 3. The inner visit is reported as a
  // loop, and the outer state keeps its group.
  GfxExtGState* looped = GfxExtGState::parse(ref.makeRef(3, 0), table.get());
  ASSERT_NE(looped, nullptr);
  EXPECT_NE(looped->softMaskGroup, nullptr);
  EXPECT_EQ(looped->softMaskAlpha, 1);
  // The ca of 1.5 is clamped to 1.
  EXPECT_EQ(looped->fillOpacity, 1.0);
  // The backdrop's 0.5 becomes 0x8000, half of 0x10000.
  EXPECT_EQ(looped->backdrop.c[0], 0x8000);
  EXPECT_TRUE(anyContains(capture.texts(), "Loop"));
  ReleaseSharedObject(looped);
}

TEST(GfxXObjectTest, TilingPatternNamingItself) {
  PdfFixture fx;
  fx.stream(1, "/PatternType 1 /BBox [0 0 10 x] /XStep 10 /YStep 10 /Resources << /Pattern << /P 1 0 R >> >>",
            "0 0 m");
  fx.object(2, "<< /PatternType 3 >>");
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;
  // Three oddities at once, none fatal: no PaintType, a resource that names the pattern itself,
  // and a BBox whose last entry is not a number.
  GfxPattern* pattern = GfxPattern::parse(ref.makeRef(1, 0), table.get());
  ASSERT_NE(pattern, nullptr);
  auto* tiling = (GfxTilingPattern*)pattern;
  EXPECT_EQ(tiling->bbox[2], 10);
  // The unreadable entry is expected as 1, while the entry before it keeps its 10.
  EXPECT_EQ(tiling->bbox[3], 1);
  EXPECT_TRUE(anyContains(capture.texts(), "Invalid or missing PaintType in pattern"));
  EXPECT_TRUE(anyContains(capture.texts(), "Loop"));
  sharedDecRef(pattern);
  // PatternType 3 is not accepted, and there is nothing to release.
  EXPECT_EQ(GfxPattern::parse(ref.makeRef(2, 0), table.get()), nullptr);
}

}  // namespace
