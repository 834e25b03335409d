/*
 * Settles which player gets a clip in two steps: first what is available, then which of those
 * suits the clip's window. The two callbacks are slow paths run only on need, and what they answer
 * travels back in BackendChoice, where the second step reads it. The end-of-media rule keeps its
 * count in the caller's playCount, so it holds no state here.
 */
#include "media/MediaBackendChoice.h"

#include <climits>

#include "media/MediaLevels.h"

namespace kv::media {

BackendChoice ChooseMediaBackend(const BackendChoiceInputs& in, const std::function<bool()>& loadVlc,
                                 const std::function<int()>& wmpVersion) {
  BackendChoice choice;
  bool available = in.serverUsable;
  if (!available) {
    choice.vlcLoaded = loadVlc && loadVlc();
    available = choice.vlcLoaded;
  }
  if (!available || in.useWmp != 0) {
    choice.wmpVersion = wmpVersion ? wmpVersion() : 0;
    if (choice.wmpVersion >= kLeastWmpVersion) available = true;
  }
  if (!available) return choice;

  bool inPage = in.windowType == 3;
  if (in.windowType == 0 || in.windowType == 1) {
    choice.backend = in.serverUsable    ? MediaBackend::kServer
                     : choice.vlcLoaded ? MediaBackend::kVlc
                                        : MediaBackend::kControl;
    return choice;
  }
  if (in.directShowUsable && in.windowType == 2 && in.kind == 6 && !in.showControls) {
    choice.backend = MediaBackend::kDirectShow;
  } else if (in.serverUsable) {
    choice.backend = MediaBackend::kServer;
    choice.flag = inPage;
  } else if (choice.vlcLoaded && (inPage || choice.wmpVersion == 0)) {
    // With UseWMP set and a version found, a hidden clip goes to the control although libvlc
    // loaded; one in the page stays with libvlc.
    choice.backend = MediaBackend::kVlc;
    choice.flag = inPage;
  } else {
    choice.backend = MediaBackend::kControl;
    choice.flag = inPage;
  }
  return choice;
}

bool CutsClipToSegment(MediaBackend backend, int windowType, int currentSegment, int nextSegmentPosition,
                       int actionKind) {
  if (backend != MediaBackend::kDirectShow && backend != MediaBackend::kVlc) return false;
  if (windowType == 0 || windowType == 1) return false;
  return currentSegment >= 0 && nextSegmentPosition < 0 && actionKind == kRenditionActionKind;
}

bool EndOfMediaCloses(int repeatCount, int* playCount) {
  // Stops at INT_MAX so that a clip repeated without end cannot overflow the count. With
  // repeatCount 2 the first end answers false and the second true.
  if (*playCount < INT_MAX) ++*playCount;
  return repeatCount > 0 && *playCount >= repeatCount;
}

}  // namespace kv::media
