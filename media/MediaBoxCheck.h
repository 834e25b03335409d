// Whether an MP4 or QuickTime clip is whole at its top level, checked before the system's media
// framework is given it. Under Wine a cut file (its movie box running past the end) could keep
// RenderFile waiting for data that never comes, and a process whose framework still waited
// crashed at its end now and then; such a file is refused here instead. The top-level boxes are
// walked by their headers alone: each size (32-bit, 64-bit when the 32-bit one is 1, to the end of
// the file when it is 0) must cover its header and end within the file, and the movie box
// ("moov") must be one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::media {

enum class BoxCheck {
  kWhole,         // every top-level box lies within the file, the movie box among them
  kEmpty,         // the file holds no byte
  kCutHeader,     // the file ends inside a box's header
  kBadSize,       // a box's size does not cover its own header
  kPastEnd,       // a box runs past the end of the file
  kNoMovie,       // no movie box
  kTooManyBoxes,  // more top-level boxes than a clip has
  kUnreadable,    // a read failed inside the file
};

struct BoxCheckResult {
  BoxCheck result = BoxCheck::kWhole;
  uint64_t offset = 0;  // where the box that failed starts (or the read that failed)
  char type[5] = {};    // that box's type, once its header was read
  int boxes = 0;        // top-level boxes walked
  uint64_t movieOffset = 0, movieSize = 0;
  bool Whole() const { return result == BoxCheck::kWhole; }
};

// Real clips have a few top-level boxes; a fragmented one a pair per fragment.
constexpr int kMaxTopLevelBoxes = 100000;

// Reads up to count bytes at offset into out; answers how many it read.
using BoxReader = std::function<size_t(uint64_t offset, uint8_t* out, size_t count)>;

// The walk over a file of fileSize bytes read through read.
BoxCheckResult CheckMp4Boxes(uint64_t fileSize, const BoxReader& read);
// The same over bytes in memory (the whole file).
BoxCheckResult CheckMp4Boxes(const uint8_t* data, size_t size);

// Whether a clip's path names an MP4 or QuickTime file by its extension (.mp4, .m4v, .m4a, .mov,
// .qt, .3gp, .3g2, any case); the path in UTF-8, with either slash.
bool NamesMp4Clip(const std::string& path);

// Whether a file's first bytes are the header of a box such a file begins with ("ftyp", "moov",
// "mdat", "free", "skip", "wide", "pnot", "pdin", "styp", "uuid"). A file named as a clip of
// another kind (the players name clips of an unknown video type .mp4) is left to the framework.
constexpr size_t kBoxHeaderBytes = 8;
bool StartsLikeMp4(const uint8_t* data, size_t size);

// The reason in words ("" for a whole file).
const char* BoxCheckText(BoxCheck result);
// The clip's error: the reason and the box where the walk stopped ("a box runs past the end of the
// file (the box "moov" at 32)"); "" for a whole file.
std::string BoxCheckMessage(const BoxCheckResult& r);

}  // namespace kv::media
