#include "mediaserver/PictureHeader.h"

#include <cstring>
#include <initializer_list>

namespace kv::mediaserver {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint32_t be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

int64_t magnitude(int32_t value) { return value < 0 ? -int64_t{value} : value; }

void keepLarger(ClaimedPicture* largest, int64_t width, int64_t height) {
  if (width * height > largest->width * largest->height) *largest = {width, height};
}

// Each place where the four bytes of tag start, from `from` on.
template <class Visit>
void eachTag(const uint8_t* data, size_t size, const char* tag, size_t from, Visit visit) {
  for (size_t at = from; at + 4 <= size; ++at) {
    if (std::memcmp(data + at, tag, 4) == 0) visit(at);
  }
}

void aviClaims(const uint8_t* data, size_t size, ClaimedPicture* largest) {
  // "avih": eight bytes of chunk header, then the width and height at 32 and 36.
  eachTag(data, size, "avih", 0, [&](size_t at) {
    if (at + 8 + 40 <= size && le32(data + at + 4) >= 40)
      keepLarger(largest, le32(data + at + 8 + 32), le32(data + at + 8 + 36));
  });
  // A video stream's header ("strh" of type "vids") is followed by its format ("strf"), a bitmap
  // header: its width and height at 4 and 8. Sound streams' formats hold other numbers there.
  eachTag(data, size, "strh", 0, [&](size_t at) {
    if (at + 12 > size || std::memcmp(data + at + 8, "vids", 4) != 0) return;
    const size_t length = le32(data + at + 4);
    const size_t next = at + 8 + length + (length & 1);
    if (length > size || next + 8 + 12 > size || std::memcmp(data + next, "strf", 4) != 0) return;
    keepLarger(largest, magnitude(static_cast<int32_t>(le32(data + next + 8 + 4))),
               magnitude(static_cast<int32_t>(le32(data + next + 8 + 8))));
  });
}

void mp4Claims(const uint8_t* data, size_t size, ClaimedPicture* largest) {
  // "tkhd" of version 0 (92 bytes) or 1 (104 bytes) ends with its width and height in 16.16.
  eachTag(data, size, "tkhd", 4, [&](size_t at) {
    const size_t box = at - 4;
    const uint32_t length = be32(data + box);
    if ((length != 92 && length != 104) || box + length > size) return;
    keepLarger(largest, be32(data + box + length - 8) >> 16, be32(data + box + length - 4) >> 16);
  });
  // Video sample entries: 86 bytes at least, the width and height at 32 and 34 from the box's
  // start. A brand list naming one of these codes is no box of that size.
  for (const char* code : {"avc1", "avc3", "hvc1", "hev1", "mp4v", "av01", "vp09", "jpeg", "mjpa", "mjpb"}) {
    eachTag(data, size, code, 4, [&](size_t at) {
      const size_t box = at - 4;
      const uint32_t length = be32(data + box);
      if (length < 86 || length > 65536 || box + 36 > size) return;
      keepLarger(largest, be16(data + box + 32), be16(data + box + 34));
    });
  }
}

}  // namespace

ClaimedPicture claimedPicture(const uint8_t* data, size_t size) {
  ClaimedPicture largest;
  if (!data) return largest;
  if (size > kPictureHeaderBytes * 2) size = kPictureHeaderBytes * 2;
  aviClaims(data, size, &largest);
  mp4Claims(data, size, &largest);
  return largest;
}

}  // namespace kv::mediaserver
