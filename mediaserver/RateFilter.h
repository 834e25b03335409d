// A filter of the server's own put between a renderer and the pin that feeds it, so that a clip
// plays at a rate. Wine's DirectShow takes a graph's rate and answers success, but its renderers
// play at the normal speed whatever the rate (measured: a 2 s clip at 2.0 ends after 2 s). So the
// server plays the rate itself, as the system's renderers do it elsewhere: the times of every
// sample are divided by the rate (the video renderer shows the frames that much sooner), and the
// frames of PCM sound are taken at the rate's step (AudioRateConverter), so the sound renderer
// plays them in 1 / rate of the time, higher or lower like a sound card played faster or slower.
// The source's own times stay the clip's: a rate is changed together with a seek, after which the
// times start again from the seek's position. Seeking passes through to the source.
#pragma once

#include <windows.h>

#include <dshow.h>

#include <vector>

namespace kv::mediaserver {

class RateFilter;

// Puts a rate filter before the renderer when its input carries video or PCM sound, and answers
// it (the caller holds one reference; the graph another). Null, and the renderer connected as it
// was, when it cannot. The graph is stopped.
RateFilter* insertRateFilter(IGraphBuilder* graph, IBaseFilter* renderer);

// The rate the filter plays from its next sample on; set it while the graph is stopped or just
// before a seek (its flush starts the sound anew).
void setRateFilterRate(RateFilter* filter, double rate);

// The picture that last passed a picture filter while the graph was paused (the one the renderer
// holds and shows): its header and its rows, and how many such pictures have passed. False when
// none has.
struct HeldPicture {
  BITMAPINFOHEADER header{};
  std::vector<unsigned char> bits;
};
bool carriesPicture(RateFilter* filter);
unsigned long pausedPictureCount(RateFilter* filter);
bool pausedPicture(RateFilter* filter, HeldPicture* picture);
// Waits until a paused picture after the count'th has passed, within the bound.
bool waitForPausedPicture(RateFilter* filter, unsigned long count, DWORD boundMs);

// Takes the filter out of the graph (its pins disconnected) and drops the caller's reference.
void removeRateFilter(IGraphBuilder* graph, RateFilter* filter);

}  // namespace kv::mediaserver
