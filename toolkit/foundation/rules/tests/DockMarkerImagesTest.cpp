/*
 * Checks the built-in marker bitmaps: each kind in the table must come back as an entire 24-bit
 * BMP file whose headers agree with the listed size, and the other kinds tried must give a null
 * pointer. A second test runs the Python generator with --check, and is skipped where python3 is
 * not found.
 */
#include "toolkit/foundation/rules/DockMarkerImages.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestPaths.h"
#include "toolkit/foundation/rules/BmpBlock.h"

namespace kv::toolkit {
namespace {

TEST(DockMarkerImages, CompleteBmpFilesWithAZeroByteAfter) {
  struct Case {
    int kind;
    // 54 header bytes plus rows padded to a multiple of four: 43 pixels take 129 bytes, stored as
    // 132, and 132 * 30 + 54 = 4014.
    size_t fileSize;
    int width, height;
  } cases[] = {{0, 4014, 43, 30}, {1, 4014, 43, 30},  {2, 4010, 30, 43},
               {3, 4010, 30, 43}, {4, 20970, 83, 83}, {8, 3354, 33, 33}};
  for (const auto& c : cases) {
    const DockMarkerImage image = GetDockMarkerImage(c.kind);
    // Stops the test here, since the checks below read through the pointer.
    ASSERT_NE(image.pData, nullptr) << c.kind;
    ASSERT_EQ(image.nSize, c.fileSize + 1) << c.kind;
    EXPECT_EQ(image.pData[c.fileSize], 0) << c.kind;
    const auto header = ReadBmpFileHeader(image.pData, image.nSize);
    ASSERT_TRUE(header) << c.kind;
    EXPECT_EQ(header->fileSize, c.fileSize);
    EXPECT_EQ(header->pixelOffset, 54u);
    const auto layout = CheckBmpBlock(image.pData + kBmpFileHeaderSize, image.nSize - kBmpFileHeaderSize,
                                      header->pixelOffset);
    ASSERT_TRUE(layout) << c.kind;
    EXPECT_EQ(layout->width, c.width);
    EXPECT_EQ(layout->height, c.height);  // bottom-up
    EXPECT_EQ(layout->bitCount, 24);
    EXPECT_EQ(layout->compression, 0u);
    // The corners are transparent green (BGR order in the file).
    const unsigned char* corner = image.pData + 54;
    // The explicit length is needed because the pixel starts with a zero byte, which would end a
    // plain C string at once.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(corner), 3), std::string("\x00\xff\x00", 3))
        << c.kind;
  }
  for (int kind : {-1, 5, 6, 7, 9}) EXPECT_EQ(GetDockMarkerImage(kind).pData, nullptr) << kind;
}

TEST(DockMarkerImages, GeneratedSourceIsUpToDate) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not available";
  std::string out;
  EXPECT_TRUE(runCommand(
      "python3 '" + std::string(KAVIRO_SOURCE_DIR) + "/tools/gen/dock_markers.py' --check 2>&1", &out))
      << out;
}

}  // namespace
}  // namespace kv::toolkit
