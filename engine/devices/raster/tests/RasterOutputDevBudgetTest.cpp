#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/base/RenderCancel.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "platform/os/ThreadPriority.h"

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

// A page-size image XObject of the given dictionary entries and data.
std::string imagePage(const std::string& entries, const std::string& data) {
  return onePage("q 612 0 0 792 0 0 cm /I Do Q\n", "<< /XObject << /I 5 0 R >> >>", 612, 792,
                 {streamObject("/Type /XObject /Subtype /Image " + entries, data)});
}

std::string bigEndian(unsigned long long value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += (char)((value >> (8 * i)) & 0xFF);
  return out;
}

// A JBIG2 page of one MMR-coded white region of its size: a page information segment, then an
// immediate generic region whose rows are one bit each.
std::string jbig2WhitePage(int w, int h) {
  auto segment = [](int number, int type, const std::string& data) {
    return bigEndian(number, 4) + (char)type + '\0' + '\1' + bigEndian(data.size(), 4) + data;
  };
  std::string info = bigEndian(w, 4) + bigEndian(h, 4) + bigEndian(0, 8) + '\0' + bigEndian(0, 2);
  std::string region =
      bigEndian(w, 4) + bigEndian(h, 4) + bigEndian(0, 8) + '\0' + '\1' + std::string((h + 7) / 8, '\xff');
  return segment(0, 48, info) + segment(1, 38, region);
}

// Free-form triangles over a 612 x 792 page: nx x ny cells of two triangles each.
std::string triangleMesh(int nx, int ny) {
  std::string data;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      int x0 = i * 612 / nx, x1 = (i + 1) * 612 / nx, y0 = j * 792 / ny, y1 = (j + 1) * 792 / ny;
      int corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (auto& c : corners) {
        data += '\0' + bigEndian(c[0], 2) + bigEndian(c[1], 2);
        data += (char)(i & 0xFF);
        data += (char)(j & 0xFF);
        data += '\x80';
      }
    }
  }
  return data;
}

// The sanitizers' bookkeeping makes every allocation, free and memory access dearer, and the
// work between two questions to the cancel object with it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kReturnMs = 200;
#else
constexpr double kReturnMs = 100;
#endif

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
      // A fax image of 65535 x 32767 pixels (just below the samples an image may have) in 4 KB:
      // every white row is one bit.
      {"large fax image",
       imagePage("/Width 65535 /Height 32767 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                 "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 65535 /Rows 32767 >>",
                 std::string(32768 / 8, '\xff'))},
      // One JBIG2 region coded like the fax, on a page of its size, both within the bitmaps'
      // budget.
      {"large JBIG2 region",
       imagePage("/Width 20000 /Height 20000 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                 "/Filter /JBIG2Decode",
                 jbig2WhitePage(20000, 20000))},
      // Tiling cells of half a point over the whole page.
      {"tiling cells",
       onePage("/Pattern cs /P scn 0 0 612 792 re f\n", "<< /Pattern << /P 5 0 R >> >>", 612, 792,
               {streamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.5 0.5] "
                             "/XStep 0.5 /YStep 0.5 /Resources << >>",
                             "0 0 1 rg 0 0 0.25 0.25 re f")})},
      // A triangle mesh of 100,000 pieces over the page.
      {"mesh shading", onePage("/S sh\n", "<< /Shading << /S 5 0 R >> >>", 612, 792,
                               {streamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
                                             "/BitsPerComponent 8 /BitsPerFlag 8 "
                                             "/Decode [0 65535 0 65535 0 1 0 1 0 1]",
                                             triangleMesh(250, 200))})},
  };
  // What any page of this size costs (its bitmap made and flattened), which an aborted page
  // pays too, with the unwinding and the freeing of what it had drawn so far: that part of the
  // margin is a few empty pages, so it grows with a slow or loaded machine as the work does.
  RenderOptions plain;
  plain.dpi = 150;
  // Processor time of this thread, which draws the page: on a machine busy with other tests
  // the wall clock would also count the waits for a processor.
  double start = osThreadCpuMs();
  ASSERT_TRUE(render(onePage("", "<< >>", 612, 792), plain));
  double blankMs = osThreadCpuMs() - start;
  // A page that ignores its deadline takes seconds on any machine, many times this.
  double limitMs = 200 + kReturnMs + 3 * blankMs;
  // A virtual machine counts the time its host gave to others as this thread's too, so one
  // slow try may be the host's: a page passes when one of three tries returns in time, a page
  // that really ignores its deadline fails all three.
  for (const Case& c : cases) {
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Deadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(200)};
      RenderCancel cancel(deadlinePassed, &deadline);
      RenderOptions options = plain;
      options.cancel = &cancel;
      start = osThreadCpuMs();
      auto page = render(c.pdf, options);
      double ms = osThreadCpuMs() - start;
      ASSERT_TRUE(page) << c.name;
      best = attempt == 0 ? ms : std::min(best, ms);
      if (best < limitMs) break;
    }
    EXPECT_LT(best, limitMs) << c.name << " (an empty page took " << blankMs << " ms)";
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
