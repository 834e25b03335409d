/*
 * Renders small generated PDFs directly (mode -1) and through operator lists (mode 1 records, mode
 * 0 only replays what is there) and compares the device calls. pages() makes the object strings,
 * TempPdf writes and opens them, and trace() turns one render into text. The renders of one
 * TempPdf share its list cache, so the order of trace() calls within a test decides what is
 * recorded and what is replayed. Tests that look up a list by its object key must release it. The
 * cost tests build lists by hand, without a document.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOp.h"
#include "engine/content/interpreter/oplist/GfxOpColorOps.h"
#include "engine/content/interpreter/oplist/GfxOpContentOps.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/interpreter/oplist/GfxOpPathOps.h"
#include "engine/content/interpreter/oplist/GfxOpStateOps.h"
#include "engine/content/interpreter/oplist/GfxOpTextOps.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Pages with the given contents (objects 3.. are the pages, then one content stream each),
// sharing one resource dictionary; further objects follow the content streams.
std::vector<std::string> pages(const std::vector<std::string>& contents, const std::string& resources) {
  // Object numbers are index plus one: the catalog is 1, the page tree 2. One content gives page
  // 3, stream 4 and 5 as the first further object; three contents give pages 3 to 5 and streams 6
  // to 8. The keys and references in the tests rely on this.
  int n = (int)contents.size();
  std::string kids;
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " /MediaBox [0 0 200 100] >>"};
  for (int i = 0; i < n; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(3 + n + i) +
                      " 0 R /Resources " + resources + " >>");
  for (const std::string& c : contents) objects.push_back(streamObject("", c));
  return objects;
}

// Holds a generated PDF on disk and the document opened from it. The destructor body deletes doc
// before the file member is destroyed, so the document never outlives its file. Copying is deleted
// because doc is an owning raw pointer.
class TempPdf {
public:
  explicit TempPdf(const std::vector<std::string>& objects) : file(makePdf(objects)), path(file.path) {
    doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
  }
  ~TempPdf() { delete doc; }
  TempPdf(const TempPdf&) = delete;
  TempPdf& operator=(const TempPdf&) = delete;

  XRefObjectCache* cache() const { return doc->getXRef()->opListCache; }
  TempFile file;
  std::string path;
  PdfDocument* doc;
};

// The device calls of one page render; flush is left out, since only direct runs flush.
std::string trace(PdfDocument* doc, int page, int opListMode, double dpi, RenderCancel* cancel = nullptr) {
  RecordingOutputDev device;
  renderPage(doc, page, &device, {.hDPI = dpi, .vDPI = dpi, .opListMode = opListMode}, cancel);
  std::string out;
  const std::string& text = device.getText();
  size_t pos = 0;
  // Rebuilds the text line by line, each ending in a newline. A last line without one is taken up
  // to the end of the text, and pos then passes the size and stops the loop.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line != "flush") out += line + "\n";
    pos = end + 1;
  }
  return out;
}

// Refers to objects 20 and 21 by fixed number, so a page using it also needs
// addRichResourceObjects.
const char* richResources =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
    "/XObject << /Fm 20 0 R /Im 21 0 R >> "
    "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <ff000000ff00>] >> >>";

// Pads the objects so that the resources' numbers 20 and 21 exist.
void addRichResourceObjects(std::vector<std::string>* objects) {
  while (objects->size() < 19) objects->push_back("null");
  // The padding stops at 19 objects, so this form becomes object 20 and the image after it 21. The
  // form has resources of its own, which lets it be recorded under its own key.
  objects->push_back(
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 5 5] "
                   "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                   "/BaseFont /Helvetica >> >> /XObject << /Im 21 0 R >> >>",
                   "0 0 1 RG 2 w 0 0 m 40 40 l S BT /F1 8 Tf (form) Tj ET /Im Do"));
  // The length is given explicitly because the data begins with a zero byte, which would otherwise
  // end the string at once.
  objects->push_back(
      streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                   "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string("\x00\x40\x80\xff", 4)));
}

// Runs through graphics state, paths, colour spaces, text, marked content, a form drawn twice, an
// image and an inline image. The inline data holds no zero byte, since the text is turned into a
// std::string up to the first one.
const char* richContent =
    "q 1 0 0 1 10 10 cm 0.5 g 1 0 0 rg 0 0 1 0 k 0.2 G 0.1 0.2 0.3 RG 0 0 0 1 K\n"
    "3 w 1 J 1 j 4 M [3 2] 1 d 50 i\n"
    "10 10 m 20 20 l 30 10 40 10 50 20 c 60 20 70 30 v 80 30 90 40 y h S\n"
    "0 0 50 50 re f 0 0 10 10 re f* 5 5 m 15 15 l s 0 0 20 20 re B 0 0 20 20 re B*\n"
    "0 0 20 20 re b 0 0 20 20 re b* 1 1 30 30 re W n 2 2 10 10 re W* f Q\n"
    "/CS0 cs 1 sc /DeviceRGB CS 0.1 0.2 0.3 SC /DeviceGray cs 0.7 scn /DeviceCMYK CS 0 0 0 1 SCN\n"
    "BT /F1 12 Tf 2 Tc 3 Tw 90 Tz 14 TL 0 Tr 1 Ts 10 20 Td (Hello) Tj 0 -14 TD (World) ' "
    "1 2 (Quote) \" [(A) -250 (B) 100 (C)] TJ T* 1 0 0 1 30 40 Tm (M) Tj ET\n"
    "/Span << /ActualText (Alt) >> BDC /Fm Do EMC /Tag BMC /Im Do EMC /Fm Do\n"
    "q 20 0 0 20 100 50 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x10\x20\x30\x40 EI Q\n";

// Resources of a form's own (a form without any takes its names from where it is drawn).
const std::string ownResources = " /Resources << /ExtGState << /G0 << /LW 1 >> >> >>";

class OpListTest : public testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

// The first pass of the loop records at 72 dpi and the second replays the same lists at 150, so a
// list must not depend on the resolution it was recorded at.
TEST_F(OpListTest, RecordedPageReplaysAsDirectAtTwoZooms) {
  std::vector<std::string> objects = pages({richContent}, richResources);
  addRichResourceObjects(&objects);
  TempPdf pdf(objects);
  ASSERT_TRUE(pdf.doc->isOk());
  for (double dpi : {72.0, 150.0}) {
    std::string direct = trace(pdf.doc, 1, -1, dpi);
    // These two checks make sure the direct run really drew text and the inline image; two equally
    // empty traces would match as well.
    ASSERT_NE(direct.find("drawGlyph"), std::string::npos);
    ASSERT_NE(direct.find("drawImage 2x2 inline=1"), std::string::npos);
    EXPECT_EQ(trace(pdf.doc, 1, 1, dpi), direct) << "dpi " << dpi;
  }
  // The page and the form: each recorded once, whatever the zoom.
  EXPECT_EQ(pdf.cache()->getCount(), 2);
  // Mode 0 at a third resolution can only use the lists already recorded, and the unchanged count
  // shows that it added none.
  std::string replayed = trace(pdf.doc, 1, 0, 96);
  EXPECT_EQ(replayed, trace(pdf.doc, 1, -1, 96));
  EXPECT_EQ(pdf.cache()->getCount(), 2);
}

int alwaysAbort(void*) { return 1; }

// The missing fills and saveState show that a recording cut short is not replayed in part. The
// count of 0 shows that it is not kept either, so a later render cannot pick up a truncated page.
TEST_F(OpListTest, AbortWhileRecordingDrawsAndCachesNothing) {
  std::string content;
  for (int i = 0; i < 30; ++i) content += "0 0 10 10 re f\n";
  TempPdf pdf(pages({content}, "<< >>"));
  RenderCancel stop(alwaysAbort, nullptr);
  std::string aborted = trace(pdf.doc, 1, 1, 72, &stop);
  EXPECT_EQ(aborted.find("fillPath"), std::string::npos);
  EXPECT_EQ(aborted.find("saveState"), std::string::npos);
  EXPECT_EQ(pdf.cache()->getCount(), 0);
  // The next render records again and draws everything.
  std::string full = trace(pdf.doc, 1, 1, 72);
  EXPECT_EQ(full, trace(pdf.doc, 1, -1, 72));
  EXPECT_EQ(pdf.cache()->getCount(), 1);
}

TEST_F(OpListTest, ModeZeroNeverRecords) {
  std::vector<std::string> objects = pages({"0 0 10 10 re f /Fm Do"}, "<< /XObject << /Fm 5 0 R >> >>");
  objects.push_back(
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 5 5]" + ownResources, "0 0 1 1 re f"));
  TempPdf withForm(objects);
  std::string expected = trace(withForm.doc, 1, -1, 72);
  // The second round would replay if the first had stored a list, so both the trace and the count
  // are checked after two renders.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(trace(withForm.doc, 1, 0, 72), expected);
  EXPECT_EQ(withForm.cache()->getCount(), 0);
}

// Two draws of the form under different matrices share one list, so the cache holds two entries:
// the page and the form, object 5.
TEST_F(OpListTest, FormUsedTwiceIsRecordedOnceUnderItsOwnKey) {
  std::vector<std::string> objects =
      pages({"/Fm Do 1 0 0 1 50 0 cm /Fm Do"}, "<< /XObject << /Fm 5 0 R >> >>");
  objects.push_back(
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20]" + ownResources, "0 0 10 10 re f"));
  TempPdf pdf(objects);
  std::string replayed = trace(pdf.doc, 1, 1, 72);
  EXPECT_EQ(replayed, trace(pdf.doc, 1, -1, 72));
  size_t first = replayed.find("beginFormContent");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(replayed.find("beginFormContent", first + 1), std::string::npos);
  EXPECT_EQ(pdf.cache()->getCount(), 2);
  PdfRef formKey = {5, 0};
  GfxOpList* form = (GfxOpList*)pdf.cache()->lookup(formKey);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->getLength(), 1);  // the fill; "re" only builds the path
  // The form list is still held while the page renders again, so its address cannot be reused, and
  // equal pointers prove that the same list was found. Each lookup took a reference, hence the two
  // releases.
  GfxOpList* again = nullptr;
  trace(pdf.doc, 1, 1, 72);
  again = (GfxOpList*)pdf.cache()->lookup(formKey);
  EXPECT_EQ(again, form);
  again->release();
  form->release();
}

TEST_F(OpListTest, TilingCellsReplayOnePatternList) {
  // A 10 x 10 cell pattern over a 40 x 30 area: the cell range takes one more cell on each
  // side (6 x 5), whose content is recorded once, under the pattern's key, and replayed for
  // each, drawing what the direct run draws.
  std::vector<std::string> objects =
      pages({"/Pattern cs /P scn 0 0 40 30 re f"}, "<< /Pattern << /P 5 0 R >> >>");
  objects.push_back(
      streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] "
                   "/XStep 10 /YStep 10" +
                       ownResources,
                   "1 0 0 rg 0 0 5 5 re f"));
  TempPdf pdf(objects);
  std::string direct = trace(pdf.doc, 1, -1, 72);
  std::string replayed = trace(pdf.doc, 1, 1, 72);
  EXPECT_EQ(replayed, direct);
  // Each cell fills once: 4 cells across and 3 down, plus one on each side, give 6 x 5 = 30
  // fillPath lines.
  size_t cells = 0;
  for (size_t at = direct.find("fillPath"); at != std::string::npos; at = direct.find("fillPath", at + 1))
    ++cells;
  EXPECT_EQ(cells, 30u);
  PdfRef patternKey = {5, 0};
  GfxOpList* cell = (GfxOpList*)pdf.cache()->lookup(patternKey);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getLength(), 2);  // the colour and the fill
  cell->release();
}

// Counts the operator hook's calls.
class HookCounter : public RecordingOutputDev {
public:
  int hooked = 0;
  bool wantsOperatorHook() override { return true; }
  int onOperator(GfxGraphicsState*, const char*, PdfObject*, int, bool) override {
    ++hooked;
    return 0;
  }
};

// The direct run meets five operators: re, f, rg, re and f. The mode 1 render records and replays
// in one call, so its count of 0 covers both steps.
TEST_F(OpListTest, NeitherRecordingNorReplayCallsTheOperatorHook) {
  TempPdf pdf(pages({"0 0 10 10 re f 1 0 0 rg 0 0 5 5 re f"}, "<< >>"));
  HookCounter direct, replayed;
  renderPage(pdf.doc, 1, &direct, PageRenderParams(), nullptr);
  renderPage(pdf.doc, 1, &replayed, {.opListMode = 1}, nullptr);
  EXPECT_EQ(direct.hooked, 5);
  EXPECT_EQ(replayed.hooked, 0);
  EXPECT_EQ(pdf.cache()->getCount(), 1);
}

TEST_F(OpListTest, FormWithoutResourcesOfItsOwnRunsDirectly) {
  // The form's /F1 means the page's font: another page could mean another one by it.
  std::vector<std::string> objects =
      pages({"BT /F1 10 Tf ET /Fm Do"},
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
            "/XObject << /Fm 5 0 R >> >>");
  objects.push_back(streamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "BT /F1 5 Tf (x) Tj ET"));
  TempPdf pdf(objects);
  // The outputs must agree although the form has no list: it runs directly even while the page is
  // being recorded or replayed.
  EXPECT_EQ(trace(pdf.doc, 1, 1, 72), trace(pdf.doc, 1, -1, 72));
  EXPECT_EQ(pdf.cache()->getCount(), 1);  // the page only
  PdfRef formKey = {5, 0};
  EXPECT_EQ(pdf.cache()->lookup(formKey), nullptr);
}

// An empty list is still cached, under page object 3, so the page need not be recorded again. The
// missing saveState shows that the render leaves out even the save and restore pair around the
// contents.
TEST_F(OpListTest, EmptyContentGivesAnEmptyListThatDrawsNothing) {
  TempPdf pdf(pages({"% nothing but a comment\n"}, "<< >>"));
  std::string replayed = trace(pdf.doc, 1, 1, 72);
  EXPECT_EQ(replayed.find("saveState"), std::string::npos);
  ASSERT_EQ(pdf.cache()->getCount(), 1);
  PdfRef pageKey = {3, 0};
  GfxOpList* list = (GfxOpList*)pdf.cache()->lookup(pageKey);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getLength(), 0);
  EXPECT_EQ(list->getTotalCost(), 0);
  list->release();
}

// Both clips in the content have a path of a single moveto. The direct run passes them to the
// device and the replay does not, so the traces differ in just those lines.
TEST_F(OpListTest, OnePointPathClipIsDroppedOnReplay) {
  TempPdf pdf(pages({"10 10 m W f 0 0 m 50 50 l S 20 20 m W n 0 0 m 60 60 l S"}, "<< >>"));
  std::string direct = trace(pdf.doc, 1, -1, 72);
  std::string replayed = trace(pdf.doc, 1, 1, 72);
  EXPECT_NE(direct.find("clipToPath"), std::string::npos);
  EXPECT_EQ(replayed.find("clipToPath"), std::string::npos);
  // Apart from the clips the two agree.
  std::string stripped;
  size_t pos = 0;
  while (pos < direct.size()) {
    size_t end = direct.find('\n', pos);
    // Takes the newline along with the line. The search for it cannot fail, because trace() ends
    // every line with one.
    std::string line = direct.substr(pos, end - pos + 1);
    if (line.rfind("clipToPath", 0) != 0) stripped += line;
    pos = end + 1;
  }
  EXPECT_EQ(replayed, stripped);
}

// One recorded form runs under three colour spaces. Its sc and scn give one operand each, which
// fits DeviceGray but not the three components of DeviceRGB, nor Pattern, so the check cannot be
// settled while recording.
TEST_F(OpListTest, ColourCountsAreCheckedAgainstTheSpaceAtReplay) {
  std::vector<std::string> objects = pages({"/DeviceRGB cs /Fm Do /DeviceGray cs /Fm Do /Pattern cs /Fm Do"},
                                           "<< /XObject << /Fm 5 0 R >> >>");
  objects.push_back(streamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20]" + ownResources,
                                 "0.5 sc 0.25 scn 0 0 10 10 re f"));
  TempPdf pdf(objects);
  std::string direct = trace(pdf.doc, 1, -1, 72);
  // Created after the direct run, so it counts only what the mode 1 render reports.
  gfxtest::ErrorLog log;
  std::string replayed = trace(pdf.doc, 1, 1, 72);
  EXPECT_EQ(replayed, direct);
  // Twice each: under DeviceRGB and under Pattern; never under DeviceGray.
  EXPECT_EQ(log.count("Incorrect number of arguments in 'sc' command"), 2);
  EXPECT_EQ(log.count("Incorrect number of arguments in 'scn' command"), 2);
  for (const gfxtest::Report& r : log.reports) {
    if (r.text.find("Incorrect number") == 0) {
      // A replay has no place in a content stream to point at, so it reports -1.
      EXPECT_EQ(r.position, -1) << r.text;
    }
  }
}

TEST_F(OpListTest, ByteBudgetEvictsTheOldestLists) {
  // The limit starts above 20 pages: 0x8000000 is 134217728 bytes, or 128 MiB, and 0 means no
  // limit.
  EXPECT_EQ(PdfDocument::opListCacheLimit(20), 0);
  EXPECT_EQ(PdfDocument::opListCacheLimit(21), 0x8000000);
  std::string c = "0 0 10 10 re f 0 0 20 20 re f";
  TempPdf pdf(pages({c, c, c}, "<< >>"));
  EXPECT_EQ(pdf.cache()->maxBytes, 0);  // three pages: no limit
  trace(pdf.doc, 1, 1, 72);
  trace(pdf.doc, 2, 1, 72);
  EXPECT_EQ(pdf.cache()->getCount(), 2);
  // Room for about two lists: the least recently used one goes.
  long long one = pdf.cache()->getCurrentBytes() / 2;
  pdf.cache()->maxBytes = (int)(2 * one + one / 2);
  trace(pdf.doc, 1, 1, 72);  // page 1 becomes the most recent
  trace(pdf.doc, 3, 1, 72);
  EXPECT_EQ(pdf.cache()->getCount(), 2);
  PdfRef page2 = {4, 0};
  EXPECT_EQ(pdf.cache()->lookup(page2), nullptr);
  // A single list larger than the budget stays.
  pdf.cache()->maxBytes = 1;
  // Recording page 2 under a budget of one byte pushes out the other two lists but keeps the new
  // one.
  trace(pdf.doc, 2, 1, 72);
  EXPECT_EQ(pdf.cache()->getCount(), 1);
}

TEST_F(OpListTest, ManyPagesGetThe128MiBBudget) {
  // 21 pages is the smallest count that gets a budget.
  std::vector<std::string> contents(21, "0 0 1 1 re f");
  TempPdf pdf(pages(contents, "<< >>"));
  ASSERT_TRUE(pdf.doc->isOk());
  EXPECT_EQ(pdf.cache()->maxBytes, 0x8000000);
  EXPECT_EQ(pdf.cache()->maxCount, 0);
}

// One subpath of the given number of points: pathOf(5) is a moveTo and four lineTo. The caller
// takes over the path.
GfxPathData* pathOf(int points) {
  GfxPathData* path = new GfxPathData();
  path->moveTo(0, 0);
  for (int i = 1; i < points; ++i) path->lineTo(i, i);
  return path;
}

// An op of an arbitrary, possibly absurd size.
class SizedOp : public GfxOp {
public:
  explicit SizedOp(long long size) : size(size) {}
  long long cost() override { return size; }
  long long size;
};

// Pins the cost each op reports, since the cache budget is reckoned from these. Path ops grow with
// their points: stroke and clip fit 17 x (points + 4), so 5 points give 17 x 9 and 4 points 17 x
// 8, while a fill is 17 x points + 72.
TEST_F(OpListTest, OpCostsFollowTheTable) {
  ByteString abc("abc");
  double m[6] = {1, 0, 0, 1, 0, 0};
  GfxColorValue color = {};
  GfxOpShowSpaceText* spaced = new GfxOpShowSpaceText();
  spaced->addString(&abc);
  spaced->addNumber(-250);
  spaced->addNumber(100);
  struct Case {
    GfxOp* op;
    long long cost;
  } cases[] = {
      {new GfxOpSave(), 4},
      {new GfxOpConcat(m), 56},
      {new GfxOpSetDash((double*)memAllocArray(3, sizeof(double)), 3, 0), 48},
      {new GfxOpSetLineCap(1), 8},
      {new GfxOpSetLineWidth(2), 16},
      {new GfxOpSetFillGray(color), 132},
      {new GfxOpSetFillColorSpace(nullptr), 8},
      {new GfxOpSetFillColor(color, 1), 136},
      {new GfxOpSetStrokeColorN(color, 1, nullptr), 140},
      {new GfxOpStroke(pathOf(5), 0), 17 * 9},
      {new GfxOpFill(pathOf(5), false, 1), 17 * 5 + 72},
      {new GfxOpFillStroke(pathOf(3), true, 0), 17 * 3 + 72},
      {new GfxOpClip(pathOf(4), 2), 17 * 8},
      {new GfxOpSetFont(nullptr, 12), 16},
      {new GfxOpSetTextMatrix(m), 56},
      {new GfxOpTextMove(1, 2), 24},
      {new GfxOpShowText(&abc), 19},
      {new GfxOpMoveSetShowText(1, 2, &abc), 43},
      {spaced, 24 + 12 * 2 + 5 * 1},
      {new GfxOpSetCacheDevice(m), 56},
      {new GfxOpBeginImage(nullptr, (char*)memAlloc(100), 100), 168},
      {new GfxOpBeginMarkedContent(1, nullptr, (unsigned int*)memAllocArray(3, 4), 3), 32},
      {new GfxOpEndMarkedContent(), 4},
  };
  GfxOpList* list = new GfxOpList(PdfRef{7, 0});
  long long total = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.op->cost(), c.cost);
    total += c.cost;
    // The list takes the op over; the test deletes none of them itself and only releases the list.
    list->append(c.op);
  }
  EXPECT_EQ(list->getTotalCost(), total);
  list->release();
}

// Eight ops of 2^40 add up to 2^43, far beyond a 32-bit int. The total must stop at maxTotalCost,
// the op of cost -5 must not pull it down again, and the cost given to the cache must stay
// positive rather than wrap.
TEST_F(OpListTest, TotalCostSaturates) {
  GfxOpList* list = new GfxOpList(PdfRef{7, 0});
  for (int i = 0; i < 8; ++i) list->append(new SizedOp(1LL << 40));
  list->append(new SizedOp(-5));
  EXPECT_EQ(list->getTotalCost(), GfxOpList::maxTotalCost);
  EXPECT_GT(GfxOpList::cacheOps.cost(list), 0);
  list->release();
}

// Reads every byte of an inline image; a nested render may run in the middle of a read.
class ImageReader : public RecordingOutputDev {
public:
  std::vector<std::string> images;
  PdfDocument* nestedDoc = nullptr;
  // The bytes are stored only once the stream has ended, so the images of a nested render land in
  // the list before the one that was interrupted.
  void drawImage(GfxGraphicsState*, PdfObject* stream, int, int, GfxImageColorTable*, int*, bool) override {
    Stream* s = stream->stream;
    s->reset();
    std::string bytes;
    for (int c; (c = s->readChar()) >= 0;) {
      bytes += (char)c;
      // The size is 2 just once per image, so one nested render runs. The inner reader has no
      // nestedDoc and does not nest further.
      if (bytes.size() == 2 && nestedDoc) {
        // Another replay of the same list while this one is half way through the data.
        ImageReader inner;
        renderPage(nestedDoc, 1, &inner, {.opListMode = 1}, nullptr);
        images.insert(images.end(), inner.images.begin(), inner.images.end());
      }
    }
    images.push_back(bytes);
  }
};

const std::string inlineImageBytes("\x10\x20\x30\x40\x50\x60", 6);

// 3 x 2 pixels of one 8-bit gray component take 6 bytes, exactly the length of inlineImageBytes.
std::vector<std::string> inlineImagePage() {
  return pages({"q 20 0 0 20 0 0 cm BI /W 3 /H 2 /BPC 8 /CS /G ID " + inlineImageBytes + " EI Q"}, "<< >>");
}

// If both replays shared one read position, the inner one would run to the end of the data and
// leave the outer one with its first two bytes.
TEST_F(OpListTest, InterleavedReplaysOfOneInlineImageReadTheirOwnData) {
  TempPdf pdf(inlineImagePage());
  trace(pdf.doc, 1, 1, 72);  // records
  ImageReader outer;
  outer.nestedDoc = pdf.doc;
  renderPage(pdf.doc, 1, &outer, {.opListMode = 1}, nullptr);
  ASSERT_EQ(outer.images.size(), 2u);
  EXPECT_EQ(outer.images[0], inlineImageBytes);  // the nested replay
  EXPECT_EQ(outer.images[1], inlineImageBytes);  // the interrupted one
}

// Four threads replay the same cached list 50 times each. Every thread writes only its own element
// of good, which has its full size before they start, and the results are read after the joins, so
// the test adds no race of its own.
TEST_F(OpListTest, ConcurrentReplaysOfOneInlineImage) {
  TempPdf pdf(inlineImagePage());
  trace(pdf.doc, 1, 1, 72);  // records, so that the threads only replay
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        ImageReader device;
        renderPage(pdf.doc, 1, &device, {.opListMode = 0}, nullptr);
        if (device.images.size() == 1 && device.images[0] == inlineImageBytes) ++good[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 50);
}

}  // namespace

// A recorded list keeps the memberships, not their answers: switching a group after the
// recording shows on the next replay without recording again.
TEST_F(OpListTest, ChangedOptionalContentStateShowsOnReplay) {
  std::vector<std::string> objects = pages({"/OC /L BDC 0 0 m 1 1 l S EMC /Fm Do"},
                                           "<< /Properties << /L 5 0 R >> /XObject << /Fm 6 0 R >> >>");
  // Replaces the catalog, object 1, with one that has the group, object 5, switched off by
  // default. Both the page's marked line and the form, object 6, belong to that group.
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >> >>";
  objects.push_back("<< /Type /OCG /Name (layer) >>");
  objects.push_back(streamObject("/Subtype /Form /BBox [0 0 10 10] /OC 5 0 R", "0 0 m 2 2 l S"));
  TempPdf pdf(objects);
  ASSERT_TRUE(pdf.doc->isOk());
  std::string hidden = trace(pdf.doc, 1, 1, 72);
  // The line to 1,1 comes from the page and the one to 2,2 from the form, so the two checks tell
  // marked content and form visibility apart.
  EXPECT_EQ(hidden.find("l1,1"), std::string::npos) << hidden;
  EXPECT_EQ(hidden.find("l2,2"), std::string::npos) << hidden;
  int recorded = pdf.cache()->getCount();
  OptionalContent* oc = pdf.doc->getOptContent();
  oc->findGroup(5, 0)->state = 1;
  // Mode 0 records nothing, so the lines can appear only because the group is asked again during
  // the replay.
  std::string shown = trace(pdf.doc, 1, 0, 72);
  EXPECT_NE(shown.find("l1,1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("l2,2"), std::string::npos) << shown;
  EXPECT_EQ(shown, trace(pdf.doc, 1, -1, 72));
  // Puts the group back to its off state from the file, and the next replay must match the first
  // hidden trace.
  oc->resetStates();
  EXPECT_EQ(trace(pdf.doc, 1, 0, 72), hidden);
  EXPECT_GE(pdf.cache()->getCount(), recorded);
}
