/*
 * Walks a clip's top-level boxes from header to header, reading at most 16 bytes of each, and
 * words the first failure for the user. Both forms of CheckMp4Boxes share one walk, the in-memory
 * one by wrapping its bytes in a BoxReader. The offset and type of the current box travel in the
 * result to BoxCheckMessage. The tests on the name and the first bytes stand apart from the walk,
 * for a caller to make beforehand.
 */
#include "media/MediaBoxCheck.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace kv::media {

namespace {

uint64_t Be32(const uint8_t* p) {
  return (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
}

uint64_t Be64(const uint8_t* p) { return (Be32(p) << 32) | Be32(p + 4); }

BoxCheckResult Failed(BoxCheckResult r, BoxCheck why) {
  r.result = why;
  return r;
}

}  // namespace

BoxCheckResult CheckMp4Boxes(uint64_t fileSize, const BoxReader& read) {
  BoxCheckResult r;
  if (fileSize == 0) return Failed(r, BoxCheck::kEmpty);
  bool movie = false;
  uint64_t at = 0;
  while (at < fileSize) {
    // Set before any check of this turn, so a failure names this box; the cleared type keeps the
    // previous box's name out of the message when this header cannot be read.
    r.offset = at;
    std::memset(r.type, 0, sizeof r.type);
    if (r.boxes >= kMaxTopLevelBoxes) return Failed(r, BoxCheck::kTooManyBoxes);
    const uint64_t left = fileSize - at;
    if (left < 8) return Failed(r, BoxCheck::kCutHeader);
    uint8_t head[16];
    if (read(at, head, 8) != 8) return Failed(r, BoxCheck::kUnreadable);
    // The type as text for the clip's error: bytes outside printable ASCII show as '?'.
    for (int i = 0; i < 4; ++i) r.type[i] = head[4 + i] >= 0x20 && head[4 + i] < 0x7f ? head[4 + i] : '?';
    uint64_t size = Be32(head);
    uint64_t header = 8;
    if (size == 1) {
      if (left < 16) return Failed(r, BoxCheck::kCutHeader);
      if (read(at + 8, head + 8, 8) != 8) return Failed(r, BoxCheck::kUnreadable);
      size = Be64(head + 8);
      header = 16;
    } else if (size == 0) {
      size = left;  // the last box, to the end of the file
    }
    // Besides refusing a bad box this keeps the walk moving: each turn advances by at least 8
    // bytes.
    if (size < header) return Failed(r, BoxCheck::kBadSize);
    // Keeps at from passing fileSize, so the subtraction for left cannot wrap. In a 100-byte file
    // a box at 32 may have 68 bytes; 69 fails.
    if (size > left) return Failed(r, BoxCheck::kPastEnd);
    if (!movie && std::memcmp(head + 4, "moov", 4) == 0) {
      movie = true;
      r.movieOffset = at;
      r.movieSize = size;
    }
    ++r.boxes;
    at += size;
  }
  // The walk is over, so the last box must not be blamed for a missing movie box.
  r.offset = 0;
  std::memset(r.type, 0, sizeof r.type);
  if (!movie) return Failed(r, BoxCheck::kNoMovie);
  return r;
}

BoxCheckResult CheckMp4Boxes(const uint8_t* data, size_t size) {
  if (!data) size = 0;
  return CheckMp4Boxes(size, [data, size](uint64_t offset, uint8_t* out, size_t count) -> size_t {
    if (offset >= size) return 0;
    const size_t n = count < size - offset ? count : static_cast<size_t>(size - offset);
    std::memcpy(out, data + offset, n);
    return n;
  });
}

bool NamesMp4Clip(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a.mp4/clip" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* known : {"mp4", "m4v", "m4a", "mov", "qt", "3gp", "3g2"})
    if (extension == known) return true;
  return false;
}

bool StartsLikeMp4(const uint8_t* data, size_t size) {
  if (!data || size < kBoxHeaderBytes) return false;
  for (const char* type : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "pdin", "styp", "uuid"})
    if (std::memcmp(data + 4, type, 4) == 0) return true;
  return false;
}

const char* BoxCheckText(BoxCheck result) {
  switch (result) {
    case BoxCheck::kWhole:
      return "";
    case BoxCheck::kEmpty:
      return "the file is empty";
    case BoxCheck::kCutHeader:
      return "the file ends inside a box's header";
    case BoxCheck::kBadSize:
      return "a box is smaller than its header";
    case BoxCheck::kPastEnd:
      return "a box runs past the end of the file";
    case BoxCheck::kNoMovie:
      return "the file has no movie box";
    case BoxCheck::kTooManyBoxes:
      return "the file has more boxes than a clip holds";
    case BoxCheck::kUnreadable:
      return "the file could not be read";
  }
  return "";
}

std::string BoxCheckMessage(const BoxCheckResult& r) {
  if (r.Whole()) return std::string();
  std::string message = BoxCheckText(r.result);
  char where[64];
  // An empty type means that no header was read, so only the offset can be given, or nothing where
  // no place applies.
  if (r.type[0])
    std::snprintf(where, sizeof where, " (the box \"%s\" at %llu)", r.type,
                  static_cast<unsigned long long>(r.offset));
  else if (r.result == BoxCheck::kEmpty || r.result == BoxCheck::kNoMovie)
    where[0] = 0;
  else
    std::snprintf(where, sizeof where, " (at %llu)", static_cast<unsigned long long>(r.offset));
  return message + where;
}

}  // namespace kv::media
