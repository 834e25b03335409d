/*
 * Builds tiny AVI and MP4 headers byte by byte and checks which picture size is read from them.
 * The helpers write numbers in each format's byte order, so that a width or height lands at an
 * exact offset.
 */
#include "mediaserver/PictureHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::mediaserver {
namespace {

std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string be32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string be16(uint32_t v) { return std::string{char(v >> 8), char(v)}; }

ClaimedPicture claimed(const std::string& bytes) {
  return claimedPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The strh body is 4 + 52 = 56 bytes and the strf body 4 + 4 + 4 + 28 = 40, matching the sizes
// written before them. With "auds" the two values sit where a video stream has its width and
// height.
std::string aviStream(const char* type, uint32_t first, uint32_t second) {
  const std::string header = std::string(type, 4) + std::string(52, '\0');
  const std::string format = le32(40) + le32(first) + le32(second) + std::string(28, '\0');
  return "strh" + le32(static_cast<uint32_t>(header.size())) + header + "strf" +
         le32(static_cast<uint32_t>(format.size())) + format;
}

TEST(PictureHeader, ReadsAnAvisMainHeaderAndItsVideoStreamsOnly) {
  const std::string main =
      "avih" + le32(56) + std::string(32, '\0') + le32(640) + le32(360) + std::string(16, '\0');
  // The negative height must come out as 16000, and the stream's size must win over the main
  // header's 640x360.
  const std::string file = "RIFF" + le32(0) + "AVI LIST" + le32(0) + "hdrl" + main +
                           aviStream("auds", 44100, 176400) +
                           aviStream("vids", 16000, static_cast<uint32_t>(-16000));
  const ClaimedPicture picture = claimed(file);
  EXPECT_EQ(picture.width, 16000);
  EXPECT_EQ(picture.height, 16000);
  // The sound stream's rates are no picture.
  EXPECT_EQ(claimed("RIFF" + le32(0) + "AVI " + main + aviStream("auds", 44100, 176400)).width, 640);
}

TEST(PictureHeader, ReadsMp4TrackHeadersAndVideoSampleEntries) {
  // Track sizes are 16.16 fixed point, hence the shift; the box is 4 + 4 + 76 + 4 + 4 = 92 bytes.
  const std::string tkhd = be32(92) + "tkhd" + std::string(76, '\0') + be32(1280u << 16) + be32(720u << 16);
  const std::string avc1 =
      be32(86) + "avc1" + std::string(24, '\0') + be16(16000) + be16(9000) + std::string(50, '\0');
  const std::string ftyp = be32(24) + "ftypisom" + be32(0) + "isomavc1";
  EXPECT_EQ(claimed(ftyp + tkhd).width, 1280);
  EXPECT_EQ(claimed(ftyp + tkhd).height, 720);
  const ClaimedPicture both = claimed(ftyp + tkhd + avc1);
  EXPECT_EQ(both.width, 16000);
  EXPECT_EQ(both.height, 9000);
  // Brands, sound and cut boxes claim nothing.
  EXPECT_EQ(claimed(ftyp).width, 0);
  // The width would start at byte 84, past the cut.
  EXPECT_EQ(claimed(tkhd.substr(0, 60)).width, 0);
  EXPECT_EQ(claimed(std::string()).width, 0);
  EXPECT_EQ(claimedPicture(nullptr, 10).width, 0);
}

}  // namespace
}  // namespace kv::mediaserver
