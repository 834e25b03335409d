// Simple fonts and the shared font logic: classification against the embedded program,
// substitution, encodings with Differences, glyph-name Unicode and TrueType glyph mapping.
#include "engine/content/font/Gfx8BitFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFontLocation.h"
#include "tests/support/FontDictTestSupport.h"
#include "engine/core/base/ByteString.h"

using fonttest::ConfiguredSettings;
using fonttest::FontDocument;
using fonttest::FontPtr;

namespace {

Gfx8BitFont* simple(const FontPtr& f) { return (Gfx8BitFont*)f.get(); }

const char* mismatch = "Mismatch between font type and embedded font file";

// Object 5 is the embedded program of every row.
struct TypeCase {
  const char* label;
  const char* subtype;     // of the font dictionary
  const char* descendant;  // Subtype of the descendant, or null for a simple font
  const char* fileKey;     // FontFile, FontFile2 or FontFile3
  const char* file3Subtype;
  std::string program;
  int expected;
  bool mismatchWarned;
  const char* otherMessage;  // another report the row must give, or null
};

TEST(GfxSimpleFont, TypeFollowsTheEmbeddedProgram) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  std::string t1 = fonttest::type1Program();
  std::string cff = fonttest::cffProgram(false);
  std::string cid = fonttest::cffProgram(true);
  std::string tt = fonttest::trueTypeProgram({});
  std::string otf = fonttest::openTypeCffProgram(false);
  std::string otfCid = fonttest::openTypeCffProgram(true);
  const TypeCase cases[] = {
      {"Type1 + FontFile", "Type1", nullptr, "FontFile", nullptr, t1, gfxFontType1, false, nullptr},
      {"Type1 + FontFile3/Type1C", "Type1", nullptr, "FontFile3", "Type1C", cff, gfxFontType1C, false,
       nullptr},
      {"Type1 + FontFile2", "Type1", nullptr, "FontFile2", nullptr, tt, gfxFontTrueType, true, nullptr},
      {"TrueType + FontFile2", "TrueType", nullptr, "FontFile2", nullptr, tt, gfxFontTrueType, false,
       nullptr},
      {"TrueType + FontFile", "TrueType", nullptr, "FontFile", nullptr, t1, gfxFontType1, true, nullptr},
      {"Type1C + FontFile3/Type1C", "Type1C", nullptr, "FontFile3", "Type1C", cff, gfxFontType1C, false,
       nullptr},
      {"TrueType + FontFile3/Type1C", "TrueType", nullptr, "FontFile3", "Type1C", cff, gfxFontType1C, true,
       nullptr},
      {"Type1 + FontFile3/TrueType", "Type1", nullptr, "FontFile3", "TrueType", tt, gfxFontTrueType, true,
       nullptr},
      {"TrueType + FontFile3/TrueType", "TrueType", nullptr, "FontFile3", "TrueType", tt, gfxFontTrueType,
       false, nullptr},
      {"TrueType + FontFile3/Type1", "TrueType", nullptr, "FontFile3", "Type1", t1, gfxFontType1, true,
       nullptr},
      {"Type1 + FontFile3/Type1", "Type1", nullptr, "FontFile3", "Type1", t1, gfxFontType1, false, nullptr},
      {"Type1 + FontFile3/OpenType", "Type1", nullptr, "FontFile3", "OpenType", otf, gfxFontType1COT, false,
       nullptr},
      // OpenType over TrueType says TrueType-in-OpenType; the program is CFF.
      {"TrueType + FontFile3/OpenType(CFF)", "TrueType", nullptr, "FontFile3", "OpenType", otf,
       gfxFontType1COT, true, nullptr},
      {"Type3 + FontFile3/OpenType", "Type3", nullptr, "FontFile3", "OpenType", otf, gfxFontType1COT, true,
       nullptr},
      {"Type1 + FontFile3/CIDFontType0C", "Type1", nullptr, "FontFile3", "CIDFontType0C", cff, gfxFontType1C,
       true, nullptr},
      {"Type1 + FontFile3/unknown", "Type1", nullptr, "FontFile3", "Bogus", cff, gfxFontType1C, true,
       "Unknown font type 'Bogus'"},
      {"Type1 + unidentifiable program", "Type1", nullptr, "FontFile", nullptr, "not a font", gfxFontType1,
       false, "Embedded font file may be invalid"},
      {"CIDFontType0 + FontFile3/CIDFontType0C", "Type0", "CIDFontType0", "FontFile3", "CIDFontType0C", cid,
       gfxFontCIDType0C, false, nullptr},
      {"CIDFontType0 + FontFile3/Type1C", "Type0", "CIDFontType0", "FontFile3", "Type1C", cff,
       gfxFontCIDType0C, true, nullptr},
      {"CIDFontType2 + FontFile3/CIDFontType0C", "Type0", "CIDFontType2", "FontFile3", "CIDFontType0C", cid,
       gfxFontCIDType0C, true, nullptr},
      {"CIDFontType0 + FontFile3/OpenType", "Type0", "CIDFontType0", "FontFile3", "OpenType", otfCid,
       gfxFontCIDType0COT, false, nullptr},
      {"CIDFontType2 + FontFile2", "Type0", "CIDFontType2", "FontFile2", nullptr, tt, gfxFontCIDType2, false,
       nullptr},
      {"CIDFontType2 + FontFile2 holding OpenType CFF", "Type0", "CIDFontType2", "FontFile2", nullptr, otf,
       gfxFontCIDType0COT, true, nullptr},
      {"CIDFontType0 + FontFile2", "Type0", "CIDFontType0", "FontFile2", nullptr, tt, gfxFontCIDType2, false,
       nullptr},
      {"CIDFontType2 + FontFile3/OpenType(TrueType)", "Type0", "CIDFontType2", "FontFile3", "OpenType", tt,
       gfxFontCIDType2, true, nullptr},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    std::string entries = c.file3Subtype ? std::string("/Subtype /") + c.file3Subtype : std::string();
    doc.stream(5, entries, c.program);
    std::string descriptor = std::string("<< /Type /FontDescriptor /Flags 32 /") + c.fileKey + " 5 0 R >>";
    std::string dict;
    if (c.descendant) {
      dict = std::string(
                 "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< ") +
             "/Type /Font /Subtype /" + c.descendant + " /BaseFont /X /CIDSystemInfo << /Registry (Adobe) " +
             "/Ordering (Identity) /Supplement 0 >> /FontDescriptor " + descriptor + " >>] >>";
    } else {
      dict = std::string("<< /Type /Font /Subtype /") + c.subtype + " /BaseFont /X /FontDescriptor " +
             descriptor + " >>";
    }
    gfxtest::ErrorLog log;
    EXPECT_EQ(doc.typeOf(dict), c.expected);
    EXPECT_EQ(log.has(mismatch), c.mismatchWarned) << log.joined();
    if (c.otherMessage) {
      EXPECT_TRUE(log.has(c.otherMessage)) << log.joined();
    }

    // makeFont builds the class that the found type asks for.
    FontPtr font(doc.font(dict));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getType(), c.expected);
    EXPECT_EQ(font->isCIDFont(), c.expected >= gfxFontCIDType0);
    EXPECT_EQ(font->embeddedRef.num, 5);
  }
}

