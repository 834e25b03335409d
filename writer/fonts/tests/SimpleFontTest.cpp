// Simple fonts of generated text: the standard Type 1 font with its PDFDocEncoding
// Differences, the simple TrueType font with 256 widths, and the form's default resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/document/PdfCatalog.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/update/tests/UpdateTestSupport.h"
#include "writer/fonts/tests/TestFontFiles.h"

namespace {

// Adds simple fonts to small generated PDFs and inspects the font dictionaries, form resources and
// saved text that result. A test opens a page in an EditSession, adds an entry through the font
// embedder, and calls getFontObject, which yields either a reference to an existing font or a new
// XPDObj whose dictionary can be read. The extra objects given to pageWith are numbered from 5 in
// list order, so references such as 5 0 R and 7 0 R in the form cases depend on that order. The
// last test compares widths and extracted text with fontTools and mutool.
std::string pageWith(const std::string& catalogEntries, const std::vector<std::string>& extra = {}) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R >>");
  f.stream(4, "", "");
  for (size_t i = 0; i < extra.size(); ++i) f.object(5 + (int)i, extra[i]);
  return f.finishClassic("/Root 1 0 R");
}

// The PDF-like text of an array of numbers and names.
std::string text(PdfArray* a) {
  // Whatever is not an integer is read as a name, so the array may hold only those two kinds. The
  // array [24 /breve] becomes "24 /breve".
  std::string t;
  for (int i = 0; i < a->getLength(); ++i) {
    PdfObject v;
    a->getRaw(i, &v);
    t += (i ? " " : "") + (v.isInt() ? std::to_string(v.getInt()) : "/" + std::string(v.getName()));
    v.release();
  }
  return t;
}

// The object must hold an XPDObj whose value is a dictionary; neither is checked here.
PdfDict* held(const PdfObject& o) { return o.getXPDObj()->value->getDict(); }

TEST(SimpleFonts, HelveticaHasThePdfDocEncodingDifferences) {
  TestTempDir dir;
  EditSession s(dir.write("page.pdf", pageWith("")));
  ASSERT_EQ(s.opened, 0);
  FontEntry* e = s.updater->fontEmbedder->addStandardFont("Helvetica", nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->encodingName, "PDFDocEncoding");
  // ZapfDingbats is a symbol font with its own built-in encoding, so it must not be given
  // PDFDocEncoding as Helvetica is.
  EXPECT_FALSE(s.updater->fontEmbedder->addStandardFont("ZapfDingbats", nullptr)->hasEncodingName);
  // No resource name is passed, so the entry has to settle on one itself; it is checked below to
  // be Helv.
  PdfObject* font = e->getFontObject(s.updater.get(), nullptr);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->isXPDObj());
  EXPECT_EQ(e->resourceName, "Helv");
  PdfObject enc, diffs;
  // The raw lookup is needed to see the XPDObj itself and so prove that the encoding is a separate
  // object.
  held(*font)->lookupRaw("Encoding", &enc);
  ASSERT_TRUE(enc.isXPDObj());
  held(enc)->lookup("Differences", &diffs);
  ASSERT_TRUE(diffs.isArray());
  // The 140 elements are 12 start codes and 128 names. Each name takes the next code after the one
  // before it: 24 /breve /caron sets codes 24 and 25, and the run from 192 has 64 names and ends
  // at 255. The /.notdef at 173 keeps the run from 172 unbroken.
  EXPECT_EQ(diffs.getArray()->getLength(), 140);
  EXPECT_EQ(
      text(diffs.getArray()),
      "24 /breve /caron /circumflex /dotaccent /hungarumlaut /ogonek /ring /tilde 39 /quotesingle 96 /grave "
      "128 /bullet /dagger /daggerdbl /ellipsis /emdash /endash /florin /fraction /guilsinglleft "
      "/guilsinglright /minus /perthousand /quotedblbase /quotedblleft /quotedblright /quoteleft /quoteright "
      "/quotesinglbase /trademark /fi /fl /Lslash /OE /Scaron /Ydieresis /Zcaron /dotlessi /lslash /oe "
      "/scaron /zcaron 160 /Euro 164 /currency 166 /brokenbar 168 /dieresis /copyright /ordfeminine 172 "
      "/logicalnot /.notdef /registered /macron /degree /plusminus /twosuperior /threesuperior /acute /mu "
      "183 "
      "/periodcentered /cedilla /onesuperior /ordmasculine 188 /onequarter /onehalf /threequarters 192 "
      "/Agrave /Aacute /Acircumflex /Atilde /Adieresis /Aring /AE /Ccedilla /Egrave /Eacute /Ecircumflex "
      "/Edieresis /Igrave /Iacute /Icircumflex /Idieresis /Eth /Ntilde /Ograve /Oacute /Ocircumflex /Otilde "
      "/Odieresis /multiply /Oslash /Ugrave /Uacute /Ucircumflex /Udieresis /Yacute /Thorn /germandbls "
      "/agrave /aacute /acircumflex /atilde /adieresis /aring /ae /ccedilla /egrave /eacute /ecircumflex "
      "/edieresis /igrave /iacute /icircumflex /idieresis /eth /ntilde /ograve /oacute /ocircumflex /otilde "
      "/odieresis /divide /oslash /ugrave /uacute /ucircumflex /udieresis /yacute /thorn /ydieresis");
  diffs.release();
  enc.release();
}

