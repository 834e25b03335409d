// Glyph origins and Unicode values from the text operators against the peer's structured-text
// output (mutool draw -F stext) on pages made at test time with mutool and Ghostscript.
#include "engine/content/tests/PackagedCMapData.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/content/EngineSettings.h"
#include "engine/content/GfxGraphicsState.h"
#include "engine/content/RecordingOutputDev.h"
#include "engine/core/ByteString.h"
#include "engine/core/RefCountLock.h"
#include "engine/document/PdfDocument.h"

#ifndef _WIN32
namespace {

struct Glyph {
  unsigned unicode;
  double x, y;
};

class GlyphCollector : public RecordingOutputDev {
public:
  std::vector<Glyph> glyphs;
  void drawGlyph(GfxGraphicsState* state, double x, double y, double, double, double, double, unsigned,
                 int, const unsigned* unicode, int unicodeLength) override {
    if (unicodeLength < 1) return;
    double dx, dy;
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

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<Glyph> peerGlyphs(const std::string& pdf) {
  std::vector<Glyph> out;
  std::string text = run("mutool draw -q -F stext -o - '" + pdf + "' 2>/dev/null");
  std::regex charRe("<char [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*c=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), charRe); it != std::sregex_iterator(); ++it) {
    std::string c = (*it)[3];
    unsigned u;
    if (c.rfind("&#x", 0) == 0) {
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
      u = (unsigned char)c[0];
    }
    out.push_back({u, atof(std::string((*it)[1]).c_str()), atof(std::string((*it)[2]).c_str())});
  }
  return out;
}

class TextShowStext : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    if (system("command -v mutool >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
    config = testing::TempDir() + "/kv_stext_rc";
    FILE* f = fopen(config.c_str(), "w");
    std::string data = packagedCMapDataRoot();
    for (const char* c : {"Adobe-Korea1", "Adobe-Japan1"}) {
      fprintf(f, "cMapDir %s %s/cMap/%s\n", c, data.c_str(), c);
      fprintf(f, "cidToUnicode %s %s/cidToUnicode/%s\n", c, data.c_str(), c);
    }
    fclose(f);
    settings = new EngineSettings(config.c_str());
    gEngineSettings = settings;
  }
  void TearDown() override {
    gEngineSettings = nullptr;
    delete settings;
  }

  // Every glyph of ours matches the next peer character with the same value (the peer adds
  // spaces of its own for wide gaps) within 0.05 pt.
  void compare(const std::string& pdf, size_t minGlyphs) {
    PdfDocument doc(new ByteString(pdf.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    GlyphCollector device;
    doc.displayPage(&device, 1, 0, false, true, -1, -1, nullptr, nullptr, 72, 72);
    std::vector<Glyph> peer = peerGlyphs(pdf);
    ASSERT_GE(device.glyphs.size(), minGlyphs);
    size_t j = 0;
    for (const Glyph& g : device.glyphs) {
      while (j < peer.size() && peer[j].unicode != g.unicode) ++j;
      ASSERT_LT(j, peer.size()) << "U+" << std::hex << g.unicode << " at " << g.x << "," << g.y
                                << " not in the peer's text of " << pdf;
      EXPECT_NEAR(g.x, peer[j].x, 0.05) << "U+" << std::hex << g.unicode;
      EXPECT_NEAR(g.y, peer[j].y, 0.05) << "U+" << std::hex << g.unicode;
      ++j;
    }
  }

  std::string config;
  EngineSettings* settings = nullptr;
};

std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = testing::TempDir() + "/" + name;
  FILE* f = fopen(path.c_str(), "w");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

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
  compare(pdf, 15);
}

TEST_F(TextShowStext, GhostscriptType1CTrueTypeAndType3) {
  if (system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs missing";
  std::string ps =
      "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
      "/Times-Roman findfont 14 scalefont setfont 10 150 moveto (Type 1C text) show\n"
      "/T3 << /FontType 3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]\n"
      "  /Encoding 256 array dup 0 1 255 {/.notdef put dup} for pop dup 65 /A put dup 66 /B put\n"
      "  /BuildChar { 1000 0 0 0 1000 1000 setcachedevice pop 0 0 moveto 1000 0 lineto 500 1000 lineto fill } bind\n"
      ">> definefont pop\n"
      "/T3 findfont 20 scalefont setfont 10 100 moveto (ABBA) show\n"
      "(/usr/share/fonts/truetype/nanum/NanumGothic.ttf) status { pop pop pop pop\n"
      "  /NanumGothic findfont 16 scalefont setfont 10 50 moveto (Nanum) show } if\n"
      "showpage\n";
  std::string src = writeFile("kv_stext_gs.ps", ps);
  std::string pdf = testing::TempDir() + "/kv_stext_gs.pdf";
  ASSERT_EQ(system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + pdf + "' '" + src +
                    "' >/dev/null 2>&1").c_str()),
            0);
  compare(pdf, 10);
}

}  // namespace
#endif
