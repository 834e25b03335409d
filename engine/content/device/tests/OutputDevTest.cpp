/*
 * Checks what the base output device does by itself: the notifications it sends, the answers it
 * gives, its coordinate conversion and its fallbacks for images. The tests call an
 * OutputDevRecorder and compare return values, converted coordinates or the strings collected in
 * its calls list, where order counts. For inline images a helper alternates between the content
 * parser and the device, since both advance through the same content and must agree on where the
 * image data ends.
 */
#include "engine/content/device/OutputDev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "tests/support/GfxTestSupport.h"
#include "tests/support/OutputDevRecorder.h"
#include "engine/core/stream/Stream.h"

namespace {

// gtest runs SetUp before each test, so a test picked out by a filter gets the engine as well.
class OutputDevTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

TEST_F(OutputDevTest, StateChangedSendsEverySingleNotificationInOrder) {
  OutputDevRecorder dev;
  const double box[4] = {0, 0, 10, 10};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);
  dev.stateChanged(&state);
  // The vectors are compared whole, so a missing, repeated or moved notification fails the test.
  // The umbrella call comes first and the nineteen single ones follow it.
  std::vector<std::string> want = {
      "stateChanged",           "dashChanged",          "flatnessChanged",         "lineJoinChanged",
      "lineCapChanged",         "miterLimitChanged",    "lineWidthChanged",        "strokeAdjustChanged",
      "fillColorSpaceChanged",  "fillColorChanged",     "strokeColorSpaceChanged", "strokeColorChanged",
      "blendModeChanged",       "fillOpacityChanged",   "strokeOpacityChanged",    "fillOverprintChanged",
      "strokeOverprintChanged", "overprintModeChanged", "transferChanged",         "fontChanged"};
  EXPECT_EQ(dev.calls, want);
}

TEST_F(OutputDevTest, BaseAnswers) {
  OutputDevRecorder dev;
  const double box[4] = {0, 0, 10, 10};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);
  // These are the answers a device inherits when it overrides nothing, so changing one here means
  // changing what such devices report.
  EXPECT_FALSE(dev.fillsTilingPatterns());
  EXPECT_FALSE(dev.fillsShadings());
  EXPECT_FALSE(dev.drawsForms());
  EXPECT_FALSE(dev.takesImageObjects());
  EXPECT_TRUE(dev.needsNonText());
  EXPECT_FALSE(dev.needsCharCount());
  PageRenderParams slice;
  slice.sliceX = slice.sliceY = 0;
  slice.sliceW = slice.sliceH = 10;
  // The page may be null here: the base accepts the slice without needing one.
  EXPECT_TRUE(dev.acceptPageSlice(nullptr, slice, nullptr));
  EXPECT_FALSE(dev.fillAxialShading(&state, nullptr));
  EXPECT_FALSE(dev.fillPatchMeshShading(&state, nullptr));
  EXPECT_FALSE(dev.beginType3Glyph(&state, 0, 0, 1, 0, 65, nullptr, 0));
  EXPECT_TRUE(dev.acceptImage(&state, nullptr));
  EXPECT_FALSE(dev.setEmptySoftMask(&state));
  EXPECT_TRUE(dev.isBoxVisible(0, 0, 1, 1, outputDevBoxImage, nullptr, &state, nullptr));
  EXPECT_FALSE(dev.wantsOperatorHook());
  EXPECT_EQ(dev.onOperator(&state, "re", nullptr, 0, true), 0);
}

TEST_F(OutputDevTest, DefaultMatrixAndItsInverse) {
  OutputDevRecorder dev;
  // Identity: (-0.7, 0) gives 0 (-0.2 truncated towards zero); (0.5, 0) gives 1.
  int dx, dy;
  dev.userToDevice(-0.7, 0, &dx, &dy);
  EXPECT_EQ(dx, 0);
  dev.userToDevice(0.5, 0, &dx, &dy);
  EXPECT_EQ(dx, 1);
  // Adding 0.5 gives -1.2, which truncates to -1; rounding down would give -2.
  dev.userToDevice(-1.7, 0, &dx, &dy);
  EXPECT_EQ(dx, -1);

  const double m[6] = {0, 2, 2, 0, 10, 20};  // rotated and scaled
  dev.setDefaultMatrix(m);
  // x is 0*3 + 2*4 + 10 = 18 and y is 2*3 + 0*4 + 20 = 26.
  dev.userToDevice(3, 4, &dx, &dy);
  EXPECT_EQ(dx, 18);
  EXPECT_EQ(dy, 26);
  double ux, uy;
  // The way back uses the stored inverse: 0.5*26 - 10 = 3 and 0.5*18 - 5 = 4.
  dev.deviceToUser(18, 26, &ux, &uy);
  EXPECT_DOUBLE_EQ(ux, 3);
  EXPECT_DOUBLE_EQ(uy, 4);
  EXPECT_EQ(std::vector<double>(dev.defaultInverse, dev.defaultInverse + 6),
            (std::vector<double>{0, 0.5, 0.5, 0, -10, -5}));
  // Coordinates beyond the int range saturate.
  dev.userToDevice(1e300, -1e300, &dx, &dy);
  // The matrix swaps the axes, so the hugely negative y ends up in dx and the hugely positive x in
  // dy.
  EXPECT_EQ(dx, -2147483647 - 1);
  EXPECT_EQ(dy, 2147483647);
}

