#include "reader/rules/SkinPictureCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using kv::reader::CheckSkinPictureHeader;
using kv::reader::SkinPictureFormat;

void PutLe(Bytes& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void PutBe(Bytes& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
}

// A file header and a 40-byte info header; the rows are not there (only the header is checked).
Bytes Bmp(int32_t width, int32_t height, uint16_t bits = 24, uint16_t planes = 1, uint32_t compression = 0) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe(b, 10, 54, 4);
  PutLe(b, 14, 40, 4);
  PutLe(b, 18, uint32_t(width), 4);
  PutLe(b, 22, uint32_t(height), 4);
  PutLe(b, 26, planes, 2);
  PutLe(b, 28, bits, 2);
  PutLe(b, 30, compression, 4);
  return b;
}

Bytes Png(uint32_t width, uint32_t height, const char* chunk = "IHDR") {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  b.resize(33, 0);
  PutBe(b, 8, 13, 4);
  for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(chunk[i]);
  PutBe(b, 16, width, 4);
  PutBe(b, 20, height, 4);
  b[24] = 8;
  b[25] = 6;
  return b;
}

Bytes Gif(uint16_t width, uint16_t height) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  b.resize(13, 0);
  PutLe(b, 6, width, 2);
  PutLe(b, 8, height, 2);
  return b;
}

// A start marker, an application segment of appLength bytes, then a baseline frame header.
Bytes Jpeg(uint16_t width, uint16_t height, uint16_t appLength = 16) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
  b.resize(4 + appLength, 0);
  PutBe(b, 4, appLength, 2);
  const size_t frame = b.size();
  b.resize(frame + 19, 0);
  b[frame] = 0xFF;
  b[frame + 1] = 0xC0;
  PutBe(b, frame + 2, 17, 2);
  b[frame + 4] = 8;
  PutBe(b, frame + 5, height, 2);
  PutBe(b, frame + 7, width, 2);
  return b;
}

std::optional<kv::reader::SkinPictureInfo> Check(const Bytes& b, uint64_t fileSize = 0) {
  return CheckSkinPictureHeader(b.data(), b.size(), fileSize ? fileSize : b.size() + 1000);
}

TEST(SkinPictureCheck, EachFormatIsMeasuredByItsHeader) {
  struct Case {
    Bytes bytes;
    SkinPictureFormat format;
    int width, height;
  };
  const Case cases[] = {
      {Bmp(30, 20), SkinPictureFormat::Bmp, 30, 20},
      {Bmp(30, -20), SkinPictureFormat::Bmp, 30, 20},           // top-down rows
      {Bmp(4, 4, 8, 1, 1), SkinPictureFormat::Bmp, 4, 4},       // run lengths
      {Bmp(16384, 1024), SkinPictureFormat::Bmp, 16384, 1024},  // 16 M pixels exactly
      {Png(640, 480), SkinPictureFormat::Png, 640, 480},
      {Gif(7, 9), SkinPictureFormat::Gif, 7, 9},
      {Jpeg(100, 50), SkinPictureFormat::Jpeg, 100, 50},
      {Jpeg(100, 50, 30000), SkinPictureFormat::Jpeg, 100, 50},  // after long tables
  };
  for (const Case& c : cases) {
    const auto info = Check(c.bytes);
    ASSERT_TRUE(info) << c.width << "x" << c.height;
    EXPECT_EQ(info->format, c.format);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
  }
  // The old core header with 16-bit sizes.
  Bytes core(26, 0);
  core[0] = 'B';
  core[1] = 'M';
  PutLe(core, 10, 26, 4);
  PutLe(core, 14, 12, 4);
  PutLe(core, 18, 5, 2);
  PutLe(core, 20, 6, 2);
  PutLe(core, 22, 1, 2);
  PutLe(core, 24, 8, 2);
  const auto info = Check(core);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 5);
  EXPECT_EQ(info->height, 6);
}

TEST(SkinPictureCheck, PicturesThatWouldAskForTooMuchAreRefused) {
  const Bytes refused[] = {
      Bmp(16385, 1),
      Bmp(1, 16385),
      Bmp(4097, 4097),  // a side, or more than 16 M pixels
      Bmp(0, 5),
      Bmp(-5, 5),
      Bmp(5, 0),
      Bmp(5, INT32_MIN),
      Bmp(5, 5, 3),
      Bmp(5, 5, 24, 0),     // no such bit count; no plane
      Bmp(5, 5, 24, 1, 4),  // an embedded JPEG
      Png(16385, 1),
      Png(0, 1),
      Png(0xFFFFFFFF, 0xFFFFFFFF),
      Png(5, 5, "IDAT"),  // the first chunk must be IHDR
      Gif(0, 5),
      Gif(65535, 65535),
      Jpeg(16385, 1),
      Jpeg(0, 5),
      Jpeg(10, 10, 65530),  // the frame header lies beyond the bytes a check reads
      Bytes{'G', 'I', 'F', '8', '7'},
      Bytes{'P', '1', '0'},
      Bytes(100, 0),
  };
  int i = 0;
  for (const Bytes& b : refused) EXPECT_FALSE(Check(b)) << "case " << i++;
}

TEST(SkinPictureCheck, EveryCutHeaderIsRefused) {
  for (const Bytes& whole : {Bmp(10, 10), Png(10, 10), Gif(10, 10), Jpeg(10, 10)}) {
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
      // The head is the whole file here: the file ends inside its own header.
      EXPECT_FALSE(CheckSkinPictureHeader(whole.data(), n, n)) << n;
    }
  }
}

TEST(SkinPictureCheck, TheFileMustHoldSomethingAndAtMost32MB) {
  const Bytes b = Bmp(10, 10);
  EXPECT_TRUE(CheckSkinPictureHeader(b.data(), b.size(), kv::reader::kSkinPictureMaxFileSize));
  EXPECT_FALSE(CheckSkinPictureHeader(b.data(), b.size(), kv::reader::kSkinPictureMaxFileSize + 1));
  EXPECT_FALSE(CheckSkinPictureHeader(b.data(), 0, 0));
  EXPECT_FALSE(CheckSkinPictureHeader(nullptr, 0, 100));
  // Rows that would begin at or after the file's end, or inside the headers.
  Bytes late = b;
  PutLe(late, 10, 5000, 4);
  EXPECT_FALSE(CheckSkinPictureHeader(late.data(), late.size(), 5000));
  Bytes early = b;
  PutLe(early, 10, 20, 4);
  EXPECT_FALSE(Check(early));
}

}  // namespace
