/*
 * Checks bitmap composition, extraction, growth, size limits and cursor reading against plain
 * pixel arithmetic on test images. The helpers convert between the encoder's image type and the
 * bitmap class, so that expected results are worked out without the code under test. A test builds
 * an image, converts it, runs one bitmap operation and compares pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/tests/JBIG2TestEncoder.h"

namespace {
// Clears the bitmap before setting pixels, since only the 1-pixels of the image are written.
std::unique_ptr<JBIG2Bitmap> toBitmap(const JBImage& image) {
  std::unique_ptr<JBIG2Bitmap> b(JBIG2Bitmap::create(0, image.width, image.height));
  b->fillZero();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y)) b->setPixelOn(x, y);
  return b;
}

JBImage toImage(const JBIG2Bitmap& b) {
  JBImage image(b.getWidth(), b.getHeight());
  for (int y = 0; y < b.getHeight(); ++y)
    for (int x = 0; x < b.getWidth(); ++x) image.set(x, y, b.pixelAt(x, y));
  return image;
}

// Byte-wise composition against a pixel-by-pixel reference, at offsets that cover every bit
// alignment, both clipping sides and sources wider than the destination.
TEST(JBIG2Bitmap, ComposeMatchesPixelReferenceForEveryOperator) {
  // A width of 45 is five full bytes and 5 bits, so the right edge falls inside a byte.
  JBImage destination = makeTestImage(45, 21, 1, 50);
  // Operators 5 to 7 have no case below, so the expected image is then the unchanged destination.
  for (int op = 0; op <= 7; ++op) {
    for (int x : {-13, -8, -1, 0, 1, 5, 7, 8, 9, 30, 44, 45}) {
      for (int y : {-5, 0, 3, 20}) {
        for (int width : {1, 7, 9, 17, 60}) {
          JBImage source = makeTestImage(width, 9, (unsigned)(width + x), 50);
          JBImage expected = destination;
          for (int j = 0; j < source.height; ++j) {
            for (int i = 0; i < source.width; ++i) {
              int dx = x + i, dy = y + j;
              // Source pixels that land outside are dropped: at x = -13, a source 7 wide changes
              // nothing, while one 17 wide shows only its last 4 columns.
              if (dx < 0 || dy < 0 || dx >= expected.width || dy >= expected.height) continue;
              int d = expected.at(dx, dy), s = source.at(i, j), v = d;
              switch (op) {
                case 0:
                  v = d | s;
                  break;
                case 1:
                  v = d & s;
                  break;
                case 2:
                  v = d ^ s;
                  break;
                case 3:
                  v = !(d ^ s);
                  break;
                case 4:
                  v = s;
                  break;
                default:
                  break;
              }
              expected.set(dx, dy, v);
            }
          }
          auto target = toBitmap(destination);
          auto src = toBitmap(source);
          target->compose(src.get(), x, y, (unsigned)op);
          ASSERT_EQ(toImage(*target), expected)
              << "op " << op << " at " << x << "," << y << " width " << width;
        }
      }
    }
  }
}

TEST(JBIG2Bitmap, ExtractGrowAndSizeLimits) {
  JBImage image = makeTestImage(20, 10, 3, 50);
  auto bitmap = toBitmap(image);
  // The cut starts 3 columns left of the image and ends at row 12, past its 10 rows, so both kinds
  // of overhang are compared.
  std::unique_ptr<JBIG2Bitmap> part(bitmap->extract(-3, 4, 10, 9));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(part->pixelAt(x, y), image.at(x - 3, y + 4));

  ASSERT_TRUE(bitmap->growTo(25, 1));
  EXPECT_EQ(bitmap->getHeight(), 25);
  // Row 24 exists only after growing, and has to carry the fill value 1.
  EXPECT_EQ(bitmap->pixelAt(19, 24), 1);
  EXPECT_EQ(bitmap->pixelAt(5, 5), image.at(5, 5));
  EXPECT_EQ(bitmap->getData()[25 * bitmap->getLine()], 0);  // the guard byte
  // A refused growth must leave the bitmap as it was, hence the second height check.
  EXPECT_FALSE(bitmap->growTo(0x7FFFFFFE / bitmap->getLine(), 0));
  EXPECT_EQ(bitmap->getHeight(), 25);

  EXPECT_FALSE(JBIG2Bitmap::validSize(0, 5));
  EXPECT_FALSE(JBIG2Bitmap::validSize(5, 0));
  EXPECT_FALSE(JBIG2Bitmap::validSize(0x7FFFFFF9, 1));
  // 800 pixels take 100 bytes a row, so the byte total passes the limit although neither side is
  // large by itself.
  EXPECT_FALSE(JBIG2Bitmap::validSize(800, 0x7FFFFFFE / 100 + 1));  // the height counts too
  EXPECT_TRUE(JBIG2Bitmap::validSize(800, 0x7FFFFFFE / 100 - 1));
  EXPECT_TRUE(JBIG2Bitmap::validSize(0x7FFFFFF8, 1));
  EXPECT_EQ(JBIG2Bitmap::create(0, 100, 0x7FFFFFFF), nullptr);
}

TEST(JBIG2Bitmap, CursorWalksARowIncludingLeftOfTheBitmap) {
  JBImage image = makeTestImage(19, 3, 8, 50);
  auto bitmap = toBitmap(image);
  JBIG2PixelCursor cursor;
  bitmap->cursorAt(-4, 1, &cursor);
  for (int x = -4; x < 25; ++x) EXPECT_EQ(bitmap->nextCursorPixel(&cursor), image.at(x, 1)) << x;
  // Row 3 lies just below this 3-row image and must read as 0.
  bitmap->cursorAt(0, 3, &cursor);
  EXPECT_EQ(bitmap->nextCursorPixel(&cursor), 0);
}
}  // namespace