// Runs getFontObject against four catalogs and checks whether the form's Helv is reused or a new
// font is registered in the default resources.
TEST(SimpleFonts, FormResourcesAreMadeKeptOrReused) {
  struct Case {
    const char* name;
    std::string catalog;
    // These become objects 5, 6 and 7: the font, its encoding and the form.
    std::vector<std::string> extra;
    std::string da;  // the form's DA afterwards
    bool reused;     // the existing Helv object 5 is the font
  };
  const std::string helv = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 6 0 R >>";
  const std::string pdfDoc = "<< /Type /Encoding /Differences [24 /breve] >>";
  // The last two rows differ only in the DR's Encoding dictionary. The font objects are identical,
  // yet Helv is reused only where PDFDocEncoding is registered beside it.
  const Case cases[] = {
      {"no form", "", {}, "/Helv 0 Tf 0 g ", false},
      {"form with a DA", "/AcroForm << /Fields [] /DA (/Cour 9 Tf 0 g) >>", {}, "/Cour 9 Tf 0 g", false},
      {"matching Helv",
       "/AcroForm 7 0 R",
       {helv, pdfDoc,
        "<< /Fields [] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> /Encoding << /PDFDocEncoding 6 0 "
        "R >> >> >>"},
       "/Helv 0 Tf 0 g",
       true},
      {"Helv in another encoding",
       "/AcroForm 7 0 R",
       {helv, pdfDoc, "<< /Fields [] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>"},
       "/Helv 0 Tf 0 g",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    EditSession s(dir.write("form.pdf", pageWith(c.catalog, c.extra)));
    ASSERT_EQ(s.opened, 0);
    FontEntry* e = s.updater->fontEmbedder->addStandardFont("Helvetica", nullptr);
    // Taken after the entry is added, so the comparison below covers just the object numbers that
    // getFontObject uses up.
    int before = s.writer->nextNewNumber;
    PdfObject* font = e->getFontObject(s.updater.get(), nullptr);
    ASSERT_NE(font, nullptr);
    if (c.reused) {
      ASSERT_TRUE(font->isRef());
      EXPECT_EQ(font->getRefNum(), 5);
      EXPECT_EQ(s.writer->nextNewNumber, before) << "nothing is written";
      // A reused font is a plain reference with no XPDObj behind it, so the checks below do not
      // apply to it.
      continue;
    }
    ASSERT_TRUE(font->isXPDObj());
    PdfObject form, dr, fonts, encodings, da, registered, encoding, fontEncoding;
    PdfObject* memory = s.doc->getCatalog()->getAcroForm();
    XPDObj* formObject = s.updater->getAcroForm();
    ASSERT_NE(formObject, nullptr);
    PdfDict* f = formObject->value->getDict();
    f->lookup("DA", &da);
    ASSERT_TRUE(da.isString());
    // A form that already has a DA keeps it unchanged, even one naming another font such as Cour;
    // only a document without a form gets the Helv default.
    EXPECT_EQ(std::string(da.getString()->data, (size_t)da.getString()->length), c.da);
    f->lookup("DR", &dr);
    ASSERT_TRUE(dr.isDict());
    dr.getDict()->lookup("Font", &fonts);
    ASSERT_TRUE(fonts.isDict());
    fonts.getDict()->lookupRaw("Helv", &registered);
    // Pointer identity is compared, not content: the DR must hold the very font object that was
    // returned. In the row with another encoding, this means the Helv entry no longer points at
    // object 5.
    EXPECT_TRUE(registered.isXPDObj() && registered.getXPDObj() == font->getXPDObj());
    dr.getDict()->lookup("Encoding", &encodings);
    ASSERT_TRUE(encodings.isDict());
    encodings.getDict()->lookupRaw("PDFDocEncoding", &encoding);
    held(*font)->lookupRaw("Encoding", &fontEncoding);
    // The DR and the font must share one encoding object; two equal copies would fail.
    EXPECT_TRUE(encoding.isXPDObj() && fontEncoding.isXPDObj() &&
                encoding.getXPDObj() == fontEncoding.getXPDObj());
    // The catalog's form dictionary in memory sees the same resources.
    ASSERT_TRUE(memory->isDict());
    PdfObject memoryDr;
    memory->getDict()->lookup("DR", &memoryDr);
    EXPECT_TRUE(memoryDr.isDict());
    for (PdfObject* o :
         {&form, &dr, &fonts, &encodings, &da, &registered, &encoding, &fontEncoding, &memoryDr})
      o->release();
  }
}

// Embeds DejaVu Sans as a simple font, draws five characters with it, and has other tools confirm
// the widths and the text.
TEST(SimpleFontsPeer, DejaVuSansWidthsAndLatinTextDrawAndExtract) {
  if (!std::filesystem::exists(dejaVuSans) || !std::filesystem::exists("/usr/bin/python3") ||
      !haveTool("mutool"))
    GTEST_SKIP() << "DejaVu Sans, fontTools or mutool missing";
  fonttest::ConfiguredSettings settings(std::string("fontFile DejaVuSans ") + dejaVuSans + "\n");
  TestTempDir dir;
  std::string saved = dir.path("saved.pdf");
  std::vector<int> widths;
  {
    // The session lives only in this block, so it is gone before mutool opens the saved file. The
    // widths and the path are declared outside because they are needed afterwards.
    EditSession s(dir.write("page.pdf", pageWith("")));
    ASSERT_EQ(s.opened, 0);
    FontEntry* e = s.updater->fontEmbedder->addFont("DejaVuSans", nullptr, "PDFDocEncoding");
    ASSERT_NE(e, nullptr);
    PdfObject* font = e->getFontObject(s.updater.get(), "F1");
    ASSERT_NE(font, nullptr);
    PdfObject w;
    held(*font)->lookup("Widths", &w);
    ASSERT_TRUE(w.isArray());
    for (int i = 0; i < w.getArray()->getLength(); ++i) {
      PdfObject v;
      w.getArray()->getRaw(i, &v);
      widths.push_back(v.getInt());
    }
    w.release();
    std::string shown = "(";
    // Each Unicode value is turned into the font's one-byte code. In PDFDocEncoding the euro sign,
    // U+20AC, is code 160 and is written \240, while é is 233 and is written \351.
    for (unsigned u : {0xe9u, 0x20acu, 0xdfu, (unsigned)' ', (unsigned)'a'}) {
      char buf[8];
      // Three octal digits for every byte mean that no code can be taken for a parenthesis or
      // backslash of the PDF string. The backslash, digits and final null need 5 of the 8 bytes.
      snprintf(buf, sizeof buf, "\\%03o", e->charCode(u));
      shown += buf;
    }
    shown += ")";
    PdfRef ref;
    PdfObject page = s.page(1, &ref);
    PdfObject resources, fonts, copy;
    // The resource key must match both the name given to getFontObject and the /F1 in the content
    // stream, or the text would be drawn without its font.
    fonts.makeDict(s.table())->getDict()->set("F1", font->copyTo(&copy));
    resources.makeDict(s.table())->getDict()->set("Font", &fonts);
    page.getDict()->set("Resources", &resources);
    std::string content = "BT /F1 24 Tf 10 40 Td " + shown + " Tj ET\n";
    ASSERT_NE(s.updater->appendPageContent(1, page.getDict(), new ByteString(content.c_str())), nullptr);
    // The page goes back to the writer under its own number once the resources and content have
    // been added, so that the update contains both.
    s.writer->getObject(ref.num, ref.gen)->setValue(&page);
    ASSERT_EQ(s.updater->saveUpdateInfo(saved.c_str(), 0), 1);
  }
  // One width for each code from 0 to 255, which lets the comparison below go line by line.
  ASSERT_EQ(widths.size(), 256u);
  // fontTools' advances of the PDFDocEncoding characters, MissingWidth (the average) elsewhere.
  std::string script =
      dir.write("widths.py",
                "import sys\nfrom fontTools.ttLib import TTFont\n"
                "f = TTFont(sys.argv[1])\ncmap = f.getBestCmap()\nupem = f['head'].unitsPerEm\n"
                "avg = f['OS/2'].xAvgCharWidth * 1000 // upem\n"
                "for line in sys.stdin:\n"
                "    c, u = map(int, line.split())\n"
                "    if c != 0 and u == 0:\n        print(avg); continue\n"
                "    g = cmap.get(u)\n"
                "    print(f['hmtx'][g][0] * 1000 // upem if g else avg if u else f['hmtx']['.notdef'][0] * "
                "1000 // upem)\n");
  // Each line holds a code and its Unicode value. The script prints the average width for a code
  // without a character or a character without a glyph, and the .notdef advance for code 0. Widths
  // are cut down, not rounded: an advance of 1255 in an em of 2048 units gives 612.
  std::string input;
  for (int c = 0; c < 256; ++c) {
    // Tab, line feed and carriage return are passed as their own values, whatever the encoding
    // table gives for them.
    unsigned u = (c == 9 || c == 10 || c == 13) ? (unsigned)c : pdfDocEncodingToUnicode((unsigned char)c);
    input += std::to_string(c) + " " + std::to_string(u) + "\n";
  }
  std::string in = dir.write("codes.txt", input), expected;
  ASSERT_EQ(runCommandStatus("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(dejaVuSans) + " < " +
                                 shellQuote(in),
                             &expected),
            0)
      << expected;
  std::string got;
  for (int w : widths) got += std::to_string(w) + "\n";
  EXPECT_EQ(got, expected);
  std::string extracted;
  ASSERT_EQ(runCommandStatus("mutool draw -q -F txt -o - " + shellQuote(saved) + " 2>/dev/null", &extracted),
            0);
  // Finding the original characters shows that the codes written in the content stream can be
  // mapped back to Unicode from the saved font.
  EXPECT_NE(extracted.find("é€ß a"), std::string::npos) << extracted;
}

}  // namespace
