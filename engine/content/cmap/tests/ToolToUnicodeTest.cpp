// ToUnicode CMaps written by the PDF tools (Ghostscript's pdfwrite and MuPDF) read back to
// the text that was written. The tools run natively at test time; without them the tests
// are skipped.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/content/cmap/ToUnicodeMap.h"
#include "tests/support/ContentTestSupport.h"

using testsupport::ErrorCapture;
using testsupport::runCommand;
using testsupport::ScratchDir;

namespace {

typedef std::vector<unsigned> Values;

struct ToolPdf {
  std::string qdf;                     // the file in qpdf's readable form
  std::vector<std::string> toUnicode;  // the ToUnicode streams, decoded
  std::vector<unsigned> codes;         // the codes shown by the first Tj/TJ, in order
};

// Rewrites the PDF readably and pulls out its ToUnicode streams and the shown codes.
bool inspect(const ScratchDir& dir, const std::string& pdf, int codeBytes, ToolPdf* out) {
  std::string qdf = dir.path("qdf.pdf");
  if (!runCommand("qpdf --qdf --object-streams=disable '" + pdf + "' '" + qdf + "'", nullptr)) {
    return false;
  }
  out->qdf = testsupport::readFile(qdf);
  std::regex ref("/ToUnicode (\\d+) 0 R");
  for (auto m = std::sregex_iterator(out->qdf.begin(), out->qdf.end(), ref); m != std::sregex_iterator();
       ++m) {
    std::string stream;
    if (!runCommand("qpdf --show-object=" + (*m)[1].str() + " --filtered-stream-data '" + qdf + "'",
                    &stream)) {
      return false;
    }
    out->toUnicode.push_back(stream);
  }
  std::smatch shown;
  if (!std::regex_search(out->qdf, shown, std::regex("(\\[[^\\]]*\\]\\s*TJ|<[0-9a-fA-F]+>\\s*Tj)"))) {
    return false;
  }
  std::string ops = shown[1];
  std::regex hex("<([0-9a-fA-F]+)>");
  for (auto h = std::sregex_iterator(ops.begin(), ops.end(), hex); h != std::sregex_iterator(); ++h) {
    std::string digits = (*h)[1];
    for (size_t i = 0; i + 2 * codeBytes <= digits.size(); i += 2 * codeBytes) {
      out->codes.push_back(std::stoul(digits.substr(i, 2 * codeBytes), nullptr, 16));
    }
  }
  return true;
}

ToUnicodeMap* readMap(const std::string& text, int bits) {
  ToUnicodeMap* map = new ToUnicodeMap();
  const char* p = text.c_str();
  map->mergeCMap(readTextChar, &p, bits);
  return map;
}

Values toolValuesOf(const ToUnicodeMap* map, unsigned code) {
  unsigned out[8];
  int n = map->mapToUnicode(code, out, 8);
  return Values(out, out + n);
}

bool haveTools(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!testsupport::haveTool(name)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A Type 1 font shown by glyph names: pdfwrite re-encodes it and writes an 8-bit ToUnicode
// CMap for the names that the standard encodings do not cover.
TEST(ToolToUnicodeTest, GhostscriptSimpleFont) {
  if (!haveTools({"gs", "qpdf"})) {
    GTEST_SKIP() << "gs or qpdf is missing";
  }
  ScratchDir dir;
  struct Glyph {
    const char* name;
    Values values;
    Values alternative;  // ligatures may also be written as their letters
  } glyphs[] = {
      {"f", {0x66}, {}},
      {"i", {0x69}, {}},
      {"fi", {0xFB01}, {0x66, 0x69}},
      {"ffi", {0xFB03}, {0x66, 0x66, 0x69}},
      {"uni0041", {0x41}, {}},
      {"quotedblleft", {0x201C}, {}},
      {"Euro", {0x20AC}, {}},
      {"eacute", {0xE9}, {}},
      {"ellipsis", {0x2026}, {}},
  };
  std::string ps = "%!PS\n/NimbusRoman-Regular findfont 24 scalefont setfont 72 700 moveto\n";
  for (const Glyph& g : glyphs) {
    ps += std::string("/") + g.name + " glyphshow\n";
  }
  ps += "showpage\n";
  std::string psFile = dir.write("glyphs.ps", ps);
  std::string pdf = dir.path("glyphs.pdf");
  ASSERT_TRUE(runCommand(
      "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o '" + pdf + "' '" + psFile + "' 2>&1", nullptr));
  ToolPdf out;
  ASSERT_TRUE(inspect(dir, pdf, 1, &out));
  ASSERT_EQ(out.toUnicode.size(), 1u) << out.qdf;
  ASSERT_EQ(out.codes.size(), sizeof(glyphs) / sizeof(glyphs[0]));

  ErrorCapture errors;
  ToUnicodeMap* map = readMap(out.toUnicode[0], 8);
  EXPECT_TRUE(errors.reports.empty());
  for (size_t i = 0; i < out.codes.size(); ++i) {
    Values got = toolValuesOf(map, out.codes[i]);
    if (got.empty()) {
      continue;  // a code whose glyph name the standard encoding already gives
    }
    EXPECT_TRUE(got == glyphs[i].values || got == glyphs[i].alternative)
        << glyphs[i].name << " code " << out.codes[i];
  }
  // The names without a standard code must have been written to the CMap.
  for (size_t i : {2u, 3u, 4u}) {
    EXPECT_FALSE(toolValuesOf(map, out.codes[i]).empty()) << glyphs[i].name;
  }
  map->release();
}

namespace {

// An independent reading of the bfchar and bfrange entries of ToUnicode CMap text (ranges
// with one destination only, which is what the tools write).
std::map<unsigned, Values> referenceEntries(const std::string& text) {
  std::map<unsigned, Values> entries;
  auto values = [](const std::string& hex, unsigned add) {
    Values v;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
      v.push_back(std::stoul(hex.substr(i, 4), nullptr, 16));
    }
    if (v.empty()) {
      v.push_back(std::stoul(hex, nullptr, 16));
    }
    v.back() += add;
    return v;
  };
  std::regex block("begin(bfchar|bfrange)([\\s\\S]*?)end(bfchar|bfrange)");
  for (auto b = std::sregex_iterator(text.begin(), text.end(), block); b != std::sregex_iterator(); ++b) {
    std::string body = (*b)[2];
    bool range = (*b)[1] == "bfrange";
    std::regex entry(range ? "<(\\w+)>\\s*<(\\w+)>\\s*<(\\w+)>" : "<(\\w+)>\\s*<(\\w+)>");
    for (auto e = std::sregex_iterator(body.begin(), body.end(), entry); e != std::sregex_iterator(); ++e) {
      unsigned lo = std::stoul((*e)[1], nullptr, 16);
      unsigned hi = range ? std::stoul((*e)[2], nullptr, 16) : lo;
      std::string dest = (*e)[range ? 3 : 2];
      for (unsigned code = lo; code <= hi; ++code) {
        entries[code] = values(dest, code - lo);
      }
    }
  }
  return entries;
}

}  // namespace

// MuPDF embeds a font as a CID font with Identity-H and a 16-bit ToUnicode CMap of glyph
// ids, which maps back to the text. Ghostscript rewriting that file writes its own CMap;
// that one (whose values for some glyphs are off in Ghostscript 10.0) must read the same as
// an independent reading of its entries.
TEST(ToolToUnicodeTest, MuPdfAndGhostscriptCidFonts) {
  if (!haveTools({"mutool", "gs", "qpdf"})) {
    GTEST_SKIP() << "mutool, gs or qpdf is missing";
  }
  ScratchDir dir;
  // The text, as UTF-16 units that the script encodes one by one into glyph ids.
  const Values text = {0x48, 0x69, 0xFB01, 0x65, 0xE9, 0x20AC, 0x3A9, 0x416};
  std::string units;
  for (unsigned u : text) {
    units += (units.empty() ? "" : ",") + std::to_string(u);
  }
  std::string script = dir.write("make.js",
                                 "var font = new Font('Times-Roman');\n"
                                 "var units = [" +
                                     units +
                                     "];\n"
                                     "var hex = '';\n"
                                     "for (var i = 0; i < units.length; ++i) {\n"
                                     "  var h = font.encodeCharacter(units[i]).toString(16);\n"
                                     "  while (h.length < 4) h = '0' + h;\n"
                                     "  hex += h;\n"
                                     "}\n"
                                     "var doc = new PDFDocument();\n"
                                     "var res = doc.addObject({Font: {F1: doc.addFont(font)}});\n"
                                     "doc.insertPage(-1, doc.addPage([0, 0, 300, 200], 0, res,\n"
                                     "    'BT /F1 12 Tf 10 100 Td <' + hex + '> Tj ET'));\n"
                                     "doc.save(scriptArgs[0]);\n");
  std::string mupdfPdf = dir.path("mupdf.pdf");
  std::string gsPdf = dir.path("gs.pdf");
  ASSERT_TRUE(runCommand("mutool run '" + script + "' '" + mupdfPdf + "' 2>&1", nullptr));
  ASSERT_TRUE(runCommand(
      "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o '" + gsPdf + "' '" + mupdfPdf + "' 2>&1",
      nullptr));

  for (const std::string& pdf : {mupdfPdf, gsPdf}) {
    ToolPdf out;
    ASSERT_TRUE(inspect(dir, pdf, 2, &out)) << pdf;
    ASSERT_EQ(out.toUnicode.size(), 1u) << pdf;
    ASSERT_EQ(out.codes.size(), text.size()) << pdf;
    std::map<unsigned, Values> reference = referenceEntries(out.toUnicode[0]);
    ErrorCapture errors;
    ToUnicodeMap* map = readMap(out.toUnicode[0], 16);
    EXPECT_TRUE(errors.reports.empty()) << pdf;
    for (size_t i = 0; i < text.size(); ++i) {
      Values got = toolValuesOf(map, out.codes[i]);
      EXPECT_EQ(got, reference[out.codes[i]]) << pdf << " code " << out.codes[i];
      if (pdf == mupdfPdf || text[i] < 0x80) {
        bool ligature = text[i] == 0xFB01 && got == Values{0x66, 0x69};
        EXPECT_TRUE(got == Values{text[i]} || ligature)
            << pdf << " unit " << std::hex << text[i] << " code " << out.codes[i];
      }
    }
    map->release();
  }
}
