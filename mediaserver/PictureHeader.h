// The picture size a clip's container claims, read from its bytes before any decoder sees them.
// The system's decoders allocate a frame of the size a file claims as they open it (a 16,000 x
// 16,000 MJPEG header made the server take 430 MB while RenderFile refused it), so a claim larger
// than the server plays is refused before the graph is built. Read: AVI's main header and each
// video stream's format, and the track headers and video sample entries of MP4 and QuickTime.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::mediaserver {

// How much of a file's start and of its end is read for the claims (an MP4's movie box lies at
// one end or the other).
constexpr size_t kPictureHeaderBytes = 256 * 1024;

struct ClaimedPicture {
  int64_t width = 0;
  int64_t height = 0;
};

// The largest picture (by area) the bytes claim; 0 x 0 when they claim none.
ClaimedPicture claimedPicture(const uint8_t* data, size_t size);

}  // namespace kv::mediaserver
