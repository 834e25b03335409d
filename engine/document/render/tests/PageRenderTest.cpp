/*
 * Renders small one-page documents into a recording device and checks the text trace it leaves, so
 * no pixels are compared. The cases cover how resolution, rotation, slice and the contents switch
 * reach the device, and how a cancel object stops a render before it starts or midway. That object
 * both carries the stop request and counts pages and operators, so its counters are checked beside
 * the trace.
 */
#include "engine/document/render/PageRender.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// A page of 200 x 100 points with the given content.
struct OnePage {
  // Declared before doc because members are built in this order: the file must exist when doc
  // opens its path. Destruction runs the other way, so the document goes first.
  TempFile file;
  PdfDocument doc;
  explicit OnePage(const std::string& content)
      : file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
                      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject(content)})),
        doc(new ByteString(file.path.c_str()), nullptr) {}
};

// Counts matches that don't overlap, as the search resumes after each hit. The text sought must
// not be empty, or the position would never advance.
int countOf(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

class PageRenderTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(PageRenderTest, ParamsReachTheDeviceAndTheDrawing) {
  struct Case {
    PageRenderParams params;
    const char* accepted;
    // With 144 by 36 dpi and a quarter turn the scales 144/72 = 2 and 36/72 = 0.5 sit off the
    // diagonal. The text is matched exactly, including the sign of "-0".
    const char* begun;  // the page's size in points, or the matrix of the resolution and rotation
    bool drawn;
  } cases[] = {
      {{}, "acceptPageSlice dpi=72,72 rotate=0\n", "beginPage 1 size=200,100\n", true},
      {{.hDPI = 144, .vDPI = 36, .rotate = 90},
       "acceptPageSlice dpi=144,36 rotate=90\n",
       "setDefaultMatrix [0 0.5 2 0 -0 -0]\n",
       true},
      {{.sliceX = 50, .sliceY = 20, .sliceW = 100, .sliceH = 50},
       "acceptPageSlice dpi=72,72 rotate=0\n",
       "beginPage 1 size=100,50\n",
       true},
      {{.drawContents = false}, "acceptPageSlice dpi=72,72 rotate=0\n", "beginPage 1 size=200,100\n", false},
  };
  OnePage page("0 0 1 rg 10 10 100 50 re f\n");
  for (const Case& c : cases) {
    RecordingOutputDev device;
    renderPage(&page.doc, 1, &device, c.params, nullptr);
    std::string trace = device.getText();
    EXPECT_EQ(trace.find(c.accepted), 0u) << trace;
    EXPECT_NE(trace.find(c.begun), std::string::npos) << trace;
    EXPECT_EQ(countOf(trace, "fillPath"), c.drawn ? 1 : 0) << trace;
    // "endPage\n" is 8 characters long, so this checks that nothing follows the end of the page.
    EXPECT_EQ(trace.substr(trace.size() - 8), "endPage\n") << trace;
  }
  // An unknown page draws nothing.
  RecordingOutputDev none;
  renderPage(&page.doc, 2, &none, PageRenderParams(), nullptr);
  EXPECT_EQ(none.getText(), "");
}

TEST_F(PageRenderTest, AbortRequestedBeforeTheStartDrawsNothing) {
  OnePage page("0 0 10 10 re f\n");
  RenderCancel cancel;
  cancel.requestAbort();
  RecordingOutputDev device;
  renderPage(&page.doc, 1, &device, PageRenderParams(), &cancel);
  EXPECT_EQ(device.getText(), "");
  EXPECT_EQ(cancel.pagesDone(), 0);
  EXPECT_EQ(cancel.opsRun(), 0);
  // Without the request the same object lets the page through and counts it.
  RenderCancel go;
  renderPage(&page.doc, 1, &device, PageRenderParams(), &go);
  EXPECT_EQ(countOf(device.getText(), "fillPath"), 1);
  EXPECT_EQ(go.pagesDone(), 1);
  // The operators re and f; their operands don't count.
  EXPECT_EQ(go.opsRun(), 2);
}

TEST_F(PageRenderTest, ProgressPollStopsALongPageMidwayAndEndsItCleanly) {
  std::string content;
  for (int i = 0; i < 1000; ++i) content += "q 0 0 10 10 re f Q\n";  // four operators each
  OnePage page(content);
  struct Watch {
    RenderCancel* cancel;
    int polls = 0;
  } watch;
  RenderCancel cancel(
      [](void* d) {
        Watch* w = (Watch*)d;
        ++w->polls;
        return w->cancel->opsRun() >= 500 ? 1 : 0;
      },
      &watch);
  // Set only now because the callback's data needs the cancel object's address; it must be in
  // place before rendering polls.
  watch.cancel = &cancel;
  RecordingOutputDev device;
  renderPage(&page.doc, 1, &device, {.annotMode = 1}, &cancel);
  std::string trace = device.getText();
  // Polled every eleventh operator: it stops within one interval after 500.
  EXPECT_GE(cancel.opsRun(), 500);
  EXPECT_LE(cancel.opsRun(), 511);
  int fills = countOf(trace, "fillPath");
  // The fill is the third operator of each group: 500 operators are 125 whole groups, while 511
  // are 127 groups plus q, re and f, which makes 128 fills.
  EXPECT_GE(fills, 125);
  EXPECT_LE(fills, 128);
  // The device saw a whole page: it ended, and every saved state was restored.
  EXPECT_EQ(countOf(trace, "endPage"), 1);
  // A stop can fall between q and Q, so the states still open must be restored when the page ends.
  EXPECT_EQ(countOf(trace, "saveState"), countOf(trace, "restoreState"));
  // A page stopped midway still counts as done, unlike one refused before its start.
  EXPECT_EQ(cancel.pagesDone(), 1);
}

}  // namespace