TEST(GfxSimpleFont, DictionariesWithoutAProgram) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  struct Case {
    const char* dict;
    int expected;
    const char* message;
  } cases[] = {
      {"<< /Subtype /Bogus >>", gfxFontUnknown, "Unknown font type: 'Bogus'"},
      {"<< /Subtype 12 >>", gfxFontUnknown, "Unknown font type: '?\?\?'"},
      {"<< /Subtype /Type0 /DescendantFonts [] >>", gfxFontUnknown, "Empty DescendantFonts array in font"},
      {"<< /Subtype /Type1 /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>", gfxFontType1,
       "Non-CID font with DescendantFonts array"},
      {"<< /Subtype /MMType1 /BaseFont /X >>", gfxFontType1, nullptr},
      {"<< /Subtype /Type0 /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>", gfxFontCIDType2, nullptr},
      // A descriptor that names a program object that is missing: no second type.
      {"<< /Subtype /TrueType /FontDescriptor << /FontFile2 77 0 R >> >>", gfxFontTrueType, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    FontDocument doc;
    gfxtest::ErrorLog log;
    EXPECT_EQ(doc.typeOf(c.dict), c.expected);
    if (c.message) {
      EXPECT_TRUE(log.has(c.message)) << log.joined();
    }
  }
  // A font that cannot be classified is still made, as a simple font.
  FontDocument doc;
  FontPtr font(doc.font("<< /Subtype /Bogus /BaseFont /Whatever >>"));
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->isCIDFont());
  EXPECT_TRUE(font->isOk());
}

