/*
 * Builds small MP4 files in memory, box by box, and checks how the walk over their top-level boxes
 * judges them. The builders yield strings of raw bytes; Check hands such a file to CheckMp4Boxes
 * as a buffer, while the test of a large file passes a read callback, so that gigabytes need not
 * exist. The result carries a verdict with the offset and type of the box at fault, from which the
 * clip's error text is made. Two further tests cover recognising a clip by its first bytes and by
 * its name.
 */
#include "media/MediaBoxCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace kv::media;
using Bytes = std::string;

Bytes Be32(uint64_t v) {
  Bytes b(4, '\0');
  // Most significant byte first: 424 becomes 00 00 01 A8. The cast drops what lies above the low
  // 32 bits, which is why Box64 writes its size in two halves.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (24 - 8 * i));
  return b;
}

// A box with a 32-bit size over its payload, or the size given (0 and 1 included).
Bytes Box(const char* type, const Bytes& payload) { return Be32(8 + payload.size()) + type + payload; }
// The size is written as given, with no check against the payload, so a test can claim too much,
// too little, or the special values 0 (up to the end of the file) and 1 (a 64-bit size follows).
Bytes BoxSized(uint64_t size, const char* type, const Bytes& payload) { return Be32(size) + type + payload; }
// A box with a 64-bit size.
Bytes Box64(const char* type, const Bytes& payload, uint64_t size = 0) {
  // Zero stands for the true size, 16 header bytes and the payload, so this builder cannot write a
  // 64-bit size of 0.
  if (!size) size = 16 + payload.size();
  return Be32(1) + type + Be32(size >> 32) + Be32(size & 0xffffffffu) + payload;
}

// The length 24 is given because the text holds zero bytes, at which a plain C string would end.
// With its header the box takes 32 bytes, the offset that the messages below name; kMoov takes 8 +
// 108 + 308 = 424 and kMdat 2008.
const Bytes kFtyp = Box("ftyp", Bytes("isom\0\0\x02\0isomiso2avc1mp41", 24));
const Bytes kMoov = Box("moov", Box("mvhd", Bytes(100, '\0')) + Box("trak", Bytes(300, 'x')));
const Bytes kMdat = Box("mdat", Bytes(2000, '\x55'));

