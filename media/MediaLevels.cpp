#include "media/MediaLevels.h"

#include <climits>
#include <cmath>

namespace kv::media {

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// trunc(x) as an int within [low, high]; NaN gives fallback.
int TruncWithin(double x, int low, int high, int fallback) {
  if (std::isnan(x)) return fallback;
  if (x <= low) return low;
  if (x >= high) return high;
  return static_cast<int>(x);
}

// The leading decimal number of text as atof and wcstod read it in the C locale: blanks, a sign,
// digits with one point. Only what the version rules need.
template <class Char>
double LeadingNumber(const Char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  double value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9' && digits < 18; ++text, ++digits) value = value * 10 + (*text - '0');
  while (*text >= '0' && *text <= '9') ++text;  // beyond any version a program answers
  if (*text == '.') {
    double scale = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  return negative ? -value : value;
}

int VersionTimesTen(double version) {
  // A version text is made for people: "2.2" must give 22, although 2.2 x 10 lies a little
  // below or above 22 in binary. The few digits a version has leave a margin far above that.
  return TruncWithin(version * 10 + 1e-9, INT_MIN, INT_MAX, 0);
}

}  // namespace

int ClampServerVolume(int volume) { return Clamp(volume, 0, kServerMaxVolume); }
int ClampVolume(int volume) { return Clamp(volume, 0, kMaxVolume); }

int ServerRatePercent(double rate) {
  if (std::isnan(rate)) return 100;
  return TruncWithin(rate * 100 + 0.5, kServerMinRatePercent, kServerMaxRatePercent, 100);
}

int RatePercent(double rate) { return TruncWithin(rate * 100 + 0.5, INT_MIN, INT_MAX, 100); }

long DirectShowVolumeLevel(int volume) {
  volume = ClampVolume(volume);
  if (volume == 0) return kDirectShowSilence;
  if (volume == kMaxVolume) return 0;
  float x = static_cast<float>(volume) / 100.0f;
  if (x > 1.0f) x = 1.0f;
  long level = std::lround(std::log10(x) * 6000.0);
  if (level > 0) return 0;
  if (level <= kDirectShowSilence) return kDirectShowSilence;
  return level;
}

int LibVlcVersionTimesTen(const char* text) { return VersionTimesTen(LeadingNumber(text)); }

bool LibVlcVersionAccepted(const char* text) { return LibVlcVersionTimesTen(text) >= 22; }

int WmpVersionTimesTen(const std::wstring& text) { return VersionTimesTen(LeadingNumber(text.c_str())); }

int ServerSeekMs(double seconds) { return TruncWithin(seconds * 1000, 0, INT_MAX, 0); }

int VlcSeekMs(double seconds) {
  int ms = TruncWithin(seconds * 1000 + 0.5, 0, INT_MAX, 0);
  return ms < 100 ? 0 : ms;
}

ClipRange AdjustClipRange(int startMs, int endMs) {
  ClipRange range{startMs, endMs};
  if (range.startMs < 100) range.startMs = 0;
  if (range.endMs >= 1 && range.endMs <= 99) range.endMs = 100;
  return range;
}

double SecondsOfReferenceTime(long long units) { return static_cast<double>(units / 10000) / 1000.0; }

}  // namespace kv::media
