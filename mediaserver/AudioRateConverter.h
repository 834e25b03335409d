// Sound played at a rate other than its own: the frames of PCM sound taken at the rate's step, so
// that 2.0 keeps every other frame and 0.5 gives each one twice. The speed and the pitch change
// together, as when a sound card plays the same frames faster; the system's audio renderer here
// plays every frame it gets at the stream's own speed whatever rate the graph was given, so the
// server changes the frames before they reach it. 16-bit and float samples are interpolated
// between neighbouring frames; other sample formats take the nearest frame before the position.
// The position carries over from one block to the next, so a stream converted in pieces gives
// the frames it gives in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::mediaserver {

class AudioRateConverter {
public:
  enum class Samples { Int16, Float32, Other };

  // frameBytes: bytes of one frame (every channel's sample); channels: samples in a frame.
  AudioRateConverter(Samples samples, int channels, int frameBytes);

  // The rates the server plays, as a factor; others are brought into this range.
  static constexpr double kMinRate = 0.1;
  static constexpr double kMaxRate = 4.0;

  // A new rate starts the stream anew (a rate is changed together with a seek).
  void setRate(double rate);
  double rate() const { return rate_; }
  // Forgets the frames seen so far: the next block starts a new stream (after a flush).
  void reset();

  // The most frames convert() can give for a block of this many frames.
  size_t maxOutputFrames(size_t inputFrames) const;

  // Converts a block of whole frames (a trailing part of a frame is ignored) and appends the
  // frames played to out. Answers the number of frames appended.
  size_t convert(const uint8_t* input, size_t bytes, std::vector<uint8_t>* out);

  int frameBytes() const { return frameBytes_; }

private:
  void appendFrame(const uint8_t* before, const uint8_t* after, double fraction,
                   std::vector<uint8_t>* out) const;

  Samples samples_;
  int channels_;
  int frameBytes_;
  double rate_ = 1.0;
  // Positions count in 2^-32 frames, so that they add up exactly: a stream in pieces takes the
  // frames it takes whole, and a long stream does not drift.
  static constexpr int kFractionBits = 32;
  int64_t step_ = int64_t{1} << kFractionBits;
  // Where the next frame played lies, from the first frame of the next block; -1 frame is the
  // last frame of the block before (kept in last_).
  int64_t position_ = 0;
  std::vector<uint8_t> last_;
  bool haveLast_ = false;
};

}  // namespace kv::mediaserver