BoxCheckResult Check(const Bytes& file) {
  return CheckMp4Boxes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

TEST(Mp4Boxes, WholeFilesPass) {
  struct Case {
    const char* what;
    Bytes file;
    int boxes;
    uint64_t movieOffset;
  };
  // movieOffset is where the movie box's header begins. With the movie last that is 32 + 2008 =
  // 2040; in the quicktime case the empty wide box takes 8 bytes, giving 2016.
  const Case cases[] = {
      {"movie first", kFtyp + kMoov + kMdat, 3, kFtyp.size()},
      {"movie last", kFtyp + kMdat + kMoov, 3, kFtyp.size() + kMdat.size()},
      {"64-bit media size", kFtyp + kMoov + Box64("mdat", Bytes(500, 'a')), 3, kFtyp.size()},
      {"last box to the end", kFtyp + kMoov + BoxSized(0, "mdat", Bytes(700, 'b')), 3, kFtyp.size()},
      {"movie to the end", kFtyp + kMdat + BoxSized(0, "moov", Bytes(40, 'c')), 3,
       kFtyp.size() + kMdat.size()},
      {"quicktime", Box("wide", "") + kMdat + kMoov, 3, 8 + kMdat.size()},
      {"movie alone", kMoov, 1, 0},
  };
  for (const Case& c : cases) {
    const BoxCheckResult r = Check(c.file);
    EXPECT_TRUE(r.Whole()) << c.what << ": " << BoxCheckText(r.result);
    EXPECT_EQ(r.boxes, c.boxes) << c.what;
    EXPECT_EQ(r.movieOffset, c.movieOffset) << c.what;
  }
}

TEST(Mp4Boxes, CutAndBrokenFilesFailAtTheBoxThatBreaks) {
  const Bytes faststart = kFtyp + kMoov + kMdat;
  struct Case {
    const char* what;
    Bytes file;
    BoxCheck result;
    uint64_t offset;
    const char* type;
  };
  // The type is given as far as it was read: a header cut after 5 bytes has none, one cut after 12
  // of its 16 bytes already has mdat. In the plain text the letters "This" are read as a size of
  // 0x54686973, far more than the 33 bytes there. A size of all ones added to the offset 32 would
  // wrap round to 31, so such a sum must not decide whether the box fits.
  const Case cases[] = {
      // The first bytes of a clip whose movie box comes first: the movie runs past the end.
      {"cut in the movie", faststart.substr(0, kFtyp.size() + 200), BoxCheck::kPastEnd, kFtyp.size(), "moov"},
      {"cut in the media", faststart.substr(0, faststart.size() - 1), BoxCheck::kPastEnd,
       kFtyp.size() + kMoov.size(), "mdat"},
      {"cut in a header", faststart.substr(0, kFtyp.size() + 5), BoxCheck::kCutHeader, kFtyp.size(), ""},
      {"cut in a 64-bit header", kFtyp + kMoov + Box64("mdat", "").substr(0, 12), BoxCheck::kCutHeader,
       kFtyp.size() + kMoov.size(), "mdat"},
      {"media without a movie", kFtyp + kMdat, BoxCheck::kNoMovie, 0, ""},
      {"size below the header", kFtyp + BoxSized(7, "moov", "") + kMdat, BoxCheck::kBadSize, kFtyp.size(),
       "moov"},
      {"64-bit size below its header", kFtyp + kMoov + Box64("mdat", Bytes(20, 'a'), 15), BoxCheck::kBadSize,
       kFtyp.size() + kMoov.size(), "mdat"},
      {"64-bit size of all ones", kFtyp + Box64("moov", "", ~uint64_t{0}), BoxCheck::kPastEnd, kFtyp.size(),
       "moov"},
      {"size 1 with nothing after", kMoov + BoxSized(1, "free", ""), BoxCheck::kCutHeader, kMoov.size(),
       "free"},
      {"text named as a clip", Bytes("This is a text file, not a clip.\n"), BoxCheck::kPastEnd, 0, " is "},
      {"empty", Bytes(), BoxCheck::kEmpty, 0, ""},
      {"unprintable type", BoxSized(9, "\x01mo\xff", ""), BoxCheck::kPastEnd, 0, "?mo?"},
  };
  for (const Case& c : cases) {
    const BoxCheckResult r = Check(c.file);
    EXPECT_EQ(r.result, c.result) << c.what << ": " << BoxCheckText(r.result);
    EXPECT_EQ(r.offset, c.offset) << c.what;
    EXPECT_STREQ(r.type, c.type) << c.what;
    EXPECT_STRNE(BoxCheckText(r.result), "") << c.what;
  }
  // The clip's error says where the walk stopped.
  EXPECT_EQ(BoxCheckMessage(Check(faststart.substr(0, 200))),
            "a box runs past the end of the file (the box \"moov\" at 32)");
  // 37 bytes are the 32 of ftyp and 5 of the movie's header, too few to name a type.
  EXPECT_EQ(BoxCheckMessage(Check(faststart.substr(0, 37))), "the file ends inside a box's header (at 32)");
  EXPECT_EQ(BoxCheckMessage(Check(kFtyp + kMdat)), "the file has no movie box");
  EXPECT_EQ(BoxCheckMessage(Check(faststart)), "");
}

TEST(Mp4Boxes, TheWalkIsBoundedAndReadsOnlyHeaders) {
  // Empty free boxes, one more than a clip may have: refused without walking on.
  Bytes many = kMoov;
  for (int i = 0; i < kMaxTopLevelBoxes; ++i) many += Box("free", "");
  const BoxCheckResult r = Check(many);
  EXPECT_EQ(r.result, BoxCheck::kTooManyBoxes);
  EXPECT_EQ(r.boxes, kMaxTopLevelBoxes);
  // The movie is the first box, so the last free box is one too many; the offset reported is where
  // that one begins, after kMaxTopLevelBoxes - 1 free boxes of 8 bytes.
  EXPECT_EQ(r.offset, kMoov.size() + 8ull * (kMaxTopLevelBoxes - 1));

  // A large file costs its headers only: a 64-bit media box of 6 GB is stepped over.
  const uint64_t big = 6ull << 30;
  size_t reads = 0, bytes = 0;
  // Only 32 + 424 + 16 = 472 bytes exist; the media box claims the rest, so that it ends exactly
  // at the end of the 6 GB.
  const Bytes head = kFtyp + kMoov + Box64("mdat", "", big - kFtyp.size() - kMoov.size());
  const BoxCheckResult large = CheckMp4Boxes(big, [&](uint64_t offset, uint8_t* out, size_t count) -> size_t {
    ++reads;
    bytes += count;
    // A read beyond the headers delivers nothing, so a walk that touched the media would fail as
    // unreadable.
    if (offset + count > head.size()) return 0;
    std::memcpy(out, head.data() + offset, count);
    return count;
  });
  EXPECT_TRUE(large.Whole()) << BoxCheckText(large.result);
  // Eight bytes for each of the three headers and eight more for the 64-bit size.
  EXPECT_EQ(reads, 4u);
  EXPECT_EQ(bytes, 32u);

  // A read that fails inside the file fails the check.
  const BoxCheckResult failing = CheckMp4Boxes(1000, [](uint64_t, uint8_t*, size_t) -> size_t { return 0; });
  // The size of 1000 promises bytes, so an empty read is told apart from a file that was cut
  // short.
  EXPECT_EQ(failing.result, BoxCheck::kUnreadable);
}

TEST(Mp4Boxes, OnlyFilesThatBeginAsOneAreWalked) {
  struct Case {
    Bytes start;
    bool mp4;
  };
  // A whole 8-byte header is needed, so 7 bytes of a real ftyp do not do; a first box whose size
  // is 0 still counts.
  const Case cases[] = {{kFtyp, true},
                        {kMoov, true},
                        {Box("wide", "") + kMdat, true},
                        {Box64("mdat", ""), true},
                        {BoxSized(0, "free", ""), true},
                        {Box("styp", "msdh"), true},
                        {Bytes("This is a text file, not a clip.\n"), false},
                        {Bytes("ID3\x04\0\0\0\0\0\x21", 10), false},  // an MP3's tag
                        {Bytes("RIFF\x24\0\0\0WAVE", 12), false},
                        {kFtyp.substr(0, 7), false},
                        {Bytes(), false}};
  for (const Case& c : cases)
    EXPECT_EQ(StartsLikeMp4(reinterpret_cast<const uint8_t*>(c.start.data()), c.start.size()), c.mp4)
        << (c.start.size() >= 8 ? c.start.substr(4, 4) : Bytes("short"));
  EXPECT_FALSE(StartsLikeMp4(nullptr, 8));
}

TEST(Mp4Boxes, ClipsAreCheckedByTheirExtension) {
  struct Case {
    const char* path;
    bool mp4;
  };
  // Case does not matter, and only the last part of the path is looked at: a dot in a folder's
  // name or in the pipe prefix does not make an extension.
  const Case cases[] = {{"C:\\book\\clip.mp4", true},
                        {"clip.MOV", true},
                        {"a/b/sound.m4a", true},
                        {"x.3gp", true},
                        {"x.3g2", true},
                        {"x.m4v", true},
                        {"x.qt", true},
                        {"tone.mp3", false},
                        {"mp4", false},
                        {"C:\\a.mp4\\clip", false},
                        {"clip.mp4.wav", false},
                        {"", false},
                        {"clip.mp44", false},
                        {"\\\\.\\pipe\\x", false}};
  for (const Case& c : cases) EXPECT_EQ(NamesMp4Clip(c.path), c.mp4) << c.path;
}

}  // namespace
