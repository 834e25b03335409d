/*
 * Opens small PDFs built as strings and checks the page tree, page attributes, content
 * interpretation, object caches and recovery from damaged tables. The tests write the bytes to a
 * TempFile, open it by path through PdfDocument, then either query the catalog and table or render
 * a page into a RecordingOutputDev and search its text trace. traceOf does this for a single
 * content stream, and contentErrors wraps it to collect the error reports of the same run. The
 * fixture creates the reference-count lock before each test body, so it exists before a document
 * does. The poll counter is the one variable kept between calls, and its test resets it before
 * rendering.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Wraps the content in a file with one page of 200 by 100 points, so page 1 is the only number
// that names a page here. The trace is returned by value and outlives the document, the device and
// the temporary file.
std::string traceOf(const std::string& content, int page = 1) {
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject(content)}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  // A fatal ASSERT returns without a value and so does not compile in a function returning a
  // string; a failed open is recorded here and the code goes on.
  EXPECT_TRUE(doc.isOk());
  RecordingOutputDev device;
  renderPage(&doc, page, &device, PageRenderParams(), nullptr);
  return device.getText();
}

class DocumentTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(DocumentTest, GoldenTraceOfPathsColoursAndState) {
  // The seven operands of cm lose their first, leaving the matrix 2 3 4 5 6 7. The f after Q
  // leaves no line in the trace because the earlier f has already used up the path. The default
  // matrix flips y on the 100-point page: a point at y = 10 lands at 100 - 10 = 90.
  std::string trace = traceOf("0 0 1 rg 10 10 100 50 re f\nq 1 2 3 4 5 6 7 cm Q\nf\n0.5 G 0 0 m 5 5 l S\n");
  EXPECT_EQ(trace,
            "acceptPageSlice dpi=72,72 rotate=0\n"
            "beginPage 1 size=200,100\n"
            "setDefaultMatrix [1 0 0 -1 -0 100]\n"
            "stateChanged\n"
            "saveState\n"
            "fillColorSpaceChanged kind=2\n"
            "fillColorChanged [0 0 1]\n"
            "fillPath ctm=[1 0 0 -1 -0 100] m10,10 l110,10 l110,60 l10,60 l10,10 h\n"
            "saveState\n"
            "matrixChanged [2 3 4 5 6 7]\n"
            "restoreState\n"
            "strokeColorSpaceChanged kind=0\n"
            "strokeColorChanged [0.5]\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l5,5\n"
            "flush\n"
            "restoreState\n"
            "endPage\n");
}

TEST_F(DocumentTest, ClipWithoutPaintAndOperandErrors) {
  // W with n sets the clip while painting nothing. The name given to w is of the wrong type, so no
  // width change may reach the device, and a path of a lone moveto gives f nothing to fill.
  std::string trace = traceOf("0 0 10 10 re W n /X w (s) J 0 0 m f\n");
  EXPECT_NE(trace.find("clipToPath ctm="), std::string::npos);
  EXPECT_EQ(trace.find("lineWidthChanged"), std::string::npos);
  EXPECT_EQ(trace.find("fillPath"), std::string::npos);
}

// Counts the calls of stopAtSecondPoll. It lives at namespace scope because the test passes a null
// pointer as the callback's argument.
int polls = 0;
// Answers zero on the first call after a reset and nonzero from the second on, which is the
// request to stop.
int stopAtSecondPoll(void*) { return ++polls >= 2; }

TEST_F(DocumentTest, AbortCallbackStopsAfterExactOperatorCount) {
  std::string content;
  for (int i = 0; i < 100; ++i) content += "1 w\n";
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject(content)}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  RecordingOutputDev device;
  // The counter outlives a test run, so without this reset a repeated run in the same process
  // would stop at its first poll.
  polls = 0;
  RenderCancel cancel(stopAtSecondPoll, nullptr);
  renderPage(&doc, 1, &device, PageRenderParams(), &cancel);
  size_t count = 0;
  // Stepping p by one past the start of a match keeps the next search from finding the same match
  // again.
  for (size_t p = 0; (p = device.getText().find("lineWidthChanged", p)) != std::string::npos; ++p) ++count;
  // Every w is reported even though the width stays 1, so the count equals the operators run: 10
  // before the first poll and 11 more before the second give 21, and the other 79 are not run.
  EXPECT_EQ(count, 21u);  // first poll after 10 operators, then every 11th
}

// One page's own entries and the values expected after reading them. Boxes are given as left,
// bottom, right, top, in that order whatever order the file uses.
struct PageCase {
  const char* pageDict;
  double media[4];
  double crop[4];
  int rotate;
};

TEST_F(DocumentTest, PageAttributes) {
  // Rotations are brought into 0 to 359: -90 + 360 = 270 and 450 - 360 = 90. Without a MediaBox
  // the page is 612 by 792. Swapped corners are sorted, and a crop box is cut to the media box: x
  // from -10 to 200 becomes 0 to 100, while y from 50 to 80 already fits.
  const PageCase cases[] = {
      {"/Rotate -90", {0, 0, 612, 792}, {0, 0, 612, 792}, 270},
      {"/Rotate 450", {0, 0, 612, 792}, {0, 0, 612, 792}, 90},
      {"/MediaBox [300 400 0 0]", {0, 0, 300, 400}, {0, 0, 300, 400}, 0},
      {"/MediaBox [0 0 100 100] /CropBox [-10 50 200 80]", {0, 0, 100, 100}, {0, 50, 100, 80}, 0},
  };
  for (const PageCase& c : cases) {
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           std::string("<< /Type /Page /Parent 2 0 R ") + c.pageDict + " >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk()) << c.pageDict;
    PdfPage* page = doc.getCatalog()->getPage(1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(page->getMediaBox()[i], c.media[i]) << c.pageDict;
      EXPECT_EQ(page->getCropBox()[i], c.crop[i]) << c.pageDict;
    }
    EXPECT_EQ(page->getRotate(), c.rotate) << c.pageDict;
  }
}

TEST_F(DocumentTest, PageTreeCountsAndLoops) {
  // The page count comes from the leaves reached, not from /Count: four kids under a count of 3
  // give 4, and a count of two thousand million over one kid gives 1. In the second case the kid 2
  // 0 R is the node itself; it adds nothing, which leaves 2.
  struct TreeCase {
    const char* pages;
    int expected;
  } cases[] = {
      {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 3 >>", 4},
      {"<< /Type /Pages /Kids [3 0 R 4 0 R 2 0 R] /Count -5 >>", 2},
      {"<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>", 1},
  };
  for (const TreeCase& c : cases) {
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", c.pages, "<< /Type /Page >>",
                           "<< /Type /Page >>", "<< /Type /Page >>", "<< /Type /Page >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk()) << c.pages;
    EXPECT_EQ(doc.getNumPages(), c.expected) << c.pages;
  }
}

TEST_F(DocumentTest, KidOfWrongTypeAfterSomePagesFailsTheCatalog) {
  // The pages read before the fault are freed with the failed catalog (the leak check of the
  // sanitizer build watches this).
  TempFile file(
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
               "<< /Type /Page >>", "<< /Type /Page >>", "42"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  // The integer 42 is an object that exists but is no page or subtree, so it fails the whole
  // document in spite of the two good pages before it. A kid that resolves to null is treated
  // differently and merely skipped.
  EXPECT_FALSE(doc.isOk());
  EXPECT_EQ(doc.getErrorCode(), pdfErrBadCatalog);
}

// A kid naming an object the file lacks is null wherever its number lies: free or absent inside
// the table's range (what an update leaves when it numbers past such a kid), an object that is
// null, or a number past the table. It is skipped, and the pages around it keep their order.
TEST_F(DocumentTest, KidsNamingMissingObjectsAreSkipped) {
  struct Case {
    const char* name;
    const char* kids;
    int tableSize;  // the section lists objects 0 .. tableSize - 1
    std::vector<double> widths;
  } cases[] = {
      {"free inside the table", "[3 0 R 6 0 R 4 0 R 7 0 R]", 9, {100, 200}},
      {"absent, the table's last entry", "[3 0 R 4 0 R 8 0 R]", 9, {100, 200}},
      {"an object that is null", "[5 0 R 3 0 R 4 0 R]", 9, {100, 200}},
      {"past the table", "[3 0 R 20 0 R 4 0 R]", 9, {100, 200}},
      {"inside a subtree", "[9 0 R 4 0 R]", 10, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.object(2, std::string("<< /Type /Pages /Kids ") + c.kids + " /Count 3 >>");
    f.object(3, "<< /Type /Page /MediaBox [0 0 100 10] >>");
    f.object(4, "<< /Type /Page /MediaBox [0 0 200 10] >>");
    f.object(5, "null");
    // Used only by the subtree case, whose table of 10 entries reaches object 9; with 9 entries
    // the table ends at object 8. Of its kids only object 3 exists, so the widths come out as 100
    // from here and then 200 from object 4.
    f.object(9, "<< /Type /Pages /Kids [6 0 R 3 0 R 7 0 R] /Count 1 >>");
    int at = f.xref(0, c.tableSize);
    f.trailer("/Size " + std::to_string(c.tableSize) + " /Root 1 0 R");
    f.startxref(at);
    TempFile file(f.data);
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk()) << doc.getErrorText();
    // Shows that the kids were skipped using the table as written. A rebuild would replace that
    // table, and the cases about free and absent entries would no longer test it.
    EXPECT_FALSE(doc.wasReconstructed());
    // Fatal on a mismatch, because the loop below indexes the expected widths by page number.
    ASSERT_EQ(doc.getNumPages(), (int)c.widths.size());
    for (int n = 1; n <= doc.getNumPages(); ++n)
      EXPECT_EQ(doc.getCatalog()->getPage(n)->getMediaBox()[2], c.widths[n - 1]) << n;
  }
}

TEST_F(DocumentTest, HeaderOffsets) {
  // With 100 blanks in front the header is still found and the offsets still lead to the objects.
  // With 1019 blanks the header comes too late to be recognized, and the version reads as 0; the
  // second document is checked for that alone.
  std::string body = makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page >>"},
      std::string(100, ' '));
  TempFile at100(body);
  PdfDocument doc(new ByteString(at100.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  EXPECT_DOUBLE_EQ(doc.getPdfVersion(), 1.4);
  std::string late = makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page >>"},
      std::string(1019, ' '));
  TempFile at1019(late);
  PdfDocument doc2(new ByteString(at1019.path.c_str()), nullptr);
  EXPECT_DOUBLE_EQ(doc2.getPdfVersion(), 0);
}

TEST_F(DocumentTest, CorruptedOffsetsReconstruct) {
  std::string data = makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page >>"});
  // Looks for the entry of an object at offset 9 and points it to offset 3, which lies inside the
  // header where no object starts. Only the ten digits change, so the file keeps its length and
  // the other offsets stay right. The open can then succeed only by rebuilding the table.
  size_t pos = data.find("0000000009 00000 n");
  ASSERT_NE(pos, std::string::npos);
  data.replace(pos, 10, "0000000003");
  TempFile file(data);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  EXPECT_EQ(doc.getNumPages(), 1);
}

// The reports of a page's content run, in order.
std::vector<std::string> contentErrors(const std::string& content, std::string* trace = nullptr) {
  // Set up before traceOf opens the file, so a report made while opening would also land in the
  // list and upset the exact comparisons.
  ErrorCapture errors;
  std::string text = traceOf(content);
  // Assigned rather than appended, so a caller can pass the same string to several runs and see
  // only the latest trace.
  if (trace) *trace = text;
  std::vector<std::string> out;
  for (const CapturedError& e : errors.all()) out.push_back(e.text);
  return out;
}

std::string repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The interpreter's own messages and limits: operand counts and types, operators it does not
// know (silent inside BX/EX, counted either way), unbalanced Q, and the error limit of 100.
TEST_F(DocumentTest, InterpreterMessagesAndLimits) {
  typedef std::vector<std::string> Texts;
  const std::string unknown101 = repeated("foo ", 101);
  // Surplus operands are treated in two ways: cm quietly keeps its last six, while sc with five is
  // reported. In the nested case BX raises the depth to 2 and the two EX bring it back to 0, so
  // bar and baz pass silently and only the last foo is reported.
  struct Case {
    std::string content;
    Texts errors;
  } cases[] = {
      {"1 2 3 4 5 6 7 cm", {}},  // the first operand is dropped
      {"1 d0", {"Too few (1) args to 'd0' operator"}},
      {"/F1 Tf", {"Too few (1) args to 'Tf' operator"}},
      {"(x) 12 Tf", {"Arg #0 to 'Tf' operator is wrong type (string)"}},
      {"1 2 3 4 5 sc", {"Too many (5) args to 'sc' operator"}},
      {"5 4 3 2 1 BT ET", {}},  // no check for operators without operands
      {"Q q Q Q", {}},
      {"foo", {"Unknown operator 'foo'"}},
      {"BX foo BX bar EX baz EX foo", {"Unknown operator 'foo'"}},
      {"EX EX foo", {"Unknown operator 'foo'"}},  // EX never goes below 0
      {"/Tag MP /Tag << /A 1 >> DP", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(contentErrors(c.content), c.errors) << c.content;

  // 101 errors end the run: nothing after them is drawn, whether they were reported or not.
  std::string trace;
  Texts errors = contentErrors(unknown101 + "0 0 10 10 re f", &trace);
  // One report for each of the 101 unknown operators plus the closing message makes 102.
  ASSERT_EQ(errors.size(), 102u);
  EXPECT_EQ(errors.back(), "Too many errors - giving up on this content stream");
  EXPECT_EQ(trace.find("fillPath"), std::string::npos);
  // Inside BX the unknown operators are silent but still count toward the limit, so the closing
  // message is the only report.
  EXPECT_EQ(contentErrors("BX " + unknown101 + "EX 0 0 10 10 re f", &trace),
            Texts{"Too many errors - giving up on this content stream"});
  EXPECT_EQ(trace.find("fillPath"), std::string::npos);
  // Exactly 100 errors are still within the limit, so the rectangle after them is drawn. The call
  // is needed for the trace it fills in; the number of reports is only required not to be zero.
  EXPECT_NE(contentErrors(repeated("foo ", 100) + "0 0 10 10 re f", &trace).size(), 0u);
  EXPECT_NE(trace.find("fillPath"), std::string::npos);
}

// With the print-commands setting, marked points show in the trace on standard output.
TEST_F(DocumentTest, MarkedPointsPrintWithPrintCommands) {
  // Must exist before traceOf opens and draws, since the setting has to be in force while the
  // content runs.
  fonttest::ConfiguredSettings settings("printCommands yes\n");
  testing::internal::CaptureStdout();
  traceOf("/Tag MP /Other << /A 1 >> DP");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("***** page 1 *****\n"), std::string::npos) << out;
  // MP prints its tag followed by a blank and no properties, so the space before the first line
  // break is part of the expected text. DP prints its dictionary after that blank.
  EXPECT_NE(out.find("  mark point: Tag \n  mark point: Other << /A 1 >>\n"), std::string::npos) << out;
}

// A font that an ExtGState names by reference must be among the page's fonts.
TEST_F(DocumentTest, ExtGStateFontByAnUnknownReference) {
  // Object 5 is a well-formed font, but the page's resources hold no Font dictionary. The
  // reference is therefore unknown to the page even though the file has the object.
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R"
                         " /Resources << /ExtGState << /G1 << /Font [5 0 R 12] >> >> >> >>",
                         streamObject("/G1 gs"), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
  ErrorCapture errors;
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  RecordingOutputDev device;
  renderPage(&doc, 1, &device, PageRenderParams(), nullptr);
  ASSERT_EQ(errors.count("Unknown font ref 5.0"), 1);
  // The report carries -1 in place of a position in the file.
  for (const CapturedError& e : errors.all()) {
    if (e.text == "Unknown font ref 5.0") {
      EXPECT_EQ(e.position, -1);
    }
  }
}

// B, Annots and Contents of the wrong type are reported with the page number and read as null;
// the page stays usable, and a page whose Annots alone is wrong still draws its contents.
TEST_F(DocumentTest, WrongTypePageEntriesAreReported) {
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 7 /Annots (x) /B /Beads >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Annots 12 >>",
                         streamObject("0 0 10 10 re f")}));
  ErrorCapture errors;
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Separate devices keep the traces apart, so the fill looked for below can only come from page
  // 2.
  RecordingOutputDev first, second;
  renderPage(&doc, 1, &first, PageRenderParams(), nullptr);
  renderPage(&doc, 2, &second, PageRenderParams(), nullptr);
  EXPECT_EQ(errors.count("Page beads object (page 1) is wrong type (name)"), 1);
  EXPECT_EQ(errors.count("Page annotations object (page 1) is wrong type (string)"), 1);
  EXPECT_EQ(errors.count("Page contents object (page 1) is wrong type (integer)"), 1);
  EXPECT_EQ(errors.count("Page annotations object (page 2) is wrong type (integer)"), 1);
  // The integer 7 is replaced by null once reported, so later users of the contents meet an
  // ordinary page without any.
  EXPECT_EQ(doc.getCatalog()->getPage(1)->getContents()->type, pdfNull);
  EXPECT_TRUE(doc.getCatalog()->getPage(2)->isOk());
  EXPECT_NE(second.getText().find("fillPath "), std::string::npos) << second.getText();
}

// An opened document's table holds every cache of parsed objects, and the colour-space cache
// already holds the four shared device spaces (32 bytes each).
TEST_F(DocumentTest, TableCachesAndDeviceSpacesExistFromTheStart) {
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R >>"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  CrossRefTable* xref = doc.getXRef();
  XRefObjectCache* caches[] = {xref->objStreamCache,  xref->fontCache,    xref->shadingCache,
                               xref->colorSpaceCache, xref->patternCache, xref->extGStateCache,
                               xref->functionCache,   xref->xObjectCache, xref->opListCache};
  for (XRefObjectCache* cache : caches) EXPECT_NE(cache, nullptr);
  // The four shared spaces account for the whole total of 128 bytes: opening the document has put
  // nothing else into this cache.
  EXPECT_EQ(xref->colorSpaceCache->getCurrentBytes(), 4 * 32);
  const int kinds[] = {gfxColorSpaceDeviceGray, gfxColorSpaceDeviceRGB, gfxColorSpaceDeviceCMYK,
                       gfxColorSpacePattern};
  for (int kind : kinds) {
    // The shared spaces are filed under object number 0 with the kind as the second part of the
    // key. Number 0 heads the free list in a PDF table and names no real object, so these keys
    // cannot clash with a colour space from the file.
    GfxColorSpace* space = (GfxColorSpace*)xref->colorSpaceCache->lookup(PdfRef{0, kind});
    ASSERT_NE(space, nullptr) << kind;
    EXPECT_EQ(space, GfxColorSpace::getDevice(xref, kind));
    // lookup and getDevice each hand out a counted reference to the same object, so two are given
    // back. The cache keeps its own; a third release here would take that one away.
    sharedDecRef(space);
    sharedDecRef(space);
  }
}

// A document behind the identity crypt filter needs no decryption. When its first reading
// fails (here the catalog's offset is wrong) the table is rebuilt and the security handler of
// the first attempt is kept: it must still decrypt nothing, or every string comes back
// enciphered under a zero key.
TEST_F(DocumentTest, IdentityCryptFilterSurvivesTheRebuild) {
  // Sixty-four hex digits make a string of 32 bytes, the length that /O and /U have at revision 4.
  const std::string o32 = "<" + std::string(64, '1') + ">";
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The title is stored unenciphered. The encryption dictionary does define StdCF with the V2
  // method, but StmF and StrF both name Identity, so StdCF applies to neither streams nor strings.
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Title (Plain text) >>");
  pdf.object(4, "<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + o32 +
                    " /CF << /StdCF << /CFM /V2 >> >> /StmF /Identity /StrF /Identity >>");
  std::string data = pdf.finishClassic("/Root 1 0 R /Encrypt 4 0 R");
  char catalogEntry[32];
  // Rebuilds the catalog's table entry as text, with the offset padded to ten digits, so it can be
  // found wherever the table lies.
  snprintf(catalogEntry, sizeof catalogEntry, "%010d 00000 n", pdf.offsets[1]);
  size_t at = data.find(catalogEntry);
  ASSERT_NE(at, std::string::npos);
  // Overwrites the ten offset digits in place, leaving the length and the other entries as they
  // were. Offset 3 falls inside the header, so the catalog cannot be read through the table.
  data.replace(at, 10, "0000000003");
  TempFile file(data);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Checked after the rebuild: the table must still count as not encrypted, and the title fetched
  // below must come back exactly as it was written.
  EXPECT_FALSE(doc.getXRef()->encrypted);
  PdfObject page;
  doc.getXRef()->fetch(3, 0, &page);
  PdfObject title;
  ASSERT_TRUE(page.isDict());
  ASSERT_TRUE(page.getDict()->lookup("Title", &title)->isString());
  EXPECT_STREQ(title.getString()->data, "Plain text");
  title.release();
  page.release();
}

}  // namespace
