// What the viewer reads from a media server that may be anything: the bytes as pipe reads in
// pieces gathered into replies to their NUL, each reply read as a number and the numbers used
// where the viewer uses them (positions, durations, segment ranges walked by a seek).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "media/MediaFrameRules.h"
#include "media/MediaPositionClock.h"
#include "media/MediaSegments.h"
#include "media/MediaServerProtocol.h"

namespace {

using namespace kv::media;

class QuietHost : public SegmentHost {
public:
  explicit QuietHost(int position) : position_(position) {}
  int PositionMs() override { return position_; }
  bool Playing() override { return true; }
  void SegmentLeft() override {}
  void SegmentEntered() override {}
  void BeforeSegment() override {}
  void ArmSegmentTimer(long long ms) override { MediaElapseMsOfMs(ms, 1.0); }
  void CloseAfterSegment() override {}
  void CloseOutsideSegment() override {}

private:
  int position_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::vector<long> numbers;
  ReplyReader reader;
  size_t at = 0;
  // Pieces of varying length, as a byte-mode pipe hands them over.
  for (size_t piece = 1; at < size; piece = piece % 7 + 1) {
    size_t count = size - at < piece ? size - at : piece;
    size_t used = reader.Feed(bytes + at, count);
    at += used;
    if (reader.Complete()) {
      numbers.push_back(ReplyNumber(reader.Text()));
      reader = ReplyReader();
    } else if (reader.Overrun()) {
      break;
    } else if (used == 0) {
      break;
    }
  }
  numbers.push_back(ReplyNumber(std::string_view(bytes, size)));
  std::vector<SegmentRange> segments;
  for (size_t i = 0; i + 1 < numbers.size(); i += 2)
    segments.push_back({static_cast<int>(numbers[i]), static_cast<int>(numbers[i + 1])});
  int position = static_cast<int>(numbers.back());
  int current = numbers.size() > 2 ? static_cast<int>(numbers[numbers.size() - 2]) : -1;
  int next = numbers.size() > 3 ? static_cast<int>(numbers[numbers.size() - 3]) : 0;
  QuietHost host(position);
  OnSegmentSeek(SegmentPlace{&current, &next}, segments, position, host);
  OnSegmentBoundary(SegmentPlace{&current, &next}, segments, host);
  EstimateServerPosition(true, position, 0, position);
  return 0;
}
