#include "mediaserver/AudioRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kv::mediaserver {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A stereo 16-bit tone, both channels alike.
std::vector<uint8_t> tone(double hz, int rate, int frames) {
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    const int16_t s = static_cast<int16_t>(std::lround(12000 * std::sin(2 * kPi * hz * i / rate)));
    std::memcpy(&bytes[i * 4], &s, 2);
    std::memcpy(&bytes[i * 4 + 2], &s, 2);
  }
  return bytes;
}

// The tone's frequency by its upward zero crossings (left channel).
double frequency(const std::vector<uint8_t>& bytes, int rate) {
  std::vector<double> ups;
  int16_t previous = 0;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    int16_t s;
    std::memcpy(&s, &bytes[i], 2);
    if (i > 0 && previous < 0 && s >= 0) ups.push_back(static_cast<double>(i / 4));
    previous = s;
  }
  if (ups.size() < 2) return 0;
  return (ups.size() - 1) * static_cast<double>(rate) / (ups.back() - ups.front());
}

TEST(AudioRateConverter, PlaysFasterAndHigherOrSlowerAndLower) {
  const struct {
    double rate;
    double hz;  // the 440 Hz tone's pitch as played
  } cases[] = {{2.0, 880}, {0.5, 220}, {1.0, 440}, {1.5, 660}, {4.0, 1760}, {0.1, 44}};
  const std::vector<uint8_t> input = tone(440, 44100, 44100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    AudioRateConverter converter(AudioRateConverter::Samples::Int16, 2, 4);
    converter.setRate(c.rate);
    std::vector<uint8_t> out;
    const size_t frames = converter.convert(input.data(), input.size(), &out);
    EXPECT_EQ(out.size(), frames * 4);
    // One second of sound lasts 1 / rate seconds: a frame every rate frames up to the last one,
    // which waits for the next block.
    EXPECT_NEAR(static_cast<double>(frames), (44100 - 1) / c.rate, 1.0);
    EXPECT_LE(frames, converter.maxOutputFrames(44100));
    EXPECT_NEAR(frequency(out, 44100), c.hz, c.hz * 0.01);
  }
}

TEST(AudioRateConverter, AStreamInPiecesGivesWhatItGivesWhole) {
  const std::vector<uint8_t> input = tone(440, 44100, 5000);
  for (const double rate : {2.0, 0.5, 1.37, 0.73, 3.9}) {
    SCOPED_TRACE(rate);
    AudioRateConverter whole(AudioRateConverter::Samples::Int16, 2, 4);
    whole.setRate(rate);
    std::vector<uint8_t> expected;
    whole.convert(input.data(), input.size(), &expected);

    AudioRateConverter pieces(AudioRateConverter::Samples::Int16, 2, 4);
    pieces.setRate(rate);
    std::vector<uint8_t> got;
    // Blocks of uneven sizes, down to a single frame.
    size_t at = 0;
    for (size_t step = 1; at < input.size(); step = step % 97 + 13) {
      const size_t bytes = std::min(step * 4, input.size() - at);
      pieces.convert(input.data() + at, bytes, &got);
      at += bytes;
    }
    EXPECT_EQ(got, expected);
  }
}

TEST(AudioRateConverter, FloatAndOtherSamplesAndPartFrames) {
  // Float: halfway between two frames at 0.5.
  const float samples[] = {0.0f, 1.0f, 0.5f, -1.0f};
  AudioRateConverter floats(AudioRateConverter::Samples::Float32, 1, 4);
  floats.setRate(0.5);
  std::vector<uint8_t> out;
  floats.convert(reinterpret_cast<const uint8_t*>(samples), sizeof samples, &out);
  ASSERT_EQ(out.size(), 6u * 4);  // positions 0, 0.5, ..., 2.5 (3 waits for the next block)
  float played[6];
  std::memcpy(played, out.data(), out.size());
  const float expected[] = {0.0f, 0.5f, 1.0f, 0.75f, 0.5f, -0.25f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(played[i], expected[i]) << i;

  // 24-bit frames are taken whole, never mixed: every frame played is one of the input's.
  const uint8_t frames24[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  AudioRateConverter other(AudioRateConverter::Samples::Other, 2, 6);
  other.setRate(0.7);
  out.clear();
  const size_t n = other.convert(frames24, sizeof frames24, &out);  // the part frame is ignored
  ASSERT_EQ(n, 3u);                                                 // positions 0, 0.7, 1.4
  const uint8_t expect24[] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
            std::vector<uint8_t>(std::begin(expect24), std::end(expect24)));

  // A frame too small for its channels' samples is copied, not read past.
  AudioRateConverter narrow(AudioRateConverter::Samples::Int16, 8, 4);
  out.clear();
  narrow.setRate(0.5);
  EXPECT_EQ(narrow.convert(frames24, 12, &out), 4u);
  EXPECT_EQ(narrow.convert(frames24, 3, &out), 0u);  // less than a frame
}

TEST(AudioRateConverter, RatesOutsideTheRangeAreBroughtIntoIt) {
  AudioRateConverter converter(AudioRateConverter::Samples::Int16, 2, 4);
  converter.setRate(0.0);
  EXPECT_DOUBLE_EQ(converter.rate(), AudioRateConverter::kMinRate);
  converter.setRate(std::nan(""));
  EXPECT_DOUBLE_EQ(converter.rate(), AudioRateConverter::kMinRate);
  converter.setRate(100.0);
  EXPECT_DOUBLE_EQ(converter.rate(), AudioRateConverter::kMaxRate);
}

}  // namespace
}  // namespace kv::mediaserver
