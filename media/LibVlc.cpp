/*
 * Finds a libvlc.dll on disk, loads it and fills a table of function pointers, so the program can
 * start without the library. LoadLibVlc runs the search at most once and keeps its outcome in the
 * module handle, the tried flag and the table, which LibVlc then exposes. The search itself is
 * LoadLibVlcFrom, which touches none of that state and hands over a table only when the version
 * and every function have passed.
 */
#include "media/LibVlc.h"

#include "media/MediaLevels.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/base/CFileStatus.h"
#include "shell/AppFolders.h"

namespace {

HMODULE gModule = nullptr;
// Set before the search starts; together with a null gModule it means the search has failed.
bool gTried = false;
LibVlcApi gApi = {};

// F is deduced from the table field, so the cast takes on that field's signature. GetProcAddress
// matches by name alone, so a wrong declaration in the table would not show up here.
template <class F>
bool Bind(HMODULE module, const char* name, F* out) {
  FARPROC proc = ::GetProcAddress(module, name);
  *out = reinterpret_cast<F>(reinterpret_cast<void*>(proc));
  return proc != nullptr;
}

// A missing name adds 0 and the rest are still tried, so 38 hits out of 39 give false. A function
// added here needs kLibVlcBoundFunctions raised with it. libvlc_get_version is not counted, as the
// caller binds it first.
bool BindAll(HMODULE module, LibVlcApi* api) {
  int bound = 0;
  // In the order the back end's needs were listed; every one must be there, since the back end
  // calls them without asking.
  bound += Bind(module, "libvlc_new", &api->new_instance);
  bound += Bind(module, "libvlc_release", &api->release);
  bound += Bind(module, "libvlc_retain", &api->retain);
  bound += Bind(module, "libvlc_log_set", &api->log_set);
  bound += Bind(module, "libvlc_media_new_path", &api->media_new_path);
  bound += Bind(module, "libvlc_media_release", &api->media_release);
  bound += Bind(module, "libvlc_media_get_mrl", &api->media_get_mrl);
  bound += Bind(module, "libvlc_media_get_duration", &api->media_get_duration);
  bound += Bind(module, "libvlc_media_add_option", &api->media_add_option);
  bound += Bind(module, "libvlc_media_player_new", &api->media_player_new);
  bound += Bind(module, "libvlc_media_player_new_from_media", &api->media_player_new_from_media);
  bound += Bind(module, "libvlc_media_player_release", &api->media_player_release);
  bound += Bind(module, "libvlc_media_player_retain", &api->media_player_retain);
  bound += Bind(module, "libvlc_media_player_set_media", &api->media_player_set_media);
  bound += Bind(module, "libvlc_media_player_set_hwnd", &api->media_player_set_hwnd);
  bound += Bind(module, "libvlc_media_player_play", &api->media_player_play);
  bound += Bind(module, "libvlc_media_player_set_pause", &api->media_player_set_pause);
  bound += Bind(module, "libvlc_media_player_stop", &api->media_player_stop);
  bound += Bind(module, "libvlc_media_player_is_playing", &api->media_player_is_playing);
  bound += Bind(module, "libvlc_media_player_get_state", &api->media_player_get_state);
  bound += Bind(module, "libvlc_media_player_is_seekable", &api->media_player_is_seekable);
  bound += Bind(module, "libvlc_media_player_get_time", &api->media_player_get_time);
  bound += Bind(module, "libvlc_media_player_set_time", &api->media_player_set_time);
  bound += Bind(module, "libvlc_media_player_get_position", &api->media_player_get_position);
  bound += Bind(module, "libvlc_media_player_set_position", &api->media_player_set_position);
  bound += Bind(module, "libvlc_media_player_get_rate", &api->media_player_get_rate);
  bound += Bind(module, "libvlc_media_player_set_rate", &api->media_player_set_rate);
  bound += Bind(module, "libvlc_audio_get_mute", &api->audio_get_mute);
  bound += Bind(module, "libvlc_audio_set_mute", &api->audio_set_mute);
  bound += Bind(module, "libvlc_audio_get_volume", &api->audio_get_volume);
  bound += Bind(module, "libvlc_audio_set_volume", &api->audio_set_volume);
  bound += Bind(module, "libvlc_video_set_mouse_input", &api->video_set_mouse_input);
  bound += Bind(module, "libvlc_video_set_key_input", &api->video_set_key_input);
  bound += Bind(module, "libvlc_video_get_height", &api->video_get_height);
  bound += Bind(module, "libvlc_video_get_width", &api->video_get_width);
  bound += Bind(module, "libvlc_video_set_scale", &api->video_set_scale);
  bound += Bind(module, "libvlc_media_player_event_manager", &api->media_player_event_manager);
  bound += Bind(module, "libvlc_event_attach", &api->event_attach);
  bound += Bind(module, "libvlc_event_detach", &api->event_detach);
  return bound == kLibVlcBoundFunctions;
}

// "C:\VLC" becomes "C:\VLC\". An empty name stays empty, and testing for it first keeps the index
// from becoming -1.
CString WithBackslash(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'\\') return folder;
  return folder + L"\\";
}

}  // namespace

HMODULE LoadLibVlcFrom(const CString* folders, int count, LibVlcApi* api) {
  for (int i = 0; i < count; ++i) {
    CString path = WithBackslash(folders[i]) + L"libvlc.dll";
    CFileStatus status;
    // An empty folder would leave the bare name "libvlc.dll", which is not a full path, so it is
    // skipped before the disk is asked.
    if (folders[i].IsEmpty() || !CFile::GetStatus(path, status)) continue;
    // The full path with the altered search order finds libvlccore.dll beside libvlc.dll without
    // putting the folder on the process's DLL path.
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The first folder holding the file decides: when that copy does not load, later folders are
    // not tried.
    if (!module) return nullptr;
    LibVlcApi bound = {};
    // The order matters: the version function is called only once bound, and the rest are looked
    // up only for an accepted version. Filling a local table leaves the caller's untouched on
    // failure.
    if (Bind(module, "libvlc_get_version", &bound.get_version) &&
        kv::media::LibVlcVersionAccepted(bound.get_version()) && BindAll(module, &bound)) {
      *api = bound;
      return module;
    }
    ::FreeLibrary(module);
    return nullptr;
  }
  return nullptr;
}

bool LoadLibVlc() {
  if (gModule) return true;
  if (gTried) return false;
  gTried = true;
  // The content folder's own copy, then the install folder. No folder anyone may write to (a
  // temporary folder) is a candidate: a DLL planted there would run in the viewer.
  const CString folders[] = {GetContentFolder() + L"resources\\vlc",
                             CString(L"C:\\Program Files(x86)\\VideoLAN\\VLC")};
  // The handle is kept and not freed here, because the pointers in gApi are valid only while the
  // module stays loaded.
  gModule = LoadLibVlcFrom(folders, 2, &gApi);
  return gModule != nullptr;
}

// Testing the module keeps callers from getting the table while its pointers are still null.
const LibVlcApi* LibVlc() { return gModule ? &gApi : nullptr; }
