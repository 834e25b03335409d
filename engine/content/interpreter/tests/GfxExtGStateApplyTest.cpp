/*
 * Runs small one-page PDFs whose content stream invokes an ExtGState with gs, then compares the
 * text trace of device calls and the list of errors with what is expected. withExtGState builds
 * the page for each test, and runPage returns a PageRun holding both results. The tests go from
 * single parameters, through a soft mask group drawn as nested content, to a group that leads back
 * to its own ExtGState.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GfxFillTestSupport.h"

using namespace filltest;

namespace {

// Runs content with the ExtGState (object 5) named GS and the font F1 (object 6).
PageRun withExtGState(const std::string& content, const std::string& extGState,
                      const std::vector<std::string>& more = {}) {
  // Position in this vector decides the object number, so entries of more start at 7, which is why
  // the tests refer to 7 0 R.
  std::vector<std::string> objects = {extGState, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  return runPage(onePagePdf(content, "<< /ExtGState << /GS 5 0 R >> /Font << /F1 6 0 R >> >>", objects));
}

TEST(ExtGStateApplyTest, EachParameterReachesTheStateAndTheDevice) {
  struct Case {
    const char* entries;
    // The whole expected trace, compared for equality, so one extra device call fails the case. An
    // /OP without /op sets both overprint flags. A single function is traced as f---, an array of
    // four as ffff.
    const char* trace;
  } cases[] = {
      {"/LW 3", "lineWidthChanged 3\n"},
      {"/LC 1", "lineCapChanged 1\n"},
      {"/LJ 2", "lineJoinChanged 2\n"},
      {"/ML 5", "miterLimitChanged 5\n"},
      {"/D [[2 1] 0.5]", "dashChanged [2 1] 0.5\n"},
      {"/FL 7", "flatnessChanged 7\n"},
      {"/BM /Multiply", "blendModeChanged 1\n"},
      {"/ca 0.4", "fillOpacityChanged 0.4\n"},
      {"/CA 0.6", "strokeOpacityChanged 0.6\n"},
      {"/op true", "fillOverprintChanged 1\n"},
      {"/OP true", "fillOverprintChanged 1\nstrokeOverprintChanged 1\n"},
      {"/OPM 1", "overprintModeChanged 1\n"},
      {"/SA true", "strokeAdjustChanged 1\n"},
      {"/TR /Identity", "transferChanged\ntransfer ----\n"},
      {"/TR 7 0 R", "transferChanged\ntransfer f---\n"},
      {"/SMask /None", "clearSoftMask\n"},
      // The font is announced when text is shown next.
      {"/Font [6 0 R 12]", ""},
      // All at once: in the order of the presence bits, whatever the dictionary's order.
      {"/SMask /None /TR [7 0 R 7 0 R 7 0 R 7 0 R] /SA false /OPM 0 /CA 1 /ca 0.5 /BM /Screen "
       "/FL 2 /D [[3] 0] /ML 4 /LJ 1 /LC 2 /LW 0.5",
       "lineWidthChanged 0.5\nlineCapChanged 2\nlineJoinChanged 1\nmiterLimitChanged 4\n"
       "dashChanged [3] 0\nflatnessChanged 2\nblendModeChanged 2\nfillOpacityChanged 0.5\n"
       "strokeOpacityChanged 1\noverprintModeChanged 0\nstrokeAdjustChanged 0\n"
       "transferChanged\ntransfer ffff\nclearSoftMask\n"},
  };
  // Inverts its input, for example 0.25 becomes 0.75. It is object 7 in each document, including
  // cases that never refer to it.
  std::string function = stream("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 exch sub }");
  for (const Case& c : cases) {
    PageRun run = withExtGState("/GS gs", std::string("<< ") + c.entries + " >>", {function});
    EXPECT_EQ(run.trace, c.trace) << c.entries;
    EXPECT_TRUE(run.errors.empty()) << c.entries << ": " << testing::PrintToString(run.errors);
  }
  // The font replaces the one chosen by Tf and is announced before the next string.
  PageRun later = withExtGState("BT /F1 10 Tf /GS gs (A) Tj ET", "<< /LW 3 /Font [6 0 R 12] >>");
  // Size 12 can only come from the ExtGState, since Tf chose 10.
  EXPECT_NE(later.trace.find("fontChanged size=12\n"), std::string::npos) << later.trace;
}

TEST(ExtGStateApplyTest, SoftMaskGroupIsDrawnAsAMask) {
  std::string group = stream("/Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceGray >>",
                             "0 0 10 10 re f");
  PageRun run = withExtGState("/GS gs", "<< /SMask << /S /Luminosity /G 7 0 R /BC [0.25] >> >>", {group});
  // The order matters: the old mask is cleared after saveState so that it does not affect the
  // group, and the new one is set after restoreState, which would otherwise drop it. /Luminosity
  // gives alpha=0, and /BC supplies the backdrop 0.25.
  EXPECT_EQ(run.trace,
            "beginFormContent 1\n"
            "saveState\n"
            "matrixChanged [1 0 0 1 0 0]\n"
            "clipToPath ctm=[1 0 0 -1 0 100] m0,0 l50,0 l50,50 l0,50 l0,0 h\n"
            "clearSoftMask\n"
            "beginGroup isolated=0 knockout=0 softMask=1\n"
            "fillPath ctm=[1 0 0 -1 0 100] m0,0 l10,0 l10,10 l0,10 l0,0 h\n"
            "endGroup\n"
            "restoreState\n"
            "setSoftMask box=[0 0 50 50] alpha=0 backdrop=0.25\n"
            "endFormContent 1\n");
  EXPECT_TRUE(run.errors.empty()) << testing::PrintToString(run.errors);
}

TEST(ExtGStateApplyTest, SoftMaskGroupThatUsesItsOwnExtGStateStops) {
  // The group's resources name the ExtGState that holds the group. The entry is refused
  // while parsing; the group's "/GS" then finds the page's ExtGState, whose group is running.
  std::string group = stream(
      "/Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency >> "
      "/Resources << /ExtGState << /GS 5 0 R >> >>",
      "/GS gs 0 0 10 10 re f");
  PageRun run = withExtGState("/GS gs 0 0 m 1 1 l S", "<< /SMask << /S /Alpha /G 7 0 R >> >>", {group});
  EXPECT_TRUE(hasError(run, "Loop in content streams")) << testing::PrintToString(run.errors);
  // Refusing the inner gs sets no second mask, yet the group's remaining content runs, so its
  // rectangle is filled once.
  EXPECT_EQ(countOf(run.trace, "setSoftMask"), 1) << run.trace;
  EXPECT_EQ(countOf(run.trace, "fillPath"), 1) << run.trace;
  EXPECT_NE(run.trace.find("setSoftMask box=[0 0 50 50] alpha=1 backdrop=0\n"), std::string::npos)
      << run.trace;
  // Stopping the loop must leave no saved state behind.
  EXPECT_EQ(countOf(run.trace, "saveState"), countOf(run.trace, "restoreState"));
}

}  // namespace
