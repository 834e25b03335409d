/*
 * Finds out which playback back ends work on this machine by trying them, and publishes the
 * answers in g_mediaBackendFlags. MediaProbeThread reads the switches from config.ini and passes
 * them to ProbeMediaBackends, whose order matters: a usable media server makes it skip libvlc, and
 * the media control is asked only when nothing else was found or the settings want it. The trial
 * players are children of the desktop window and are destroyed before the probe returns.
 */
#include "media/MediaProbe.h"

#include <objbase.h>

#include "media/LibVlc.h"
#include "media/MP3Object.h"
#include "media/MediaServer.h"
#include "media/VLCObject.h"
#include "platform/mfc/base/AfxApp.h"
#include "services/settings/CIniFile.h"
#include "shell/AppFolders.h"

MediaBackendFlags g_mediaBackendFlags = {0, 0, 0};

namespace {

// This build has no media-control back end: its version reads 0, so the control never plays.
int NoControl(HWND) { return 0; }

// A null hook means the real function is used; the probe checks each one at the moment of the
// call.
MediaProbeHooks g_hooks;

bool Exists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Plays the clip muted for a moment through the back end.
void PlayMuted(MediaObject* backend, const CString& clip) {
  backend->SetFile(clip);
  backend->Play();
  backend->SetMute(true);
  ::Sleep(100);
  backend->Stop();
}

}  // namespace

void SetMediaProbeHooks(const MediaProbeHooks& hooks) { g_hooks = hooks; }

void ReadMediaSettings(const CString& resourcesFolder, int* useWMP, int* useDirectShow, int* useFFmpeg) {
  *useWMP = *useDirectShow = *useFFmpeg = 0;
  const CString path = resourcesFolder + L"\\config.ini";
  // Without the file all three switches keep the 0 set above.
  if (!Exists(path)) return;
  CIniFile ini(path);
  *useWMP = ini.GetInt(L"MediaPlayer", L"UseWMP", 0);
  *useDirectShow = ini.GetInt(L"MediaPlayer", L"UseDirectShow", 0);
  *useFFmpeg = ini.GetInt(L"MediaPlayer", L"UseFFmpeg", 0);
}

UINT MediaProbeThread(LPVOID) {
  // The content folder must already end in a separator, since none is added here.
  const CString folder = GetContentFolder() + L"resources";
  int useWMP = 0, useDirectShow = 0, useFFmpeg = 0;
  ReadMediaSettings(folder, &useWMP, &useDirectShow, &useFFmpeg);
  return ProbeMediaBackends(folder, useWMP, useDirectShow, useFFmpeg) ? 1 : 0;
}

bool ProbeMediaBackends(CString resourcesFolder, int useWMP, int useDirectShow, int useFFmpeg) {
  HWND desktop = ::GetDesktopWindow();
  const RECT empty = {0, 0, 0, 0};
  const CString mp3 = resourcesFolder + L"\\ppyok.mp3", mp4 = resourcesFolder + L"\\ppyok.mp4";
  const bool haveMp3 = Exists(mp3), haveMp4 = Exists(mp4);
  bool result = false;

  // The server counts only when the settings ask for it and it exists. With result true here,
  // libvlc is not even loaded.
  if (useFFmpeg != 0 && MediaServerExists()) {
    ::InterlockedExchange(&g_mediaBackendFlags.serverUsable, 1);
    result = true;
  }

  // DirectShow reports through its own flag and leaves result alone, so its success does not stop
  // the libvlc trial. The flag follows Create, not whether the clip played, and is left as it was
  // when the setting is 0.
  if (useDirectShow != 0) {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MP3Object* test = new MP3Object(desktop, 0, 0);
    const bool created = test->Create(desktop, &empty, 0);
    if (created) {
      test->Refresh(false);
      if (haveMp3) PlayMuted(test, mp3);
    }
    // The test player goes before CoUninitialize, so that it is torn down while COM is still
    // running on this thread.
    test->DestroyWindow();
    delete test;
    // Balanced only after a success, which includes S_FALSE for a thread already initialised; a
    // failed call, as for a thread in another COM mode, added no reference to release.
    if (SUCCEEDED(com)) ::CoUninitialize();
    ::InterlockedExchange(&g_mediaBackendFlags.directShowUsable, created ? 1 : 0);
  }

  ::InterlockedExchange(&g_mediaBackendFlags.useWmp, useWMP);

  if (!result && (g_hooks.loadVlc ? g_hooks.loadVlc : LoadLibVlc)()) {
    // The trial run needs a loaded library and at least one clip, but does not affect result:
    // loading alone settles it below.
    if (LibVlc() && (haveMp3 || haveMp4)) {
      VLCObject* test = new VLCObject(desktop, 0, 0, false);
      if (test->Create(desktop, &empty, 0)) {
        test->Refresh(false);
        if (haveMp4) PlayMuted(test, mp4);
        test->Refresh(false);
        if (haveMp3) PlayMuted(test, mp3);
      }
      test->DestroyWindow();
      delete test;
    }
    result = true;
  }

  if (!result || useWMP != 0) {
    // The control is a COM object: it is asked with COM initialised on this thread, so that the
    // version is the control's and not a failure to create it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int version = (g_hooks.wmpVersion ? g_hooks.wmpVersion : NoControl)(desktop);
    if (SUCCEEDED(com)) ::CoUninitialize();
    // The version decides only when nothing was found before. With NoControl it is 0, so a probe
    // without server and libvlc answers false.
    if (!result) result = version >= 120;
  }
  return result;
}
