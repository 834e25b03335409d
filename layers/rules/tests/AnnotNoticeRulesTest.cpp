/*
 * Checks the rules around annotation notices and annotation files with plain values in and out. A
 * packed notice is decoded into kind and id, and the kind then picks the answer; paths yield
 * formats and side file names, and the last tests work out text box, border and frame geometry.
 * The functions are called directly and the tests share no state.
 */
#include <gtest/gtest.h>

#include "layers/rules/AnnotNoticeRules.h"

namespace kv::layers {
namespace {

TEST(AnnotNoticeRules, KindsIdsAndAnswers) {
  struct Case {
    int64_t value;
    uint32_t kind;
    int id;
    bool freeText;
    int answer;
  } cases[] = {
      {5, kNoticePage, 5, false, 1},
      {0x00FFFFFF, kNoticePage, -1, false, 1},
      {0x0200000A, kNoticeClosePopup, 10, false, 1},
      {0x70000012, kNoticeEditText, 0x12, true, 1},
      {0x70000012, kNoticeEditText, 0x12, false, 0},
      {0x30FFFFFF, kNoticeChanged, -1, false, 0},
      {0x10FFFFFF, kNoticeAdded, -1, false, 0},
      {0x60000001, kNoticeSelectAndShow, 1, false, 0},
      {static_cast<int64_t>(0x80000007u), kNoticeUnselect, 7, false, 0},
      {static_cast<int64_t>(0xA0000001u), kNoticeAllLoaded, 1, false, 0},
      // A value sign-extended on its way through an LPARAM decodes the same.
      {static_cast<int64_t>(static_cast<int32_t>(0x80000007u)), kNoticeUnselect, 7, false, 0},
  };
  // The top byte gives the kind and the low 24 bits the id, with FFFFFF read as -1: 0x70000012 is
  // kNoticeEditText for id 0x12. Bits above the lowest 32 must not count, or the sign-extended row
  // would fail.
  for (const Case& c : cases) {
    const AnnotNotice n = DecodeAnnotNotice(c.value);
    EXPECT_EQ(n.kind, c.kind) << std::hex << c.value;
    EXPECT_EQ(n.id, c.id) << std::hex << c.value;
    // A text edit is answered 1 only for free text; page and close-popup notices get 1 without it.
    EXPECT_EQ(AnnotNoticeAnswer(n.kind, c.freeText), c.answer) << std::hex << c.value;
  }
}

TEST(AnnotNoticeRules, FormatsByExtensionIgnoringCase) {
  EXPECT_EQ(AnnotFileFormatOfPath(L"C:\\out\\NOTES.XFDF"), AnnotFileFormat::Xfdf);
  EXPECT_EQ(AnnotFileFormatOfPath(L"C:\\out\\notes.fdf"), AnnotFileFormat::Fdf);
  EXPECT_EQ(AnnotFileFormatOfPath(L"notes.Xml"), AnnotFileFormat::Xml);
  EXPECT_EQ(AnnotFileFormatOfPath(L"notes.txt"), AnnotFileFormat::None);
  EXPECT_EQ(AnnotFileFormatOfPath(L"C:\\a.fdf\\notes"), AnnotFileFormat::None) << "a folder's dot";
  EXPECT_EQ(AnnotFileFormatOfPath(L""), AnnotFileFormat::None);
  // The protected-mode dialog's choice: the dot must not be the first character.
  EXPECT_EQ(ProtectedModeExtension(L"C:\\x\\notes.xfdf"), L".xfdf");
  EXPECT_EQ(ProtectedModeExtension(L"C:\\x\\notes"), L"");
  EXPECT_EQ(ProtectedModeExtension(L"C:\\x.y\\notes"), L"");
  EXPECT_EQ(ProtectedModeExtension(L".fdf"), L"");
  EXPECT_EQ(AnnotFileFormatOfExtension(ProtectedModeExtension(L"a.XFDF")), AnnotFileFormat::Xfdf);
}

TEST(AnnotNoticeRules, SideFileNames) {
  EXPECT_EQ(HighlightFdfName(L"D:\\books\\book.pdf"), L"book.fdf");
  EXPECT_EQ(HighlightFdfName(L"E:/other/place/book.pdf"), L"book.fdf");
  // Only the last extension is replaced, so the v2 stays. A path that ends in a separator has no
  // file name and gives an empty result.
  EXPECT_EQ(HighlightFdfName(L"book.v2.pdf"), L"book.v2.fdf");
  EXPECT_EQ(HighlightFdfName(L"D:\\books\\"), L"");
  EXPECT_EQ(RemoteAnnotXmlPath(L"C:\\data", L"http%3A%2F%2Fh%2Fb.pdf"),
            L"C:\\data\\http%3A%2F%2Fh%2Fb.pdf.xml");
  EXPECT_EQ(AnnotFileFilter(L""),
            L"Form Data File(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|Tavro Reader Annotation "
            L"File(*.xml)|*.xml||");
  EXPECT_EQ(FallbackFaces(L""), (std::vector<std::wstring>{L"Microsoft Sans Serif", L"Tahoma", L"Arial"}));
}

TEST(AnnotNoticeRules, TextBoxExtentByRotation) {
  const double box[4] = {100, 400, 200, 450};
  const double crop[4] = {0, 10, 600, 800};
  struct Case {
    int r;
    bool typewriter;
    double expect[4];
  } cases[] = {
      {0, false, {100, 10, 200, 450}},  {0, true, {100, 10, 600, 450}},     {90, false, {100, 400, 600, 450}},
      {90, true, {100, 400, 600, 800}}, {180, false, {100, 400, 200, 800}}, {180, true, {0, 400, 200, 800}},
      {270, false, {0, 400, 200, 450}}, {270, true, {0, 10, 200, 450}},
  };
  // Boxes are left, bottom, right, top. At 0 degrees the bottom runs on from 400 to the crop's 10,
  // and a typewriter's right edge also goes from 200 to 600. Each quarter turn moves both to the
  // next edge counter-clockwise: at 90 the right edge, and for a typewriter the top too.
  for (const Case& c : cases) {
    double out[4];
    TextBoxExtent(box, crop, c.r, c.typewriter, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.expect[i]) << c.r << " " << c.typewriter << " " << i;
  }
  EXPECT_EQ(RelativeRotation(90, 0), 90);
  EXPECT_EQ(RelativeRotation(0, 90), 270);
  EXPECT_EQ(RelativeRotation(270, 270), 0);
  EXPECT_EQ(RelativeRotation(-90, 0), 270);
}

TEST(AnnotNoticeRules, BorderPixelsAndFrameCorners) {
  // Points times dpi / 72, cut to whole pixels: 1 x 96 / 72 = 1.33 gives 1, while 0.3 at 72 dpi
  // would be 0 and is raised to 1.
  EXPECT_EQ(BorderPixels(0.3, 72.0f), 1) << "at least a pixel when there is a border";
  EXPECT_EQ(BorderPixels(0, 72.0f), 0);
  EXPECT_EQ(BorderPixels(1.0, 96.0f), 1);
  EXPECT_EQ(BorderPixels(3.0, 96.0f), 4);
  EXPECT_EQ(BorderPixels(2.0, 144.0f), 4);
  EXPECT_EQ(BorderPixels(1e30, 96.0f), 10000) << "a hostile width stays drawable";
  EXPECT_EQ(BorderPixels(2.0, 0.0f), 1);
  const PixelRect r = {10, 20, 110, 70};
  auto eq = [](PixelRect a, PixelRect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The kept corner goes clockwise with the rotation: top left at 0, top right at 90, bottom right
  // at 180, bottom left at 270. 450 counts as 90.
  EXPECT_TRUE(eq(ResizeKeepingCorner(r, 50, 30, 0), PixelRect{10, 20, 60, 50}));
  EXPECT_TRUE(eq(ResizeKeepingCorner(r, 50, 30, 90), PixelRect{60, 20, 110, 50}));
  EXPECT_TRUE(eq(ResizeKeepingCorner(r, 50, 30, 180), PixelRect{60, 40, 110, 70}));
  EXPECT_TRUE(eq(ResizeKeepingCorner(r, 50, 30, 270), PixelRect{10, 40, 60, 70}));
  EXPECT_TRUE(eq(ResizeKeepingCorner(r, 50, 30, 450), PixelRect{60, 20, 110, 50}));
}

}  // namespace
}  // namespace kv::layers
