// The stroke and fill gallery (caps, joins, dashes, even-odd and non-zero fills, thin lines,
// curves; kvtool gallery) drawn straight through the rasterizer to PNG, against mutool's and
// Ghostscript's rendering of the same paths as a PDF page, at 72, 150 and 300 dpi. Tolerance:
// at most 1% of the pixels may differ by more than 48 in a component from one of the peers
// (anti-aliased edges are placed a little differently by each). KAVIRO_GALLERY_DIR keeps the
// pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// The share of pixels over the threshold from kvtool compare, or 1 when it gave none.
double share(const std::string& ours, const std::string& theirs) {
  std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " compare " + shellQuote(ours) + " " +
                                  shellQuote(theirs) + " 2>&1");
  double s = 1;
  if (sscanf(out.c_str(), "share %lf", &s) != 1) return 1;
  return s;
}

}  // namespace

TEST(StrokeGalleryPeerTest, GalleryMatchesThePeers) {
  bool mutool = haveTool("mutool"), gs = haveTool("gs");
  if (!mutool && !gs) GTEST_SKIP() << "neither mutool nor gs is installed";
  TestTempDir dir;
  const char* keep = std::getenv("KAVIRO_GALLERY_DIR");
  for (int dpi : {72, 150, 300}) {
    SCOPED_TRACE(dpi);
    std::string d = std::to_string(dpi);
    std::string ours = dir.path("ours-" + d + ".png"), pdf = dir.path("gallery.pdf");
    ASSERT_TRUE(runCommand(std::string(KAVIRO_KVTOOL) + " gallery cells --dpi " + d + " --out " +
                           shellQuote(ours) + " --pdf " + shellQuote(pdf) + " >/dev/null"));
    double best = 1;
    std::string report;
    if (mutool) {
      std::string peer = dir.path("mutool-" + d + ".png");
      ASSERT_TRUE(runCommand("mutool draw -q -r " + d + " -c rgb -o " + shellQuote(peer) + " " +
                             shellQuote(pdf) + " 2>/dev/null"));
      double s = share(ours, peer);
      best = std::min(best, s);
      report += " mutool " + std::to_string(s);
    }
    if (gs) {
      std::string peer = dir.path("gs-" + d + ".png");
      ASSERT_TRUE(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -dGraphicsAlphaBits=4 -r" + d +
                             " -sOutputFile=" + shellQuote(peer) + " " + shellQuote(pdf) + " 2>/dev/null"));
      double s = share(ours, peer);
      best = std::min(best, s);
      report += " gs " + std::to_string(s);
    }
    printf("gallery at %d dpi, share of pixels differing by more than 48:%s\n", dpi, report.c_str());
    EXPECT_LE(best, 0.01) << report;
    if (keep) runCommand("cp " + shellQuote(dir.path()) + "/*.png " + shellQuote(keep));
  }
}
