#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Also records actual text, groups and PostScript XObjects, which the plain recorder leaves out.
class TraceDevice : public RecordingOutputDev {
public:
  // The recorder's text with these calls put in where they happened.
  std::string merged() const {
    std::string out = getText();
    for (size_t i = notes.size(); i-- > 0;) out.insert(notes[i].first, notes[i].second);
    return out;
  }
  void beginActualText(GfxGraphicsState*, const unsigned int* u, int n) override {
    std::string s = "beginActualText";
    for (int i = 0; i < n; ++i) s += " " + std::to_string(u[i]);
    note(s);
  }
  void endActualText(GfxGraphicsState*) override { note("endActualText"); }
  void beginGroup(GfxGraphicsState*, const double*, GfxColorSpace*, bool isolated, bool knockout,
                  bool softMask) override {
    note("beginGroup isolated=" + std::to_string(isolated) + " knockout=" + std::to_string(knockout) +
         " softMask=" + std::to_string(softMask));
  }
  void endGroup(GfxGraphicsState*) override { note("endGroup"); }
  void paintGroup(GfxGraphicsState*, const double*) override { note("paintGroup"); }
  void clearAll() {
    clear();
    notes.clear();
  }

private:
  std::vector<std::pair<size_t, std::string>> notes;
  void note(const std::string& s) { notes.push_back({getText().size(), s + "\n"}); }
};

// Page 1 of a document whose objects 1 to 3 are the catalog, page tree and page; the page
// has Contents 4 0 R and the given resources, and further objects start at 5.
std::vector<std::string> pageObjects(const std::string& content, const std::string& resources,
                                     const std::string& pageExtra = "") {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " " + pageExtra + " >>",
          streamObject("", content)};
}

std::string traceOf(const std::vector<std::string>& objects) {
  TempFile file(makePdf(objects));
  TraceDevice device;
  EXPECT_TRUE(drawPageOfFile(file.path, &device));
  return device.merged();
}

// The part of a trace between its first line starting with from and the "flush" line.
std::string body(const std::string& trace, const std::string& from = "stateChanged\nsaveState\n") {
  size_t a = trace.find(from);
  size_t b = trace.rfind("flush\n");
  if (a == std::string::npos || b == std::string::npos || b < a) return trace;
  a += from.size();
  return trace.substr(a, b - a);
}

class InterpreterXObjectTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(InterpreterXObjectTest, ImageAndFormWithoutResourcesInheritsThePage) {
  std::vector<std::string> objects = pageObjects("q 10 0 0 10 0 0 cm /Im Do Q /Fm Do /Missing Do",
                                                 "<< /XObject << /Im 5 0 R /Fm 6 0 R >> >>");
  objects.push_back(
      streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                   "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string("\x00\x40\x80\xff", 4)));
  // No Resources: "/Im" must come from the page.
  objects.push_back(
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 5]", "/Im Do"));
  EXPECT_EQ(body(traceOf(objects)),
            "saveState\n"
            "matrixChanged [10 0 0 10 0 0]\n"
            "drawImage 2x2 inline=0\n"
            "restoreState\n"
            "beginFormContent 0\n"
            "saveState\n"
            "matrixChanged [2 0 0 2 5 5]\n"
            "clipToPath ctm=[2 0 0 -2 5 95] m0,0 l10,0 l10,10 l0,10 l0,0 h\n"
            "drawImage 2x2 inline=0\n"
            "restoreState\n"
            "endFormContent 0\n");
}

TEST_F(InterpreterXObjectTest, TransparencyGroupFormAndSelfReference) {
  std::vector<std::string> objects = pageObjects("/Fm Do 0 0 m 1 1 l S", "<< /XObject << /Fm 5 0 R >> >>");
  // The form names itself: the inner "Do" is refused and the outer run goes on.
  objects.push_back(
      streamObject("/Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency /I true >> "
                   "/Resources << /XObject << /Self 5 0 R >> >>",
                   "/Self Do 0 0 m 2 2 l S"));
  std::string trace = body(traceOf(objects));
  EXPECT_NE(trace.find("beginGroup isolated=1 knockout=0 softMask=0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("m0,0 l2,2\nendGroup\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("paintGroup\nendFormContent 0\n"), std::string::npos) << trace;
  // Exactly one run of the form's content.
  EXPECT_EQ(trace.find("beginFormContent"), trace.rfind("beginFormContent")) << trace;
  EXPECT_NE(trace.find("m0,0 l1,1"), std::string::npos);
}

TEST_F(InterpreterXObjectTest, InlineImagesEndOnlyAtEIFollowedBySpace) {
  // The first image declares one byte but its data holds "EIq" before the real end; the
  // "q" in there must not be run as an operator. The second is a stencil mask.
  std::string content =
      "BI /W 1 /H 1 /BPC 8 /CS /G ID zEIq q\nEI\n"
      "BI /IM true /W 8 /H 1 ID \x80 EI\n"
      "0 0 m 5 5 l S\n";
  std::string trace = body(traceOf(pageObjects(content, "<< >>")));
  EXPECT_EQ(trace,
            "drawImage 1x1 inline=1\n"
            "drawStencilMask 8x1 invert=0 inline=1\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l5,5\n");
}

TEST_F(InterpreterXObjectTest, OptionalContentAndActualText) {
  std::string content =
      "/OC /L1 BDC 0 0 m 1 1 l S EMC\n"
      "/OC << /Type /OCMD >> BDC 0 0 m 2 2 l S EMC\n"
      "/Span << /ActualText <FEFF0041004200> >> BDC 0 0 m 3 3 l S EMC\n"
      "/Span << /ActualText (a\x80) >> BDC EMC\n"
      "/Span << /Lang (en) >> BDC EMC EMC\n"
      "/Tag MP /Tag << >> DP 0 0 m 4 4 l S\n";
  std::vector<std::string> objects = pageObjects(content, "<< /Properties << /L1 5 0 R >> >>");
  objects.push_back("<< /Type /OCG /Name (Layer) >>");
  std::string trace = body(traceOf(objects));
  EXPECT_EQ(trace,
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l1,1\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l2,2\n"
            "beginActualText 65 66\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l3,3\n"
            "endActualText\n"
            "beginActualText 97 8226\n"
            "endActualText\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l4,4\n");
}

// Groups that are off hide paths in marked sections, images and forms with an OC entry, and
// everything inside a hidden form; nested sections restore what was visible before them.
TEST_F(InterpreterXObjectTest, HiddenGroupsHidePathsImagesAndForms) {
  std::string content =
      "/OC /On BDC 0 0 m 1 1 l S EMC\n"
      "/OC /Off BDC 0 0 m 2 2 l S /OC /On BDC 0 0 m 3 3 l S EMC EMC\n"
      "/OC /Either BDC 0 0 m 4 4 l S EMC\n"
      "/OC /Neither BDC 0 0 m 5 5 l S EMC\n"
      "/ImOff Do /ImOn Do /FmOff Do /FmOn Do 0 0 m 6 6 l S\n";
  std::vector<std::string> objects =
      pageObjects(content,
                  "<< /Properties << /On 5 0 R /Off 6 0 R /Either 7 0 R /Neither 8 0 R >> "
                  "/XObject << /ImOff 9 0 R /ImOn 10 0 R /FmOff 11 0 R /FmOn 12 0 R >> >>");
  objects[0] =
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >> >>";
  objects.push_back("<< /Type /OCG /Name (on) >>");
  objects.push_back("<< /Type /OCG /Name (off) >>");
  objects.push_back("<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOn >>");
  objects.push_back("<< /Type /OCMD /VE [/And 5 0 R 6 0 R] >>");
  std::string image =
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray";
  objects.push_back(streamObject(image + " /OC 6 0 R", "a"));
  objects.push_back(streamObject(image + " /OC 7 0 R", "b"));
  objects.push_back(streamObject("/Subtype /Form /BBox [0 0 10 10] /OC 8 0 R", "0 0 m 7 7 l S"));
  objects.push_back(streamObject("/Subtype /Form /BBox [0 0 10 10] /OC 5 0 R", "0 0 m 8 8 l S"));
  std::string trace = body(traceOf(objects));
  for (const char* shown : {"l1,1", "l4,4", "l6,6", "l8,8", "drawImage 1x1"})
    EXPECT_NE(trace.find(shown), std::string::npos) << shown << "\n" << trace;
  for (const char* hidden : {"l2,2", "l3,3", "l5,5", "l7,7"})
    EXPECT_EQ(trace.find(hidden), std::string::npos) << hidden << "\n" << trace;
  EXPECT_EQ(trace.find("drawImage"), trace.rfind("drawImage")) << trace;
  EXPECT_EQ(trace.find("beginFormContent"), trace.rfind("beginFormContent")) << trace;
}

// Runs drawAnnotAppearance on page 1 (rotated by rotate) of a document holding the appearance
// form as object 5.
std::string annotTrace(const std::string& form, int rotate, AnnotBorderStyle* border, const double* rect,
                       double dpi = 72) {
  std::vector<std::string> objects = pageObjects("", "<< >>");
  objects.push_back(form);
  std::string bytes = makePdf(objects);
  FixtureTable table(bytes);
  EXPECT_TRUE(table->ok);
  TraceDevice device;
  double box[4] = {0, 0, 200, 100};
  CrossRefTable* xref = table.get();
  PdfObject none;
  GfxResources* resources = new GfxResources(xref, &none, nullptr);
  xref->lock();
  GfxPageSetup setup;
  setup.pageBox = box;
  setup.rotate = rotate;
  setup.hDPI = setup.vDPI = dpi;
  GfxInterpreter* gi = new GfxInterpreter(xref, &device, resources, setup, nullptr);
  xref->unlock();
  device.clearAll();
  PdfObject ref;
  ref.makeRef(5, 0);
  // Twice: the second draw finds the appearance in the table's XObject cache.
  for (int i = 0; i < 2; ++i)
    gi->drawAnnotAppearance(border ? nullptr : &ref, border, true, rect[0], rect[1], rect[2], rect[3]);
  delete gi;
  resources->release();
  return device.merged();
}

TEST_F(InterpreterXObjectTest, AppearanceOnARotatedPageIsTurnedIntoItsRectangle) {
  std::string form = streamObject("/Subtype /Form /BBox [0 0 100 50]", "0 0 m 100 50 l S");
  // The rectangle is the turned footprint: 50 wide and 100 tall on the page.
  double rect[4] = {10, 20, 60, 120};
  std::string trace = annotTrace(form, 90, nullptr, rect);
  EXPECT_NE(trace.find("beginFormContent 1\nsaveState\nmatrixChanged [0 1 -1 -0 60 20]\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("endFormContent 1"), trace.rfind("endFormContent 1"));
  // Unrotated page, a bbox that is degenerate in x: sx stays 1.
  std::string flat = streamObject("/Subtype /Form /BBox [5 0 5 10]", "n");
  double rect2[4] = {10, 20, 60, 40};
  trace = annotTrace(flat, 0, nullptr, rect2);
  EXPECT_NE(trace.find("matrixChanged [1 0 0 2 5 20]"), std::string::npos) << trace;
  // A rectangle of zero width draws nothing (the page still ends).
  double empty[4] = {10, 20, 10, 40};
  EXPECT_EQ(annotTrace(form, 0, nullptr, empty), "endPage\n");
}

TEST_F(InterpreterXObjectTest, DashedBorderIsScaledByTheZoom) {
  AnnotBorderStyle border;
  border.style = AnnotBorderStyle::dashed;
  border.width = 2;
  border.dashCount = 2;
  border.dash = (double*)memAllocArray(2, (int)sizeof(double));
  border.dash[0] = 4;
  border.dash[1] = 2;
  border.red = 1;
  double rect[4] = {10, 20, 60, 40};
  std::string trace = annotTrace("<< >>", 0, &border, rect, 144);
  EXPECT_NE(trace.find("lineWidthChanged 1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("dashChanged [2 1] 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("strokeColorChanged [1 0 0]\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("m10.5,20.5 l59.5,20.5 l59.5,39.5 l10.5,39.5 l10.5,20.5 h\n"), std::string::npos)
      << trace;
  // Zero width: no border.
  border.width = 0;
  EXPECT_EQ(annotTrace("<< >>", 0, &border, rect, 144).find("strokePath"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(InterpreterXObjectTest, InlineImageSizesAreBounded) {
  // Sizes whose sample counts overflow 32 bits, or that are no image at all: the run stays
  // quick, allocates nothing of that size and the content after "EI" still runs.
  const char* dicts[] = {
      "/W 2147483647 /H 2147483647 /BPC 16 /CS /CMYK",
      "/W 65536 /H 65536 /BPC 8 /CS /RGB",
      "/W -5 /H 1 /BPC 8 /CS /G",
      "/W 1 /H 0 /BPC 8 /CS /G",
      "/W 1 /H 1 /BPC 32 /CS /G",
      "/IM true /W 2147483647 /H 2147483647",
  };
  for (const char* d : dicts) {
    std::string content = std::string("BI ") + d + " ID abcdef EI\n0 0 m 5 5 l S\n";
    std::string trace = body(traceOf(pageObjects(content, "<< >>")));
    EXPECT_NE(trace.find("strokePath ctm=[1 0 0 -1 -0 100] m0,0 l5,5\n"), std::string::npos) << d << "\n"
                                                                                             << trace;
  }
}

}  // namespace
