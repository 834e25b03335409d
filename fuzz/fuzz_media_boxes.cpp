// A clip's top-level MP4 boxes as the back ends walk them before the system's media framework sees
// the file: over the bytes as a whole file, and over a file said to be longer than the bytes (its
// reads past them fail). The walk ends, stays inside the file and says why it refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media/MediaBoxCheck.h"

using namespace kv::media;

namespace {

void Check(const BoxCheckResult& r, uint64_t fileSize) {
  if (r.boxes < 0 || r.boxes > kMaxTopLevelBoxes) std::abort();
  if (r.Whole()) {
    if (r.boxes < 1 || r.movieSize < 8 || r.movieOffset + r.movieSize > fileSize) std::abort();
  } else {
    if (r.offset >= fileSize && r.result != BoxCheck::kEmpty && r.result != BoxCheck::kNoMovie) std::abort();
    if (BoxCheckMessage(r).empty() || r.type[4] != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(CheckMp4Boxes(data, size), size);
  // The same bytes as the start of a file a few kilobytes longer.
  const uint64_t longer = size + 1 + (size ? data[0] : 0) * 16;
  Check(CheckMp4Boxes(longer,
                      [data, size](uint64_t offset, uint8_t* out, size_t count) -> size_t {
                        if (offset >= size) return 0;
                        const size_t n = count < size - offset ? count : size - offset;
                        std::memcpy(out, data + offset, n);
                        return n;
                      }),
        longer);
  NamesMp4Clip(std::string(reinterpret_cast<const char*>(data), size));
  StartsLikeMp4(data, size);
  return 0;
}