// Substitution of non-embedded simple fonts when no configured or installed file has the
// font's own name: the row follows the flags, and the widths can set FixedPitch.
TEST(GfxSimpleFont, SubstituteFollowsTheFlags) {
  ConfiguredSettings settings("");
  std::string file = settings.write("sub.ttf", fonttest::trueTypeProgram({}));
  std::string config;
  const char* names[] = {"Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
                         "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                         "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic"};
  for (const char* n : names) config += std::string("fontFile ") + n + " " + file + "\n";
  ConfiguredSettings configured(config);

  struct Case {
    const char* entries;  // inside the font dictionary
    int row;
  } cases[] = {
      {"/FontDescriptor << /Flags 1 >>", 0},
      {"/FontDescriptor << /Flags 65 >>", 1},
      {"/FontDescriptor << /Flags 262145 >>", 2},
      {"/FontDescriptor << /Flags 262209 >>", 3},
      {"/FontDescriptor << /Flags 0 >>", 4},
      {"/FontDescriptor << /Flags 4 >>", 4},  // symbolic alone: sans
      {"/FontDescriptor << /Flags 32 >>", 4},
      {"/FontDescriptor << /Flags 64 >>", 5},
      {"/FontDescriptor << /Flags 262144 >>", 6},
      {"/FontDescriptor << /Flags 262208 >>", 7},
      {"/FontDescriptor << /Flags 2 >>", 8},
      {"/FontDescriptor << /Flags 6 >>", 8},
      {"/FontDescriptor << /Flags 66 >>", 9},
      {"/FontDescriptor << /Flags 262146 >>", 10},
      {"/FontDescriptor << /Flags 262210 >>", 11},
      {"/FontDescriptor << /Flags 3 >>", 0},  // fixed pitch wins over serif
      {"", 8},                                // no descriptor: serif
      // Equal widths make the font fixed-pitch, differing widths clear the flag.
      {"/FirstChar 65 /LastChar 67 /Widths [600 600 600] /FontDescriptor << /Flags 2 >>", 0},
      {"/FirstChar 65 /LastChar 66 /Widths [500 600] /FontDescriptor << /Flags 3 >>", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    FontDocument doc;
    FontPtr font(
        doc.font(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFont ") + c.entries + " >>"));
    ASSERT_TRUE(font && font->isOk());
    gfxtest::ErrorLog log;
    std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
    ASSERT_TRUE(location);
    EXPECT_EQ(location->substituteIndex, c.row);
    EXPECT_EQ(location->kind, GfxFontLocation::externalFile);
    EXPECT_EQ(location->fontType, gfxFontTrueType);
    EXPECT_TRUE(log.has(std::string("Substituting font '") + names[c.row] + "' for 'NoSuchFont'"))
        << log.joined();
  }
}

// The weight comes from the name and the descriptor's FontWeight as well as from the flags:
// bold headings whose flags say nothing are drawn bold.
TEST(GfxSimpleFont, SubstituteTakesTheWeightFromTheNameAndFontWeight) {
  ConfiguredSettings settings("");
  std::string file = settings.write("sub.ttf", fonttest::trueTypeProgram({}));
  std::string config;
  for (const char* n : {"Helvetica", "Helvetica-Bold", "Times-Roman", "Times-Bold", "Times-BoldItalic"})
    config += std::string("fontFile ") + n + " " + file + "\n";
  ConfiguredSettings configured(config);
  struct Case {
    const char* baseFont;
    const char* descriptor;
    int row;
  } cases[] = {
      {"NoSuch,Bold", "/Flags 2", 10},
      {"NoSuch-Bold", "/Flags 32", 6},
      {"NoSuch-BoldItalic", "/Flags 98", 11},
      {"NoSuchDemi", "/Flags 2", 10},
      {"NoSuch-Black", "/Flags 32", 6},
      {"NoSuch-Heavy", "/Flags 2", 10},
      {"NoSuch", "/Flags 2 /FontWeight 700", 10},
      {"NoSuch", "/Flags 2 /FontWeight 400", 8},
      {"NoSuch", "/Flags 32 /FontWeight 600", 6},
      {"NoSuch-Regular", "/Flags 32", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.baseFont) + " " + c.descriptor);
    FontDocument doc;
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.baseFont +
                          " /FontDescriptor << " + c.descriptor + " >> >>"));
    ASSERT_TRUE(font && font->isOk());
    std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
    ASSERT_TRUE(location);
    EXPECT_EQ(location->substituteIndex, c.row);
  }
}

TEST(GfxSimpleFont, StandardNamesAndConfiguredFilesAreNoSubstitutes) {
  ConfiguredSettings settings("");
  std::string helveticaBold = settings.write("hb.ttf", fonttest::trueTypeProgram({}));
  std::string own = settings.write("own.ttf", fonttest::trueTypeProgram({}));
  std::string type1 = settings.write("t1.pfa", fonttest::type1Program());
  ConfiguredSettings configured("fontFile Helvetica-Bold " + helveticaBold + "\nfontFile MyFont " + own +
                                "\nfontFile Times-Roman " + type1 + "\nfontFile Times-Bold " + type1 + "\n");
  struct Case {
    const char* baseFont;
    std::string path;
    int fontType;
  } cases[] = {
      {"Arial,Bold", helveticaBold, gfxFontTrueType},   {"Helvetica-Bold", helveticaBold, gfxFontTrueType},
      {"Arial-BoldMT", helveticaBold, gfxFontTrueType}, {"MyFont", own, gfxFontTrueType},
      {"Times New Roman", type1, gfxFontType1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseFont);
    FontDocument doc;
    // BaseFont as a string: names with spaces are accepted that way too.
    FontPtr font(
        doc.font(std::string("<< /Type /Font /Subtype /TrueType /BaseFont (") + c.baseFont + ") >>"));
    ASSERT_TRUE(font);
    gfxtest::ErrorLog log;
    std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
    ASSERT_TRUE(location);
    EXPECT_EQ(std::string(location->path->data), c.path);
    EXPECT_EQ(location->fontType, c.fontType);
    EXPECT_EQ(location->substituteIndex, -1);
    EXPECT_EQ(log.joined().find("Substituting"), std::string::npos) << log.joined();
  }
  // "Arial Bold" squeezes to ArialBold, which is no alias: the flags decide the family (serif
  // by default) and the name the weight, and the Times-Bold file is a Type 1 program.
  FontDocument doc;
  FontPtr font(doc.font("<< /Type /Font /Subtype /TrueType /BaseFont (Arial Bold) >>"));
  std::unique_ptr<GfxFontLocation> location(font->locateFont(doc.xref));
  ASSERT_TRUE(location);
  EXPECT_EQ(location->substituteIndex, 10);
  EXPECT_EQ(location->fontType, gfxFontType1);
}

TEST(GfxSimpleFont, Type3AndEmbeddedFontsLocate) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  FontDocument doc;
  doc.stream(5, "", fonttest::trueTypeProgram({}));
  doc.object(6, "42");
  FontPtr type3(
      doc.font("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> "
               "/Encoding << /Differences [0 /a] >> /FirstChar 0 /LastChar 0 /Widths [500] >>"));
  ASSERT_TRUE(type3);
  EXPECT_EQ(type3->locateFont(doc.xref), nullptr);
  EXPECT_DOUBLE_EQ(simple(type3)->widths[0], 0.5);

  FontPtr embedded(
      doc.font("<< /Type /Font /Subtype /TrueType /BaseFont /E /FontDescriptor << /FontFile2 5 0 R >> >>"));
  std::unique_ptr<GfxFontLocation> location(embedded->locateFont(doc.xref));
  ASSERT_TRUE(location);
  EXPECT_EQ(location->kind, GfxFontLocation::embedded);
  EXPECT_EQ(location->embeddedRef.num, 5);

  // A program reference to something that is not a stream is reported, and the search goes on.
  FontPtr wrong(
      doc.font("<< /Type /Font /Subtype /TrueType /BaseFont /E /FontDescriptor << /FontFile2 6 0 R >> >>"));
  gfxtest::ErrorLog log;
  std::unique_ptr<GfxFontLocation> none(wrong->locateFont(doc.xref));
  EXPECT_TRUE(log.has("Embedded font object is wrong type")) << log.joined();
}

