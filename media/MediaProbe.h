// The probe of the media back ends, run once per process on a worker thread of the lowest
// priority: it reads the content's media settings, starts the media server when it is wanted,
// tries DirectShow, loads libvlc and asks for the media control's version, playing the short
// test clips muted through what it finds. Its results are MediaBackendFlags.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"

// Written only by the probe, read without a lock; 0 until written.
struct MediaBackendFlags {
  volatile LONG serverUsable;      // the media server was wanted and answers
  volatile LONG directShowUsable;  // DirectShow was wanted and a DirectShow back end was made
  volatile LONG useWmp;            // config.ini's "UseWMP" as read
};
extern MediaBackendFlags g_mediaBackendFlags;

// The thread procedure (the parameter is ignored): the content folder's "resources" settings,
// then ProbeMediaBackends. The exit code is not read.
UINT MediaProbeThread(LPVOID);
// True when at least one back end can play.
bool ProbeMediaBackends(CString resourcesFolder, int useWMP, int useDirectShow, int useFFmpeg);

// The section "MediaPlayer" of resourcesFolder\config.ini: "UseWMP", "UseDirectShow" and
// "UseFFmpeg", each 0 when the file or the value is missing.
void ReadMediaSettings(const CString& resourcesFolder, int* useWMP, int* useDirectShow, int* useFFmpeg);

// What the probe calls for libvlc and the media control's version (times ten; 0 when there is
// no control), replaceable for tests; null restores the real ones.
struct MediaProbeHooks {
  bool (*loadVlc)() = nullptr;
  int (*wmpVersion)(HWND window) = nullptr;
};
void SetMediaProbeHooks(const MediaProbeHooks& hooks);
