#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/base/RenderCancel.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"

using namespace rastertest;

namespace {

// A path of n edges zigzagging between the bottom and the top of the box.
std::string zigzag(double x0, double y0, double x1, double y1, int n) {
  std::string s = std::to_string(x0) + " " + std::to_string(y0) + " m\n";
  for (int i = 1; i <= n; ++i)
    s += std::to_string(x0 + (x1 - x0) * i / n) + " " + std::to_string(i % 2 ? y1 : y0) + " l\n";
  return s;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// n levels, each with a luminosity soft mask of a white page-size group (which lets all
// through), then a blue fill in the innermost.
std::string nestedSoftMasks(int n, const std::string& after = "") {
  return onePage(repeat("q /M gs\n", n) + "0 0 1 rg 0 0 100 100 re f\n" + repeat("Q\n", n) + after,
                 "<< /ExtGState << /M 6 0 R >> >>", 100, 100,
                 {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                               "/Transparency /CS /DeviceGray >>",
                               "1 g 0 0 100 100 re f"),
                  "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"});
}

struct Deadline {
  std::chrono::steady_clock::time_point end;
};
int deadlinePassed(void* data) { return std::chrono::steady_clock::now() >= ((Deadline*)data)->end; }

}  // namespace

TEST(RasterOutputDevBudgetTest, SlowPagesReturnSoonAfterTheirDeadline) {
  struct Case {
    const char* name;
    std::string pdf;
  } cases[] = {
      // One fill of 20,000 edges across the page's full height.
      {"one fill of full-height edges", onePage(zigzag(0, 0, 612, 792, 20000) + "f\n", "<< >>", 612, 792)},
      // A clip of 2,000 such edges under ten rectangles clipping further.
      {"nested clips over a large clip",
       onePage("q " + zigzag(0, 0, 612, 792, 2000) + "W n\n" + repeat("q 1 1 610 790 re W n\n", 10) +
                   "0 0 612 792 re f\n" + repeat("Q\n", 11),
               "<< >>", 612, 792)},
      // 300 levels, each with a page-size soft mask.
      {"nested soft masks",
       onePage(repeat("q /M gs\n", 300) + "0 0 1 rg 0 0 612 792 re f\n" + repeat("Q\n", 300),
               "<< /ExtGState << /M 6 0 R >> >>", 612, 792,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "1 g 0 0 612 792 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"})},
      // 20,000 operators, each filling most of the page.
      {"many operators", onePage(repeat("1 0 0 rg 10 10 500 700 re f\n", 20000), "<< >>", 612, 792)},
  };
  // What any page of this size costs (its bitmap made and flattened), which an aborted page
  // pays too; on a loaded machine or under the sanitizers it is most of the margin.
  RenderOptions plain;
  plain.dpi = 150;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(render(onePage("", "<< >>", 612, 792), plain));
  double blankMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (const Case& c : cases) {
    Deadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(200)};
    RenderCancel cancel(deadlinePassed, &deadline);
    RenderOptions options = plain;
    options.cancel = &cancel;
    start = std::chrono::steady_clock::now();
    auto page = render(c.pdf, options);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(page) << c.name;
    EXPECT_LT(ms, 300 + blankMs) << c.name << " (an empty page took " << blankMs << " ms)";
  }
}

TEST(RasterOutputDevBudgetTest, SoftMasksCountAgainstThePageBudget) {
  // Within the budget every level's mask lets the fill through.
  auto within = render(nestedSoftMasks(20));
  ASSERT_TRUE(within);
  EXPECT_EQ(pixel(*within, 50, 50), (Rgb{0, 0, 255}));

  // A budget of a few 100 x 100 masks: the levels beyond it draw nothing, with one report,
  // and the page goes on drawing once they are closed.
  ErrorCapture errors;
  RenderOptions options;
  options.setUp = [](RasterOutputDev* device) { device->setPageByteBudget(100000); };
  auto beyond = render(nestedSoftMasks(300, "1 0 0 rg 0 0 50 50 re f\n"), options);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(pixel(*beyond, 75, 25), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(*beyond, 25, 75), (Rgb{255, 0, 0}));
  EXPECT_EQ(errors.count("Soft mask is beyond the page's memory budget"), 1) << errors.joined();
}
