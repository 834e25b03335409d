#include "mediaserver/AudioRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::mediaserver {

AudioRateConverter::AudioRateConverter(Samples samples, int channels, int frameBytes)
    : samples_(samples), channels_(std::max(channels, 1)), frameBytes_(std::max(frameBytes, 1)) {
  // Interpolation reads whole samples of the frame: a frame that does not hold its channels'
  // samples is copied as it stands.
  const int sampleBytes = samples_ == Samples::Int16 ? 2 : samples_ == Samples::Float32 ? 4 : 0;
  if (sampleBytes > 0 && channels_ * sampleBytes > frameBytes_) samples_ = Samples::Other;
  last_.assign(static_cast<size_t>(frameBytes_), 0);
}

void AudioRateConverter::setRate(double rate) {
  if (!(rate >= kMinRate)) rate = kMinRate;  // NaN too
  rate_ = std::min(rate, kMaxRate);
  step_ = std::llround(rate_ * static_cast<double>(int64_t{1} << kFractionBits));
  reset();
}

void AudioRateConverter::reset() {
  position_ = 0;
  haveLast_ = false;
}

size_t AudioRateConverter::maxOutputFrames(size_t inputFrames) const {
  // Positions from -1 up to inputFrames - 1, one every rate_ frames.
  return static_cast<size_t>(std::ceil((static_cast<double>(inputFrames) + 1.0) / rate_)) + 1;
}

void AudioRateConverter::appendFrame(const uint8_t* before, const uint8_t* after, double fraction,
                                     std::vector<uint8_t>* out) const {
  const size_t at = out->size();
  out->resize(at + static_cast<size_t>(frameBytes_));
  uint8_t* frame = out->data() + at;
  std::memcpy(frame, before, static_cast<size_t>(frameBytes_));
  if (fraction <= 0.0) return;
  if (samples_ == Samples::Int16) {
    for (int c = 0; c < channels_; ++c) {
      int16_t a, b;
      std::memcpy(&a, before + 2 * c, 2);
      std::memcpy(&b, after + 2 * c, 2);
      const long v = std::lround(a + (b - a) * fraction);
      const int16_t s = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
      std::memcpy(frame + 2 * c, &s, 2);
    }
  } else if (samples_ == Samples::Float32) {
    for (int c = 0; c < channels_; ++c) {
      float a, b;
      std::memcpy(&a, before + 4 * c, 4);
      std::memcpy(&b, after + 4 * c, 4);
      const float s = static_cast<float>(a + (b - a) * fraction);
      std::memcpy(frame + 4 * c, &s, 4);
    }
  }
}

size_t AudioRateConverter::convert(const uint8_t* input, size_t bytes, std::vector<uint8_t>* out) {
  const size_t frames = bytes / static_cast<size_t>(frameBytes_);
  if (frames == 0) return 0;
  const auto frameAt = [&](long index) {
    return index < 0 ? last_.data() : input + static_cast<size_t>(index) * static_cast<size_t>(frameBytes_);
  };
  // The first frame of a stream has nothing before it: it stands in for the frame before.
  if (!haveLast_) {
    std::memcpy(last_.data(), input, static_cast<size_t>(frameBytes_));
    haveLast_ = true;
  }
  out->reserve(out->size() + maxOutputFrames(frames) * static_cast<size_t>(frameBytes_));
  size_t appended = 0;
  const int64_t one = int64_t{1} << kFractionBits;
  const int64_t end = static_cast<int64_t>(frames - 1) * one;
  // A frame between two frames needs both; one at the block's last frame waits for the next
  // block (its fraction is 0 then, but the next block decides it the same way).
  while (position_ < end) {
    // Floor division: a position before the block's first frame lies at frame -1.
    const int64_t whole = position_ >= 0 ? position_ / one : -1;
    const double fraction = static_cast<double>(position_ - whole * one) / static_cast<double>(one);
    appendFrame(frameAt(static_cast<long>(whole)), frameAt(static_cast<long>(whole) + 1), fraction, out);
    ++appended;
    position_ += step_;
  }
  position_ -= static_cast<int64_t>(frames) * one;
  std::memcpy(last_.data(), frameAt(static_cast<long>(frames) - 1), static_cast<size_t>(frameBytes_));
  return appended;
}

}  // namespace kv::mediaserver