TEST(GfxSimpleFont, DifferencesOutsideTheCodeRangeAreIgnored) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  FontDocument doc;
  gfxtest::ErrorLog log;
  FontPtr font(
      doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFont /Encoding << /Differences "
               "[65 /A /B 300 /x /y -7 /neg /neg2 254 /last /over /beyond 2147483647 /max /wrap (str) 0 "
               "/zero] >> >>"));
  ASSERT_TRUE(font && font->isOk());
  Gfx8BitFont* f = simple(font);
  EXPECT_STREQ(f->getGlyphName(65), "A");
  EXPECT_STREQ(f->getGlyphName(66), "B");
  EXPECT_STREQ(f->getGlyphName(254), "last");
  EXPECT_STREQ(f->getGlyphName(255), "over");
  EXPECT_STREQ(f->getGlyphName(0), "zero");
  // Nothing else changed: the codes past 255 and below 0 went nowhere.
  EXPECT_STREQ(f->getGlyphName(44), "comma");
  EXPECT_EQ(f->getGlyphName(1), nullptr);
  EXPECT_EQ(f->hasEncoding, 1);
  EXPECT_TRUE(log.has("Wrong type in font encoding resource differences (string)")) << log.joined();
}

// Glyph names without a standard Unicode value are read as numbers where the font's names
// look numeric; whether two-character names are hexadecimal is decided for the whole font.
TEST(GfxSimpleFont, NumericGlyphNames) {
  ConfiguredSettings settings("");
  struct Case {
    const char* differences;
    int code;
    unsigned unicode;
  } cases[] = {
      {"65 /g42", 65, 0x2A},
      {"65 /x65", 65, 0x41},
      {"65 /a65", 65, 0x2746},  // a dingbat name: the glyph list wins over the numeric form
      {"65 /66", 65, 0x42},
      {"65 /1234", 65, 1234},
      {"65 /cid34", 65, 0x41},  // none of the numeric forms: the code itself
      {"65 /uni0628.medi", 65, 0x628},
      {"65 /one.prop", 65, 0x31},  // a variant: the name before the period
      {"65 /ampersand.sc.alt", 65, 0x26},
      {"65 /uni00410042", 65, 0x41},
      {"65 /glyph12345", 65, 0x41},  // too long for the decimal forms
      {"65 /g70000", 65, 0x41},      // too large for a 16-bit value
      {"65 /Aa0 /g12", 65, 0xA0},    // "Aa0" makes the font's short names hexadecimal
      {"65 /Aa0 /g12", 66, 0x12},
      {"65 /ff /1f", 66, 0x1F},  // "ff" is a standard name; "1f" is hexadecimal
      {"65 /cc12", 65, 12},      // digits at the third and fourth positions
      {"65 /.notdef", 65, 0x41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.differences) + " code " + std::to_string(c.code));
    FontDocument doc;
    FontPtr font(doc.font(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /NoSuchFont /Encoding << ") +
                          "/Differences [" + c.differences + "] >> >>"));
    ASSERT_TRUE(font && font->isOk());
    char byte = (char)c.code;
    unsigned code = 0, unicode[4] = {};
    int count = 0;
    double dx, dy, ox, oy;
    EXPECT_EQ(font->getNextChar(&byte, 1, &code, unicode, 4, &count, &dx, &dy, &ox, &oy), 1);
    EXPECT_EQ(code, (unsigned)c.code);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(unicode[0], c.unicode);
  }
}

