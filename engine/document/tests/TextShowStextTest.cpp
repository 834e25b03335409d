// Glyph origins and Unicode values from the text operators against the peer's structured-text
// output (mutool draw -F stext) on pages made at test time with mutool and Ghostscript.
#include "tests/support/PackagedCMapData.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "platform/os/Process.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

#ifndef _WIN32
namespace {

// A character with the origin of its glyph. The collector and the peer parser both fill this type,
// so the two lists can be matched directly; x and y must be in the same page space on both sides.
struct Glyph {
  unsigned unicode;
  double x, y;
};

// Takes the place of a drawing device while a page renders and keeps the glyphs that come with a
// Unicode value, in drawing order. A glyph without one is left out, so it shows up only as a lower
// count in compare.
class GlyphCollector : public RecordingOutputDev {
public:
  std::vector<Glyph> glyphs;
  void drawGlyph(GfxGraphicsState* state, double x, double y, double, double, double, double, unsigned, int,
                 const unsigned* unicode, int unicodeLength) override {
    if (unicodeLength < 1) return;
    double dx, dy;
    // The origin arrives in the coordinates of the graphics state, while the peer reports final
    // page positions, so it goes through the current matrix before it is stored.
    state->transform(x, y, &dx, &dy);
    glyphs.push_back({unicode[0], dx, dy});
  }
  bool beginType3Glyph(GfxGraphicsState* state, double x, double y, double, double, unsigned,
                       const unsigned* unicode, int unicodeLength) override {
    if (unicodeLength >= 1) {
      // The glyph's state already carries the glyph matrix; its origin is the translation.
      glyphs.push_back({unicode[0], state->ctm[4], state->ctm[5]});
    }
    (void)x;
    (void)y;
    return true;
  }
};

// Runs mutool on the file and picks each char element out of its XML with a regular expression. No
// page number is passed, so the text of all pages comes back, while compare renders page 1 only:
// the PDFs tested here must have a single page.
std::vector<Glyph> peerGlyphs(const std::string& pdf) {
  std::vector<Glyph> out;
  std::string text = runAndCapture("mutool draw -q -F stext -o - '" + pdf + "' 2>/dev/null");
  // Groups 1 and 2 are the origin and group 3 is the character. The pattern depends on the
  // attribute order x, y, c within one element.
  std::regex charRe("<char [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*c=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), charRe); it != std::sregex_iterator(); ++it) {
    std::string c = (*it)[3];
    unsigned u;
    if (c.rfind("&#x", 0) == 0) {
      // Skips the three characters "&#x" and reads hex digits up to the semicolon: "&#xd55c;"
      // gives 0xD55C.
      u = (unsigned)strtoul(c.c_str() + 3, nullptr, 16);
    } else if (c == "&amp;") {
      u = '&';
    } else if (c == "&lt;") {
      u = '<';
    } else if (c == "&gt;") {
      u = '>';
    } else if (c == "&quot;") {
      u = '"';
    } else {
      // A plain character is one byte here. The cast keeps a byte above 0x7F from turning into a
      // huge unsigned value.
      u = (unsigned char)c[0];
    }
    out.push_back({u, atof(std::string((*it)[1]).c_str()), atof(std::string((*it)[2]).c_str())});
  }
  return out;
}

// Shared setup for the tests: a settings file that points at the packaged CMap data, the global
// settings object made from it, and the comparison with the peer.
class TextShowStext : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    // GTEST_SKIP returns from SetUp here, but TearDown still runs; settings is then still null,
    // which makes its delete harmless.
    if (system("command -v mutool >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
    config = testing::TempDir() + "/kv_stext_rc";
    FILE* f = fopen(config.c_str(), "w");
    std::string data = packagedCMapDataRoot();
    // Writes two lines per character collection, for example "cMapDir Adobe-Korea1
    // <root>/cMap/Adobe-Korea1". The file has to be closed before EngineSettings gets its path, or
    // buffered lines could be absent from it.
    for (const char* c : {"Adobe-Korea1", "Adobe-Japan1"}) {
      fprintf(f, "cMapDir %s %s/cMap/%s\n", c, data.c_str(), c);
      fprintf(f, "cidToUnicode %s %s/cidToUnicode/%s\n", c, data.c_str(), c);
    }
    fclose(f);
    settings = new EngineSettings(config.c_str());
    gEngineSettings = settings;
  }
  void TearDown() override {
    // The global is cleared before the object goes, so it never points at freed settings.
    gEngineSettings = nullptr;
    delete settings;
  }

  // Every glyph of ours matches the next peer character with the same value (the peer adds
  // spaces of its own for wide gaps) within 0.05 pt.
  void compare(const std::string& pdf, size_t minGlyphs) {
    PdfDocument doc(new ByteString(pdf.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    GlyphCollector device;
    renderPage(&doc, 1, &device, PageRenderParams(), nullptr);
    std::vector<Glyph> peer = peerGlyphs(pdf);
    // Without a minimum, a page that yielded no glyphs would pass, because the loop below would
    // have nothing to check.
    ASSERT_GE(device.glyphs.size(), minGlyphs);
    size_t j = 0;
    for (const Glyph& g : device.glyphs) {
      // A space of the peer's own (for a wide gap) may come before the real one: take the
      // first character with the value at our position, else the first with the value.
      size_t k = j;
      // Example: the peer has spaces at x 50 and x 56 and ours is at 56. The scan passes over the
      // first and stops at the second, where a search by value alone would have taken the wrong
      // one.
      while (k < peer.size() && !(peer[k].unicode == g.unicode && std::fabs(peer[k].x - g.x) <= 0.05 &&
                                  std::fabs(peer[k].y - g.y) <= 0.05)) {
        ++k;
      }
      // With a match by position the next loop stops at once, as the values are equal. Without
      // one, j stays put and the search by value finds a candidate, so a misplaced glyph is
      // reported with its distance instead of as missing.
      if (k < peer.size()) j = k;
      while (j < peer.size() && peer[j].unicode != g.unicode) ++j;
      // Must be an ASSERT: it leaves compare before peer[j] is read past the end.
      ASSERT_LT(j, peer.size()) << "U+" << std::hex << g.unicode << " at " << g.x << "," << g.y
                                << " not in the peer's text of " << pdf;
      EXPECT_NEAR(g.x, peer[j].x, 0.05) << "U+" << std::hex << g.unicode;
      EXPECT_NEAR(g.y, peer[j].y, 0.05) << "U+" << std::hex << g.unicode;
      // Moves past the matched character so that it can't serve twice; the two l's of "Hello" need
      // two peer characters.
      ++j;
    }
  }

  std::string config;
  EngineSettings* settings = nullptr;
};

// Writes text to a file of that name in the test temp directory, replacing an earlier one, and
// returns the path for use in a command line.
std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = testing::TempDir() + "/" + name;
  FILE* f = fopen(path.c_str(), "w");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

// Covers a base 14 font, a TrueType font and a Korean CID font in one page. The second line mixes
// spacing operators: the 120 in its TJ array pulls the next glyph back by 120 / 1000 * 14 * 1.1 =
// 1.848 pt, since the 110 percent scaling applies to adjustments as well as to Tc and Tw.
TEST_F(TextShowStext, MutoolBase14TrueTypeAndKoreanCid) {
  std::string page =
      "%%MediaBox 0 0 300 200\n"
      "%%Font H Helvetica\n"
      "%%Font D /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
      "%%CJKFont K ko\n"
      "BT /H 12 Tf 10 150 Td (Hello, World) Tj ET\n"
      "BT /D 14 Tf 10 120 Td 2 Tc 5 Tw 110 Tz [(Tr) 120 (uy A)] TJ ET\n"
      "BT /K 16 Tf 10 80 Td <D55CAE00> Tj ET\n";
  std::string src = writeFile("kv_stext_mutool.txt", page);
  std::string pdf = testing::TempDir() + "/kv_stext_mutool.pdf";
  ASSERT_EQ(system(("mutool create -o '" + pdf + "' '" + src + "'").c_str()), 0);
  // The page shows 12 + 6 + 2 = 20 characters; 15 is a lower bound, not the exact count.
  compare(pdf, 15);
}

// Lets Ghostscript's pdfwrite embed the fonts. The Type 3 glyphs advance 1000 units, which at
// matrix 0.001 and size 20 is 20 pt, so ABBA has its origins at x 10, 30, 50 and 70. The Nanum
// line is drawn only if the font file exists: status then leaves four numbers under its true,
// hence the four pops.
TEST_F(TextShowStext, GhostscriptType1CTrueTypeAndType3) {
  if (system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs missing";
  std::string ps =
      "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
      "/Times-Roman findfont 14 scalefont setfont 10 150 moveto (Type 1C text) show\n"
      "/T3 << /FontType 3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]\n"
      "  /Encoding 256 array dup 0 1 255 {/.notdef put dup} for pop dup 65 /A put dup 66 /B put\n"
      "  /BuildChar { 1000 0 0 0 1000 1000 setcachedevice pop 0 0 moveto 1000 0 lineto 500 1000 lineto fill "
      "} bind\n"
      ">> definefont pop\n"
      "/T3 findfont 20 scalefont setfont 10 100 moveto (ABBA) show\n"
      "(/usr/share/fonts/truetype/nanum/NanumGothic.ttf) status { pop pop pop pop\n"
      "  /NanumGothic findfont 16 scalefont setfont 10 50 moveto (Nanum) show } if\n"
      "showpage\n";
  std::string src = writeFile("kv_stext_gs.ps", ps);
  std::string pdf = testing::TempDir() + "/kv_stext_gs.pdf";
  ASSERT_EQ(system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + src +
                    "' >/dev/null 2>&1")
                       .c_str()),
            0);
  // 12 characters of Type 1C text and 4 of Type 3 are shown whether or not the Nanum line is, so
  // 10 holds in both cases.
  compare(pdf, 10);
}

// Korean text set in a Nanum TrueType font, as a textbook page has it: composite fonts over
// Identity-H (codes are glyph ids, Unicode from a ToUnicode CMap) and over UniKS-UCS2-H (codes
// are UCS-2, CIDs of Adobe-Korea1, glyphs through a CIDToGIDMap), each embedded as FontFile2
// or left for the viewer to find. Glyph ids and widths come from the font file itself.
class KoreanFont {
public:
  // Each failure leaves the remaining fields at their starting values, so ok() has to be checked
  // before gid or width is called.
  explicit KoreanFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that can't be opened also ends here, since the stream then yields no bytes.
    if (bytes.empty()) return;
    ff.reset(FontFileTrueType::make((const unsigned char*)bytes.data(), (int)bytes.size(), 0));
    if (!ff) return;
    for (int i = 0; i < ff->getCmapCount(); ++i) {
      // Platform 3 with encoding 1 is the Windows Unicode BMP table, which lets gid take the
      // Unicode value as it is.
      if (ff->getCmap(i).platform == 3 && ff->getCmap(i).encoding == 1) unicodeCmap = i;
    }
    for (int i = 0; i < ff->getTableCount(); ++i) {
      const TrueTypeTable& t = ff->getTable(i);
      if (t.tag == 0x68656164) head = t.offset;  // "head"
      if (t.tag == 0x68686561) hhea = t.offset;  // "hhea"
      if (t.tag == 0x686D7478) hmtx = t.offset;  // "hmtx"
    }
  }
  // Offset 0 can stand for "not found" because a font file starts with its table directory, never
  // with one of these tables.
  bool ok() const { return ff && unicodeCmap >= 0 && head > 0 && hhea > 0 && hmtx > 0; }
  int gid(unsigned unicode) const { return ff->mapCodeToGid(unicodeCmap, (int)unicode); }
  // The glyph's advance in thousandths of the em.
  int width(int glyph) const {
    // unitsPerEm is at byte 18 of head and the number of full hmtx entries at byte 34 of hhea. An
    // advance of 512 in a 1024-unit em gives 512 * 1000 / 1024 = 500.
    unsigned unitsPerEm = u16(head + 18), metrics = u16(hhea + 34);
    // Glyphs past the last full entry share its advance, so the index is clamped. Each full entry
    // takes 4 bytes: the advance, then the left side bearing.
    unsigned index = (unsigned)glyph < metrics ? (unsigned)glyph : metrics - 1;
    return (int)(u16(hmtx + 4 * (int)index) * 1000 / unitsPerEm);
  }
  std::string bytes;

private:
  // Font tables are big-endian: bytes 04 00 give 1024. The casts stop a byte above 0x7F from being
  // sign-extended.
  unsigned u16(int at) const {
    return ((unsigned char)bytes[(size_t)at] << 8) | (unsigned char)bytes[(size_t)at + 1];
  }
  // Declared after bytes and so destroyed before it: the buffer the font was made from outlives
  // the font object.
  std::unique_ptr<FontFileTrueType> ff;
  int unicodeCmap = -1, head = 0, hhea = 0, hmtx = 0;
};

// Four hex digits as PDF hex strings and CMaps need them, zeros included: 0x20 becomes "0020".
std::string hex4(unsigned v) {
  char b[8];
  snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

const std::vector<unsigned> koreanText = {
    0xD55C, 0xAE00, 0x20, 0xAD50, 0xACFC, 0xC11C, 0x20,
    0xC77D, 0xAE30, 0x20, 0x31,   0x2E,   0xBC14, 0xB978};  // 한글 교과서 읽기 1.바른

// One composite font line: its font objects appended to objects, the shown hex string returned.
struct KoreanLine {
  const char* label;
  const char* fontPath;
  bool ucs2;  // UniKS-UCS2-H over Adobe-Korea1, else Identity-H over Adobe-Identity
  bool embedded;
};

// Builds a one-page PDF by hand with one text line per entry of lines, so that both encodings are
// tested with and without an embedded font. For each line the loop gathers codes, widths and
// mappings, then appends the font's objects, and last adds the line to the page content.
TEST_F(TextShowStext, KoreanCidFontsEmbeddedAndNot) {
  const KoreanLine lines[] = {
      {"NanumGothic, Identity-H, embedded", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf", false, true},
      {"NanumMyeongjo, UniKS-UCS2-H, embedded", "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf", true,
       true},
      {"NanumMyeongjo, Identity-H, not embedded", "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf", false,
       false},
      {"NanumGothic, UniKS-UCS2-H, not embedded", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf", true,
       false},
  };
  ByteString korea("Adobe-Korea1");
  PdfObject ucs2Name;
  ucs2Name.makeName("UniKS-UCS2-H");
  PdfCMap* ucs2 = PdfCMap::parse(&korea, &ucs2Name);
  ucs2Name.release();
  if (!ucs2) GTEST_SKIP() << "UniKS-UCS2-H CMap data missing";

  // Objects: 1 catalog, 2 pages, 3 page, 4 content; fonts from 5 on.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 400 300] >>", "",
                                      ""};
  std::string fontResources, content;
  int lineNo = 0;
  for (const KoreanLine& line : lines) {
    KoreanFont font(line.fontPath);
    if (!font.ok()) {
      // GTEST_SKIP returns from the test, so the CMap reference is dropped first.
      ucs2->release();
      GTEST_SKIP() << line.fontPath << " missing";
    }
    std::string shown, widths, toUnicode;
    std::map<unsigned, int> cidToGid;
    for (unsigned u : koreanText) {
      int gid = font.gid(u);
      // Glyph 0 is the missing-glyph shape, so a font without one of the characters can't be used
      // for this test.
      ASSERT_GT(gid, 0) << std::hex << u;
      unsigned cid = (unsigned)gid;
      if (line.ucs2) {
        // UCS-2 codes go high byte first: U+D55C is the bytes D5 5C. The CMap turns them into a
        // CID, which has no relation to the font's glyph id; cidToGid keeps the link between the
        // two.
        char code[2] = {(char)(u >> 8), (char)u};
        unsigned charCode;
        int used;
        cid = ucs2->getCID(code, 2, &charCode, &used);
        ASSERT_GT(cid, 0u) << std::hex << u;
        cidToGid[cid] = gid;
        shown += hex4(u);
      } else {
        // Under Identity-H the code, the CID and the glyph id are one number, which says nothing
        // about the character, so a ToUnicode entry must lead back to it.
        shown += hex4(gid);
        toUnicode += "<" + hex4(gid) + "> <" + hex4(u) + ">\n";
      }
      // A /W entry of the form "cid [width]", keyed by CID and not by glyph id. The two differ on
      // the UCS-2 lines.
      widths += std::to_string(cid) + " [" + std::to_string(font.width(gid)) + "] ";
    }
    // Object n is stored at objects[n - 1], so the next free number is size + 1. The first line
    // gets 5 for the font, 6 for the font file and 7 for ToUnicode; the second starts at 8.
    int first = (int)objects.size() + 1;
    std::string name =
        std::string(line.fontPath).find("Gothic") != std::string::npos ? "NanumGothic" : "NanumMyeongjo";
    std::string descriptor = "<< /Type /FontDescriptor /FontName /" + name +
                             " /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                             "/CapHeight 700 /StemV 80";
    std::string descendantExtra;
    if (line.embedded) {
      descriptor += " /FontFile2 " + std::to_string(first + 1) + " 0 R";
    }
    descriptor += " >>";
    if (line.ucs2 && line.embedded) {
      std::string map;
      // The map is ordered, so its last key is the highest CID used. The stream holds two bytes
      // per CID from 0 up to it: CID 5 with glyph 0x0123 puts 01 23 at bytes 10 and 11. CIDs not
      // in the text get glyph 0.
      unsigned last = cidToGid.rbegin()->first;
      for (unsigned c = 0; c <= last; ++c) {
        int g = cidToGid.count(c) ? cidToGid[c] : 0;
        map += (char)(g >> 8);
        map += (char)g;
      }
      descendantExtra = " /CIDToGIDMap " + std::to_string(first + 2) + " 0 R";
      objects.push_back("");  // placeholder, filled below
      objects.push_back(streamObject("/Length1 " + std::to_string(font.bytes.size()), font.bytes));
      objects.push_back(streamObject("", map));
    } else if (line.embedded) {
      descendantExtra = " /CIDToGIDMap /Identity";
      // The font's slot is reserved before the file is appended, which makes the file object first
      // + 1, the number already written into the descriptor.
      objects.push_back("");
      objects.push_back(streamObject("/Length1 " + std::to_string(font.bytes.size()), font.bytes));
    } else {
      objects.push_back("");
    }
    std::string toUnicodeRef;
    // Lines with UniKS-UCS2-H get no ToUnicode, so their Unicode values have to come from the
    // Adobe-Korea1 collection.
    if (!line.ucs2) {
      // The count before beginbfchar must equal the number of entries. toUnicode got one per
      // character, repeated spaces included, so it is 14, under the limit of 100 for one block.
      std::string cmap =
          "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KvKorean def "
          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
          "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
          std::to_string(koreanText.size()) + " beginbfchar\n" + toUnicode +
          "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";
      objects.push_back(streamObject("", cmap));
      toUnicodeRef = " /ToUnicode " + std::to_string((int)objects.size()) + " 0 R";
    }
    std::string ordering = line.ucs2 ? "(Korea1) /Supplement 2" : "(Identity) /Supplement 0";
    // Fills the reserved slot only now, when the ToUnicode object number is known.
    objects[(size_t)first - 1] = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /" +
                                 (line.ucs2 ? "UniKS-UCS2-H" : "Identity-H") + toUnicodeRef +
                                 " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" +
                                 name + " /CIDSystemInfo << /Registry (Adobe) /Ordering " + ordering +
                                 " >> /FontDescriptor " + descriptor + " /DW 1000 /W [" + widths + "]" +
                                 descendantExtra + " >>] >>";
    std::string tag = "K" + std::to_string(lineNo);
    fontResources += "/" + tag + " " + std::to_string(first) + " 0 R ";
    // Baselines fall at y 250, 190, 130 and 70, each 3 pt further right. Eight hex digits are two
    // characters; the -250 after them widens the gap by 250 / 1000 * 18 = 4.5 pt, on top of 1 pt
    // of character spacing.
    content += "BT /" + tag + " 18 Tf " + std::to_string(20 + 3 * lineNo) + " " +
               std::to_string(250 - 60 * lineNo) + " Td 1 Tc [<" + shown.substr(0, 8) + "> -250 <" +
               shown.substr(8) + ">] TJ ET\n";
    ++lineNo;
  }
  ucs2->release();
  // Page and content come last because they need the font resources and text of all lines; their
  // slots kept numbers 3 and 4 free.
  objects[2] =
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << " + fontResources + ">> >> >>";
  objects[3] = streamObject("", content);
  TempFile pdf(makePdf(objects, "", "%PDF-1.5\n"));
  // Demands all 4 * 14 = 56 characters, so a line whose font or Unicode mapping fails can't go
  // unnoticed.
  compare(pdf.path, 4 * koreanText.size());
}

}  // namespace
#endif