// Reads the operators of content text and lets the base device handle the inline images, as
// a device that draws no images does.
std::vector<std::string> runInlineImages(const std::string& content, OutputDevRecorder* dev, bool mask) {
  PdfObject stream = gfxtest::makeStream("<< >>", content);
  GfxContentParser parser(nullptr, &stream, true);
  stream.release();
  const double box[4] = {0, 0, 10, 10};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);
  std::vector<std::string> ops;
  PdfObject args[GfxContentParser::operandSlots];
  int count;
  while (const char* op = parser.readOperator(args, &count)) {
    ops.push_back(op);
    // The image has to be handed to the device before the next operator is read, because the
    // drawing call is what moves the content past the image data.
    if (std::string(op) == "BI") {
      Stream* image = parser.readInlineImage();
      PdfObject obj;
      obj.makeStream(image);
      if (mask) {
        // The size passed here must match the /W 10 /H 2 of the mask content, as the number of
        // bytes to skip follows from it.
        dev->drawStencilMask(&state, &obj, 10, 2, false, true);
      } else {
        PdfObject decode;
        decode.makeNull();
        // Three components of 8 bits make 2*2*3 = 12 bytes for the 2 by 2 image drawn below.
        GfxImageColorTable table(8, &decode, GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
        dev->drawImage(&state, &obj, 2, 2, &table, nullptr, true);
      }
      obj.release();
    }
    // Only the first count slots were filled for this operator; they are released before the next
    // read reuses the array.
    for (int i = 0; i < count; ++i) args[i].release();
  }
  return ops;
}

TEST_F(OutputDevTest, InlineImageDataIsDroppedSoTheContentStaysInStep) {
  // Twelve bytes of RGB data that look like operators, then EI and more content.
  OutputDevRecorder dev;
  std::vector<std::string> ops =
      runInlineImages("q BI /W 2 /H 2 /BPC 8 /CS /RGB ID\nQ q Q Q cm 1\nEI 1 0 0 1 5 5 cm Q", &dev, false);
  // Had the data been parsed, its Q, q and cm would stand between BI and EI.
  EXPECT_EQ(ops, (std::vector<std::string>{"q", "BI", "EI", "cm", "Q"}));
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"drawImage 2 2 true"}));

  // A mask of width 10 has two bytes per row.
  OutputDevRecorder maskDev;
  // Ten one-bit pixels round up to two bytes, so two rows skip exactly the four bytes 1234.
  ops = runInlineImages("BI /IM true /W 10 /H 2 ID 1234 EI S", &maskDev, true);
  EXPECT_EQ(ops, (std::vector<std::string>{"BI", "EI", "S"}));

  // Data shorter than its size ends the skip at the end of the content.
  OutputDevRecorder shortDev;
  // Twelve bytes are due but three are left, so no EI is reported and the loop still ends.
  ops = runInlineImages("BI /W 2 /H 2 /BPC 8 /CS /RGB ID abc", &shortDev, false);
  EXPECT_EQ(ops, (std::vector<std::string>{"BI"}));
}

TEST_F(OutputDevTest, MaskedImageCallsFallBackToPlainDrawing) {
  OutputDevRecorder dev;
  const double box[4] = {0, 0, 10, 10};
  GfxGraphicsState state(box, 0, 1, nullptr, 72, 72);
  dev.drawImageWithStencilMask(&state, nullptr, 4, 3, nullptr, nullptr, 4, 3, true);
  dev.drawImageWithSoftMask(&state, nullptr, 5, 6, nullptr, nullptr, 5, 6, nullptr, nullptr);
  dev.setSoftMaskFromStencil(&state, nullptr, 7, 8, true, false);
  // Each masked call is logged before the plain call it turns into. The last value of the plain
  // calls is the inline flag, false here and true in the inline image test.
  EXPECT_EQ(dev.calls, (std::vector<std::string>{
                           "drawImageWithStencilMask 4 3 4 3 true", "drawImage 4 3 false",
                           "drawImageWithSoftMask 5 6 5 6", "drawImage 5 6 false",
                           "setSoftMaskFromStencil 7 8 true false", "drawStencilMask 7 8 true false"}));
}

}  // namespace