// Type 3 fonts made from bitmap fonts name glyphs by their character number: "a65" is the
// letter A there, not the dingbat the same name means in other fonts.
TEST(GfxSimpleFont, Type3GlyphsNamedByNumber) {
  ConfiguredSettings settings("");
  FontDocument doc;
  FontPtr font(
      doc.font("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> "
               "/Encoding << /Differences [65 /a65 /a100 /a7x /ring] >> /FirstChar 65 /LastChar 68 "
               "/Widths [500 500 500 500] >>"));
  ASSERT_TRUE(font && font->isOk());
  struct Case {
    int code;
    unsigned unicode;
  } cases[] = {{65, 0x41}, {66, 100}, {67, 0x43}, {68, 0x2DA}};
  for (const Case& c : cases) {
    char byte = (char)c.code;
    unsigned code = 0, unicode[4] = {};
    int count = 0;
    double dx, dy, ox, oy;
    font->getNextChar(&byte, 1, &code, unicode, 4, &count, &dx, &dy, &ox, &oy);
    ASSERT_EQ(count, 1) << c.code;
    EXPECT_EQ(unicode[0], c.unicode) << c.code;
  }
}

TEST(GfxSimpleFont, NumericNamesNeedTheSetting) {
  ConfiguredSettings settings("mapNumericCharNames no\n");
  FontDocument doc;
  FontPtr font(
      doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /X /Encoding << /Differences [65 /g42] >> >>"));
  char byte = 65;
  unsigned code = 0, unicode[4] = {};
  int count = 0;
  double dx, dy, ox, oy;
  font->getNextChar(&byte, 1, &code, unicode, 4, &count, &dx, &dy, &ox, &oy);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(unicode[0], 65u);  // no value from the name: the code itself
}

// TrueType programs whose cmap has a Unicode subtable with private-use codes (F041, F042)
// and one ordinary code (0042).
std::string privateUseTrueType() {
  Bytes unicode = buildFormat4({{0x42, 0x42, (unsigned)(7 - 0x42) & 0xFFFF, {}},
                                {0xF041, 0xF042, (unsigned)(3 - 0xF041) & 0xFFFF, {}}});
  return fonttest::trueTypeProgram({{3, 1, unicode}});
}

TEST(GfxSimpleFont, SymbolicTrueTypeMapsCodesDirectlyWithThePrivateUseRetry) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  std::string program = privateUseTrueType();
  struct Case {
    const char* label;
    const char* entries;
    int gidA, gidB;  // codes 65 and 66
  } cases[] = {
      // Symbolic and embedded: direct codes through the Unicode subtable, F000 + code when the
      // code itself has no glyph.
      {"symbolic", "/Encoding /WinAnsiEncoding /FontDescriptor << /Flags 4 /FontFile2 5 0 R >>", 3, 7},
      {"symbolic, no encoding", "/FontDescriptor << /Flags 4 /FontFile2 5 0 R >>", 3, 7},
      // Non-symbolic: names through Unicode; "A" has no glyph at U+0041.
      {"nonsymbolic", "/Encoding /WinAnsiEncoding /FontDescriptor << /Flags 32 /FontFile2 5 0 R >>", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    doc.stream(5, "", program);
    FontPtr font(
        doc.font(std::string("<< /Type /Font /Subtype /TrueType /BaseFont /Sym ") + c.entries + " >>"));
    ASSERT_TRUE(font && font->isOk());
    std::unique_ptr<FontFileTrueType> tt(
        FontFileTrueType::make((const unsigned char*)program.data(), (int)program.size(), 0));
    ASSERT_TRUE(tt);
    int* map = simple(font)->getCodeToGIDMap(tt.get());
    EXPECT_EQ(map[65], c.gidA);
    EXPECT_EQ(map[66], c.gidB);
    free(map);
  }
}

TEST(GfxSimpleFont, StandardMetricsAndWidths) {
  ConfiguredSettings defaults("");  // glyph names and CMaps come through the settings
  FontDocument doc;
  FontPtr bold(doc.font("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>"));
  ASSERT_TRUE(bold);
  EXPECT_STREQ(simple(bold)->getGlyphName(65), "A");
  EXPECT_NEAR(simple(bold)->getWidth(65), 0.722, 1e-9);  // Helvetica-Bold "A"
  EXPECT_NEAR(simple(bold)->getWidth(32), 0.278, 1e-9);

  // Fewer widths than codes: the rest keep the missing width.
  FontPtr short_(
      doc.font("<< /Type /Font /Subtype /Type1 /BaseFont /X /FirstChar 65 /LastChar 70 /Widths [100 200] "
               "/FontDescriptor << /MissingWidth 333 /Ascent 65000 >> >>"));
  EXPECT_NEAR(simple(short_)->getWidth(65), 0.1, 1e-9);
  EXPECT_NEAR(simple(short_)->getWidth(66), 0.2, 1e-9);
  EXPECT_NEAR(simple(short_)->getWidth(67), 0.333, 1e-9);
  EXPECT_NEAR(short_->ascent, 0.536, 1e-9);
}

}  // namespace
