/*
 * Builds small Type 1 programs in memory, has them cut down to chosen glyphs, and loads the whole
 * and the cut program in FreeType to compare glyph names and rendered pixels. makeProgram keeps
 * the private part unencrypted, so a test can edit it before pfb or pfa encrypts it and joins it
 * to the clear part. Other tests pass in programs that must be refused with the output left alone,
 * or that are cut short at each length or altered at each byte.
 */
#include "engine/content/fontfile/Type1GlyphSubset.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "tests/support/FontTestSupport.h"

namespace type1subsettest {

// Type 1 encryption: c = p ^ (r >> 8), the key running on over the cipher bytes.
std::string encrypt(const std::string& plain, unsigned key) {
  std::string out = plain;
  unsigned r = key;
  for (char& ch : out) {
    unsigned char c = (unsigned char)((unsigned char)ch ^ (r >> 8));
    ch = (char)c;
    // The key depends on the cipher bytes before it, so an edit has to be made in the plain text
    // and encrypted afterwards. The product stays below 2^32, as c + r is at most 65790.
    r = ((c + r) * 52845u + 22719u) & 0xffff;
  }
  return out;
}

// A charstring "0 W hsbw 100 0 rmoveto 0 W rlineto 100 0 rlineto closepath endchar" with
// its four lead bytes, encrypted: W tells the glyphs apart.
std::string charString(int w) {
  std::string cs(4, '\0');
  auto num = [&](int v) {
    // Numbers from -107 to 107 take one byte, and 108 to 1131 take two: 200 becomes 92 after the
    // subtraction and is written as 247, 92. Other values have no encoding here.
    if (v >= -107 && v <= 107) {
      cs += (char)(v + 139);
    } else {
      v -= 108;
      cs += (char)(247 + v / 256);
      cs += (char)(v % 256);
    }
  };
  num(0), num(w), cs += (char)13;
  num(100), num(0), cs += (char)21;
  num(0), num(w), cs += (char)5;
  num(100), num(0), cs += (char)5;
  cs += (char)9, cs += (char)14;
  return encrypt(cs, 4330);
}

struct Program {
  std::string clear, secret;  // secret in the clear
};

// Glyphs are written in the order of the names, each with its own width: 200, 210, 220 and so on.
// A name given twice therefore gets two different outlines.
Program makeProgram(const std::vector<std::string>& names) {
  Program p;
  p.clear =
      "%!PS-AdobeFont-1.0: KvSubset 001\n12 dict begin\n/FontName /KvSubset def\n"
      "/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 900 900} readonly def\n"
      "currentdict end\ncurrentfile eexec\n";
  // The first four bytes are the lead bytes that eexec discards. Under key 55665 the leading 'a'
  // encrypts to 0xB8, which is no hexadecimal digit, so the part is recognised as binary.
  p.secret =
      "abcd"
      "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/BlueValues [] def\n"
      "/MinFeature{16 16}def\n/password 5839 def\n2 index /CharStrings " +
      std::to_string(names.size()) + " dict dup begin\n";
  for (size_t i = 0; i < names.size(); ++i) {
    std::string cs = charString(200 + 10 * (int)i);
    // The count covers the encrypted bytes including the four lead bytes, so the first glyph reads
    // "20 RD" followed by 20 bytes. Those bytes may hold spaces or slashes, so a reader has to
    // skip them by count.
    p.secret += "/" + names[i] + " " + std::to_string(cs.size()) + " RD " + cs + " ND\n";
  }
  p.secret +=
      "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
      "mark currentfile closefile\n";
  return p;
}

// A segment is 0x80, its type and a four-byte length, lowest byte first, then the body: 300 bytes
// give 2C 01 00 00.
std::string pfbSegment(int type, const std::string& body) {
  std::string s = {(char)0x80, (char)type};
  for (int shift = 0; shift < 32; shift += 8) s += (char)((body.size() >> shift) & 0xff);
  return s + body;
}

std::string pfb(const Program& p) {
  // The end marker, type 3, has no length field.
  return pfbSegment(1, p.clear) + pfbSegment(2, encrypt(p.secret, 55665)) + std::string("\x80\x03", 2);
}
// The encrypted part follows the clear text directly as binary, without segment headers.
std::string pfa(const Program& p) { return p.clear + encrypt(p.secret, 55665); }

bool subset(const std::string& program, const std::vector<const char*>& required,
            const std::vector<const char*>& optional, std::string* out) {
  return subsetType1Program((const unsigned char*)program.data(), program.size(), required.data(),
                            (int)required.size(), optional.data(), (int)optional.size(), out);
}

// FreeType reads the font from the caller's memory without copying it, so the string passed in
// must outlive the Face. A program that fails to load leaves face null, which names() turns into
// an empty list.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Face(const std::string& bytes) {
    FT_Init_FreeType(&library);
    if (FT_New_Memory_Face(library, (const FT_Byte*)bytes.data(), (FT_Long)bytes.size(), 0, &face) != 0)
      face = nullptr;
  }
  ~Face() {
    // The face belongs to the library, so it has to be released first.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    char name[256];
    for (FT_Long g = 0; face && g < face->num_glyphs; ++g) {
      FT_Get_Glyph_Name(face, (FT_UInt)g, name, sizeof name);
      v.push_back(name);
    }
    return v;
  }
};

