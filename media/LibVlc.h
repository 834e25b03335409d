// libvlc, loaded at run time when the viewer finds it: the functions the libvlc back end calls,
// bound once per process by LoadLibVlc. The library is taken only by its full path from a folder
// that holds it, and its own dependencies are looked for beside it, so that no folder without
// libvlc ever joins the process's DLL search path.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/mfc/base/CString.h"

// Opaque libvlc handles.
struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;
struct libvlc_event_manager_t;
struct libvlc_event_t {
  int type;
  void* p_obj;
};
using libvlc_callback_t = void (*)(const libvlc_event_t*, void*);

// The events the back end listens to.
constexpr int kVlcEventPlaying = 260;
constexpr int kVlcEventPaused = 261;
constexpr int kVlcEventStopped = 262;
constexpr int kVlcEventEndReached = 265;

// libvlc's player states.
enum LibVlcState {
  kVlcNothing,
  kVlcOpening,
  kVlcBuffering,
  kVlcPlaying,
  kVlcPaused,
  kVlcStopped,
  kVlcEnded,
  kVlcError
};

struct LibVlcApi {
  const char* (*get_version)();
  libvlc_instance_t* (*new_instance)(int argc, const char* const* argv);  // libvlc_new
  void (*release)(libvlc_instance_t*);
  void (*retain)(libvlc_instance_t*);
  void (*log_set)(libvlc_instance_t*, void*, void*);
  libvlc_media_t* (*media_new_path)(libvlc_instance_t*, const char*);
  void (*media_release)(libvlc_media_t*);
  char* (*media_get_mrl)(libvlc_media_t*);
  int64_t (*media_get_duration)(libvlc_media_t*);
  void (*media_add_option)(libvlc_media_t*, const char*);
  libvlc_media_player_t* (*media_player_new)(libvlc_instance_t*);
  libvlc_media_player_t* (*media_player_new_from_media)(libvlc_media_t*);
  void (*media_player_release)(libvlc_media_player_t*);
  void (*media_player_retain)(libvlc_media_player_t*);
  void (*media_player_set_media)(libvlc_media_player_t*, libvlc_media_t*);
  void (*media_player_set_hwnd)(libvlc_media_player_t*, void*);
  int (*media_player_play)(libvlc_media_player_t*);
  void (*media_player_set_pause)(libvlc_media_player_t*, int);
  void (*media_player_stop)(libvlc_media_player_t*);
  int (*media_player_is_playing)(libvlc_media_player_t*);
  int (*media_player_get_state)(libvlc_media_player_t*);
  int (*media_player_is_seekable)(libvlc_media_player_t*);
  int64_t (*media_player_get_time)(libvlc_media_player_t*);
  void (*media_player_set_time)(libvlc_media_player_t*, int64_t);
  float (*media_player_get_position)(libvlc_media_player_t*);
  void (*media_player_set_position)(libvlc_media_player_t*, float);
  float (*media_player_get_rate)(libvlc_media_player_t*);
  int (*media_player_set_rate)(libvlc_media_player_t*, float);
  int (*audio_get_mute)(libvlc_media_player_t*);
  void (*audio_set_mute)(libvlc_media_player_t*, int);
  int (*audio_get_volume)(libvlc_media_player_t*);
  int (*audio_set_volume)(libvlc_media_player_t*, int);
  void (*video_set_mouse_input)(libvlc_media_player_t*, unsigned);
  void (*video_set_key_input)(libvlc_media_player_t*, unsigned);
  int (*video_get_height)(libvlc_media_player_t*, unsigned);
  int (*video_get_width)(libvlc_media_player_t*, unsigned);
  void (*video_set_scale)(libvlc_media_player_t*, float);
  libvlc_event_manager_t* (*media_player_event_manager)(libvlc_media_player_t*);
  int (*event_attach)(libvlc_event_manager_t*, int, libvlc_callback_t, void*);
  void (*event_detach)(libvlc_event_manager_t*, int, libvlc_callback_t, void*);
};

// The number of functions bound after the version check.
constexpr int kLibVlcBoundFunctions = 39;

// Loads and binds libvlc once per process from the first candidate folder that holds libvlc.dll:
// the content folder's "resources\vlc", then the usual install folder. Later calls answer whether
// it is loaded without trying again.
bool LoadLibVlc();
// The bound functions; null until LoadLibVlc succeeded.
const LibVlcApi* LibVlc();

// The work of LoadLibVlc for given folders (tests use it directly): the module and the bound
// functions of the first folder that holds libvlc.dll, when it is 2.2 or later and has every
// function; null otherwise (the library freed again).
HMODULE LoadLibVlcFrom(const CString* folders, int count, LibVlcApi* api);
