// Which back end plays a clip, from the start-up probe's results and the clip's play record, and
// the end-of-media rule that every back end but the media control applies.
#pragma once

#include <functional>

namespace kv::media {

enum class MediaBackend { kNone, kServer, kDirectShow, kVlc, kControl };

struct BackendChoiceInputs {
  bool serverUsable = false;      // the probe found the media server answering
  bool directShowUsable = false;  // the probe played through DirectShow
  int useWmp = 0;                 // config.ini's UseWMP
  int windowType = 3;             // 0 floating, 1 full screen, 2 hidden, 3 inside the page
  int kind = 0;                   // the clip's kind; 6 is MP3
  bool showControls = false;
};

struct BackendChoice {
  MediaBackend backend = MediaBackend::kNone;
  // The media server's stretch flag, or libvlc's and the control's keep-aspect flag.
  bool flag = false;
  bool vlcLoaded = false;
  int wmpVersion = 0;  // 0 when it was not asked
};

// loadVlc is called only when the media server is not usable; wmpVersion (the control's version
// times ten) only when nothing else is available or UseWMP is set. kNone: nothing can play.
BackendChoice ChooseMediaBackend(const BackendChoiceInputs& inputs, const std::function<bool()>& loadVlc,
                                 const std::function<int()>& wmpVersion);

// DirectShow and libvlc take a rendition's current subtitle segment as their whole clip when the
// record plays that one segment alone.
bool CutsClipToSegment(MediaBackend backend, int windowType, int currentSegment, int nextSegmentPosition,
                       int actionKind);
constexpr int kRenditionActionKind = 6;

// The end of the media reached: the play count grows by one; answers whether the close (251
// with 0) follows the end (206), which it does once a positive repeat count is reached.
bool EndOfMediaCloses(int repeatCount, int* playCount);

}  // namespace kv::media