// What FreeType draws of a glyph, hinted as the engine loads installed programs, with its
// advance.
std::string drawn(FT_Face face, const char* name, FT_Int32 flags) {
  FT_UInt gid = FT_Get_Name_Index(face, name);
  // Index 0 means the name was not found, but it is also the index of .notdef, so that glyph
  // cannot be drawn through here.
  if (gid == 0) return "missing";
  // The height is in 1/64 point: 2388 / 64 = 37.3125 points, about 77.7 pixels at 150 dpi. A width
  // of 0 means the same as the height.
  FT_Set_Char_Size(face, 0, 37 * 64 + 20, 150, 150);
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_BITMAP | flags) != 0) return "unloadable";
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return "unrendered";
  const FT_Bitmap& b = face->glyph->bitmap;
  std::string s = std::to_string(face->glyph->advance.x) + " " + std::to_string(face->glyph->bitmap_left) +
                  " " + std::to_string(face->glyph->bitmap_top) + " " + std::to_string(b.width) + "x" +
                  std::to_string(b.rows) + ":";
  // Rows lie pitch bytes apart, which can exceed the width, so only the width is copied and
  // padding stays out of the comparison.
  for (unsigned r = 0; r < b.rows; ++r) s.append((const char*)b.buffer + (size_t)r * b.pitch, b.width);
  return s;
}

}  // namespace type1subsettest

using namespace type1subsettest;

