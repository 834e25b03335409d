// The back ends' numbers: volumes on their scales, the rates the media server keeps, DirectShow's
// sound level in hundredths of a decibel, the libvlc and media-control versions they accept, seek
// positions in milliseconds, and the segment range a clip may be cut to.
#pragma once

#include <string>

namespace kv::media {

// The media server's scales: volume 0-200 (100 is the clip's own level), rate 50-200 percent.
constexpr int kServerMaxVolume = 200;
constexpr int kServerMinRatePercent = 50;
constexpr int kServerMaxRatePercent = 200;
// The other back ends' volume scale.
constexpr int kMaxVolume = 100;

int ClampServerVolume(int volume);
int ClampVolume(int volume);  // 0-100
// trunc(rate x 100 + 0.5) within 50-200; a rate that is no number keeps the normal speed.
int ServerRatePercent(double rate);
// The rate in percent that PLAY carries for a kept rate (already within the server's range).
int RatePercent(double rate);

// DirectShow's level for a volume 0-100: log10(v / 100) x 6000 rounded, 0 at full volume, and
// -10000 (silence) for 0 and for anything at or below it.
long DirectShowVolumeLevel(int volume);
constexpr long kDirectShowSilence = -10000;
// The muted level.
inline long DirectShowMutedLevel() { return kDirectShowSilence; }

// The version of a libvlc version text ("3.0.18 Vetinari") times ten, truncated: 30; 0 for no
// number. Read in the C locale's form whatever the process's locale.
int LibVlcVersionTimesTen(const char* text);
// libvlc 2.2 or later.
bool LibVlcVersionAccepted(const char* text);
// The media control's "versionInfo" ("12.0.7601.16982") times ten, truncated: 120.
int WmpVersionTimesTen(const std::wstring& text);
constexpr int kLeastWmpVersion = 120;

// The media server's seek position: trunc(s x 1000), within 0 and the largest int.
int ServerSeekMs(double seconds);
// libvlc's: trunc(s x 1000 + 0.5), 0 below 100 ms.
int VlcSeekMs(double seconds);

// A clip's segment range in ms as DirectShow and libvlc keep it: a start below 100 ms is 0 and an
// end from 1 to 99 ms is 100, so that a segment that begins at once plays from the start and a
// very short one still plays a little.
struct ClipRange {
  int startMs = 0;
  int endMs = 0;
  bool Whole() const { return startMs == endMs; }
};
ClipRange AdjustClipRange(int startMs, int endMs);

// DirectShow's 100-nanosecond units for a position in ms.
inline long long ReferenceTimeOfMs(int ms) { return static_cast<long long>(ms) * 10000; }
// A duration in 100-nanosecond units as seconds, through whole milliseconds.
double SecondsOfReferenceTime(long long units);

}  // namespace kv::media