// Installed standard fonts cut down to an encoding's glyphs draw those glyphs exactly as the
// whole program does, in both file layouts the systems install.
TEST(Type1GlyphSubsetTest, InstalledProgramsDrawTheSameGlyphs) {
  struct Case {
    const char* path;
    const char* const* encoding;
  } cases[] = {
      {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", winAnsiEncoding},
      {"/usr/share/fonts/X11/Type1/NimbusRoman-Italic.pfb", standardEncoding},
      {"/usr/share/fonts/type1/urw-base35/NimbusMonoPS-Bold.t1", macRomanEncoding},
  };
  for (const Case& c : cases) {
    std::string path = installedFont(c.path);
    if (path.empty()) continue;
    Bytes bytes = readBytes(path);
    std::string program(bytes.begin(), bytes.end());
    std::string cut;
    // The encoding's names are required, so one missing from the font fails the call; those of the
    // standard encoding are optional. Null entries in either table are passed over.
    ASSERT_TRUE(subset(program, std::vector<const char*>(c.encoding, c.encoding + 256),
                       std::vector<const char*>(standardEncoding, standardEncoding + 256), &cut))
        << c.path;
    EXPECT_LT(cut.size(), program.size() / 2) << c.path;
    Face whole(program), part(cut);
    ASSERT_TRUE(whole.face && part.face) << c.path;
    EXPECT_EQ(part.names()[0], ".notdef");
    // These values come from the font's header, not from the glyphs kept, so dropping glyphs must
    // not change them.
    EXPECT_EQ(part.face->bbox.yMin, whole.face->bbox.yMin);
    EXPECT_EQ(part.face->ascender, whole.face->ascender);
    for (int code = 0; code < 256; ++code) {
      if (!c.encoding[code]) continue;
      // Hinted drawing also depends on data outside the glyph's own outline, such as the alignment
      // zones in the Private dictionary, so equal pixels in the hinted modes show that this
      // survived too.
      for (FT_Int32 flags :
           std::initializer_list<FT_Int32>{FT_LOAD_TARGET_LIGHT, FT_LOAD_NO_AUTOHINT, FT_LOAD_NO_HINTING}) {
        EXPECT_EQ(drawn(part.face, c.encoding[code], flags), drawn(whole.face, c.encoding[code], flags))
            << c.path << " " << c.encoding[code];
      }
    }
  }
}

TEST(Type1GlyphSubsetTest, KeepsNotdefTheNamedAndTheOptionalGlyphsInTheirOrder) {
  Program p = makeProgram({"A", "B", ".notdef", "C", "D", "E"});
  for (const std::string& program : {pfb(p), pfa(p)}) {
    std::string cut;
    // The request names D before A, yet the result follows the program's order. The optional
    // "nosuch" is absent without causing a failure, and B and C are dropped.
    ASSERT_TRUE(subset(program, {"D", nullptr, "A"}, {"E", "nosuch", nullptr}, &cut));
    Face whole(program), part(cut);
    ASSERT_TRUE(part.face);
    // FreeType puts /.notdef first; the others keep their order.
    EXPECT_EQ(part.names(), (std::vector<std::string>{".notdef", "A", "D", "E"}));
    for (const char* name : {"A", "D", "E"}) {
      EXPECT_EQ(drawn(part.face, name, FT_LOAD_NO_HINTING), drawn(whole.face, name, FT_LOAD_NO_HINTING))
          << name;
    }
  }
}

TEST(Type1GlyphSubsetTest, LeavesProgramsItCannotCutDownWhole) {
  Program plain = makeProgram({".notdef", "A", "B"});
  Program twice = makeProgram({".notdef", "A", "B", "A"});
  // The same encrypted bytes written as two digits each, a form of Type 1 that is refused here.
  std::string hex = plain.clear;
  for (char ch : encrypt(plain.secret, 55665)) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[(unsigned char)ch >> 4];
    hex += digits[(unsigned char)ch & 15];
  }
  std::string noCharStrings = plain.secret;
  noCharStrings.replace(noCharStrings.find("/CharStrings"), 12, "/CharThings");
  std::string badLength = plain.secret;
  size_t length = badLength.find("/A ") + 3;
  // The digits after "/A " are the entry's byte count; 99999 reaches far past the end of the
  // encrypted part.
  badLength.replace(length, badLength.find(' ', length) - length, "99999");
  struct Case {
    const char* what;
    std::string program;
    std::vector<const char*> required;
  } cases[] = {
      {"a required name is missing", pfb(plain), {"A", "Z"}},
      {"/.notdef is required", pfb(plain), {".notdef"}},
      {"a glyph is named twice", pfb(twice), {"B"}},
      {"the encrypted part is hexadecimal", hex, {"A"}},
      {"no CharStrings", pfb({plain.clear, noCharStrings}), {"A"}},
      {"an entry's length runs past the part", pfb({plain.clear, badLength}), {"A"}},
      {"no encrypted part", plain.clear, {"A"}},
      {"empty", "", {"A"}},
      {"a segment longer than the file", pfb(plain).substr(0, 40), {"A"}},
  };
  for (const Case& c : cases) {
    // A refusal must leave the output string as it was, so the caller can go on using the whole
    // program.
    std::string out = "untouched";
    EXPECT_FALSE(subset(c.program, c.required, {}, &out)) << c.what;
    EXPECT_EQ(out, "untouched") << c.what;
  }
}

// Cut short anywhere or with any byte changed, a program is refused or cut down; never read
// outside its bytes (the sanitizer build checks the reads).
TEST(Type1GlyphSubsetTest, DamagedProgramsAreSafe) {
  std::string program = pfb(makeProgram({".notdef", "A", "B"}));
  std::string out;
  for (size_t n = 0; n <= program.size(); ++n) {
    // A separate buffer of exactly n bytes lets the sanitizer catch a read past the cut, which
    // would otherwise land in the rest of the program.
    std::vector<char> copy(program.begin(), program.begin() + (long)n);  // exactly n bytes
    subsetType1Program((const unsigned char*)copy.data(), n, nullptr, 0, nullptr, 0, &out);
  }
  for (size_t i = 0; i < program.size(); ++i) {
    std::string damaged = program;
    damaged[i] = (char)(damaged[i] ^ 0x5a);
    subset(damaged, {"A"}, {"B"}, &out);
  }
  EXPECT_TRUE(subset(program, {"A"}, {"B"}, &out));
}
