// A libvlc.dll for the tests of the libvlc back end (Debian has no Windows libvlc). It exports the
// version and every function the viewer binds, records each call by name (with its text argument
// where there is one), keeps a player's state, and sends the player's events from a thread of its
// own as libvlc does: Playing on play and on resuming, Paused, Stopped on stop; the tests fire
// any other event (EndReached, an unexpected Stopped) with kv_test_vlc_fire.
// Built three times: "3.0.18 Test" with every export, "2.1.5 Test" (too old), and "3.0.18 Test"
// without libvlc_video_set_scale (partial).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

// extern "C" exports the plain names, by which a program looks up the functions at run time.
#define VLC_EXPORT extern "C" __declspec(dllexport)

namespace {

// Guards gCalls: an event callback runs on another thread and may call the exports from there.
CRITICAL_SECTION gLock;
// The constructor runs while the DLL is loaded, before a caller can reach an export that enters
// the lock.
struct LockInit {
  LockInit() { ::InitializeCriticalSection(&gLock); }
} gLockInit;

// kv_test_vlc_calls hands out a pointer into this string, so a test must copy the text before the
// next recorded call or clear.
std::string gCalls;
void Call(const std::string& text) {
  ::EnterCriticalSection(&gLock);
  gCalls += text;
  gCalls += '\n';
  ::LeaveCriticalSection(&gLock);
}

// Only the two leading fields of libvlc's event; the data that follows them there is absent, so a
// callback may read no more than type and object.
struct Event {
  int type;
  void* object;
};
using Callback = void (*)(const Event*, void*);
struct Listener {
  int type;
  Callback callback;
  void* data;
};

// The count starts at 1 for the caller of libvlc_new; each retain needs a release of its own.
struct Instance {
  int references = 1;
};
struct Media {
  std::string path;
};
// Also serves as its own event manager, so the listeners live and die with the player.
struct Player {
  int state = 0;  // libvlc's: 0 nothing, 3 playing, 4 paused, 5 stopped, 6 ended
  int volume = 100;
  int mute = 0;
  float rate = 1.0f;
  int64_t time = 1500;
  Listener listeners[16] = {};
  int listenerCount = 0;
};
// The player made last, which the kv_test_vlc_ functions act on; null once that one is released.
Player* gLastPlayer = nullptr;

struct Firing {
  Player* player;
  int type;
};

// Runs the callbacks in the order they were attached. The count is read anew on each turn and
// detaching moves no slot, so a callback may detach a listener during the loop.
DWORD WINAPI FireThread(LPVOID data) {
  Firing* firing = static_cast<Firing*>(data);
  Event event = {firing->type, firing->player};
  for (int i = 0; i < firing->player->listenerCount; ++i) {
    const Listener& listener = firing->player->listeners[i];
    if (listener.type == firing->type && listener.callback) listener.callback(&event, listener.data);
  }
  return 0;
}

// The event from another thread, as libvlc sends it; returns when it was handled.
void Fire(Player* player, int type) {
  if (!player) return;
  // May live on the stack because the wait below has no time limit. For the same reason a callback
  // must not wait for the calling thread, for example by sending a message to one of its windows.
  Firing firing = {player, type};
  HANDLE thread = ::CreateThread(nullptr, 0, FireThread, &firing, 0, nullptr);
  if (thread) {
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
  }
}

}  // namespace

VLC_EXPORT const char* libvlc_get_version() {
  Call("libvlc_get_version");
  return KV_TEST_VLC_VERSION;
}
// The calls recorded so far, one a line; cleared by kv_test_vlc_clear.
VLC_EXPORT const char* kv_test_vlc_calls() { return gCalls.c_str(); }
VLC_EXPORT void kv_test_vlc_clear() { gCalls.clear(); }
// Sends the event without touching the state; a test that wants both to agree calls
// kv_test_vlc_set_state first.
VLC_EXPORT void kv_test_vlc_fire(int type) { Fire(gLastPlayer, type); }
// Changes what the getters report and sends no event.
VLC_EXPORT void kv_test_vlc_set_state(int state) {
  if (gLastPlayer) gLastPlayer->state = state;
}

VLC_EXPORT Instance* libvlc_new(int argc, const char* const* argv) {
  std::string text = "libvlc_new";
  // Arguments follow the name, each after a blank: "--a" and "--b" give "libvlc_new --a --b".
  for (int i = 0; i < argc; ++i) text += std::string(" ") + argv[i];
  Call(text);
  return new Instance;
}
VLC_EXPORT void libvlc_release(Instance* instance) {
  Call("libvlc_release");
  if (instance && --instance->references == 0) delete instance;
}
VLC_EXPORT void libvlc_retain(Instance* instance) {
  Call("libvlc_retain");
  if (instance) ++instance->references;
}
VLC_EXPORT void libvlc_log_set(Instance*, void*, void*) { Call("libvlc_log_set"); }
VLC_EXPORT Media* libvlc_media_new_path(Instance*, const char* path) {
  Call(std::string("libvlc_media_new_path ") + path);
  // A path with "missing" anywhere in it stands for a file that cannot be opened; the call is
  // recorded all the same.
  if (std::strstr(path, "missing")) return nullptr;
  return new Media{path};
}
VLC_EXPORT void libvlc_media_release(Media* media) {
  Call("libvlc_media_release");
  delete media;
}
VLC_EXPORT const char* libvlc_media_get_mrl(Media* media) {
  Call("libvlc_media_get_mrl");
  static std::string mrl;
  mrl = "file:///" + media->path;
  return mrl.c_str();
}
VLC_EXPORT int64_t libvlc_media_get_duration(Media*) {
  Call("libvlc_media_get_duration");
  return 2000;
}
VLC_EXPORT void libvlc_media_add_option(Media*, const char*) { Call("libvlc_media_add_option"); }
VLC_EXPORT Player* libvlc_media_player_new(Instance*) {
  Call("libvlc_media_player_new");
  return gLastPlayer = new Player;
}
// The player keeps no reference to the media, so the caller may release the media at once.
VLC_EXPORT Player* libvlc_media_player_new_from_media(Media*) {
  Call("libvlc_media_player_new_from_media");
  return gLastPlayer = new Player;
}
VLC_EXPORT void libvlc_media_player_release(Player* player) {
  Call("libvlc_media_player_release");
  // Releasing an older player leaves the newest as the target of the test functions.
  if (gLastPlayer == player) gLastPlayer = nullptr;
  delete player;
}
VLC_EXPORT void libvlc_media_player_retain(Player*) { Call("libvlc_media_player_retain"); }
VLC_EXPORT void libvlc_media_player_set_media(Player*, Media*) { Call("libvlc_media_player_set_media"); }
VLC_EXPORT void libvlc_media_player_set_hwnd(Player*, void* window) {
  Call(window ? "libvlc_media_player_set_hwnd window" : "libvlc_media_player_set_hwnd null");
}
VLC_EXPORT int libvlc_media_player_play(Player* player) {
  Call("libvlc_media_player_play");
  // Set before the event, so a callback that asks for the state already sees 3. The event has been
  // handled when play returns.
  player->state = 3;
  Fire(player, 260);
  return 0;
}
VLC_EXPORT void libvlc_media_player_set_pause(Player* player, int pause) {
  Call(pause ? "libvlc_media_player_set_pause 1" : "libvlc_media_player_set_pause 0");
  // Any value but 0 pauses: state 4 and event 261. 0 gives state 3 and event 260, whatever the
  // state was before.
  player->state = pause ? 4 : 3;
  Fire(player, pause ? 261 : 260);
}
VLC_EXPORT void libvlc_media_player_stop(Player* player) {
  Call("libvlc_media_player_stop");
  // Read before the state is overwritten. From 3, 4 or 6 a stop sends 262; a player never started
  // (0) or already stopped (5) sends nothing.
  bool was = player->state != 5 && player->state != 0;
  player->state = 5;
  if (was) Fire(player, 262);
}
VLC_EXPORT int libvlc_media_player_is_playing(Player* player) {
  Call("libvlc_media_player_is_playing");
  return player->state == 3;
}
VLC_EXPORT int libvlc_media_player_get_state(Player* player) {
  Call("libvlc_media_player_get_state");
  return player->state;
}
VLC_EXPORT int libvlc_media_player_is_seekable(Player*) {
  Call("libvlc_media_player_is_seekable");
  return 1;
}
// The time does not advance while playing: it is 1500 until set_time stores another value.
VLC_EXPORT int64_t libvlc_media_player_get_time(Player* player) {
  Call("libvlc_media_player_get_time");
  return player->time;
}
VLC_EXPORT void libvlc_media_player_set_time(Player* player, int64_t time) {
  Call("libvlc_media_player_set_time " + std::to_string(time));
  player->time = time;
}
// A fixed answer, independent of the time and of set_position.
VLC_EXPORT float libvlc_media_player_get_position(Player*) {
  Call("libvlc_media_player_get_position");
  return 0.5f;
}
VLC_EXPORT void libvlc_media_player_set_position(Player*, float) { Call("libvlc_media_player_set_position"); }
VLC_EXPORT float libvlc_media_player_get_rate(Player* player) {
  Call("libvlc_media_player_get_rate");
  return player->rate;
}
VLC_EXPORT int libvlc_media_player_set_rate(Player* player, float rate) {
  Call("libvlc_media_player_set_rate");
  player->rate = rate;
  return 0;
}
VLC_EXPORT int libvlc_audio_get_mute(Player* player) {
  Call("libvlc_audio_get_mute");
  return player->mute;
}
VLC_EXPORT void libvlc_audio_set_mute(Player* player, int mute) {
  Call("libvlc_audio_set_mute");
  player->mute = mute;
}
VLC_EXPORT int libvlc_audio_get_volume(Player* player) {
  Call("libvlc_audio_get_volume");
  return player->volume;
}
VLC_EXPORT int libvlc_audio_set_volume(Player* player, int volume) {
  Call("libvlc_audio_set_volume " + std::to_string(volume));
  player->volume = volume;
  return 0;
}
VLC_EXPORT void libvlc_video_set_mouse_input(Player*, unsigned on) {
  Call("libvlc_video_set_mouse_input " + std::to_string(on));
}
VLC_EXPORT void libvlc_video_set_key_input(Player*, unsigned on) {
  Call("libvlc_video_set_key_input " + std::to_string(on));
}
// With the width below, a fixed picture of 640 x 360 for any player and video number.
VLC_EXPORT int libvlc_video_get_height(Player*, unsigned) {
  Call("libvlc_video_get_height");
  return 360;
}
VLC_EXPORT int libvlc_video_get_width(Player*, unsigned) {
  Call("libvlc_video_get_width");
  return 640;
}
#ifndef KV_TEST_VLC_PARTIAL
// In the partial build this name is not exported, so a lookup by name fails while the others
// succeed.
VLC_EXPORT void libvlc_video_set_scale(Player*, float) { Call("libvlc_video_set_scale"); }
#endif
// The manager is the player itself, which is why attach and detach take a Player.
VLC_EXPORT void* libvlc_media_player_event_manager(Player* player) {
  Call("libvlc_media_player_event_manager");
  return player;
}
VLC_EXPORT int libvlc_event_attach(Player* manager, int type, Callback callback, void* data) {
  Call("libvlc_event_attach " + std::to_string(type));
  // Detached slots are not used again, so the 16 count every attach in a player's life.
  if (manager->listenerCount < 16) manager->listeners[manager->listenerCount++] = {type, callback, data};
  return 0;
}
VLC_EXPORT void libvlc_event_detach(Player* manager, int type, Callback callback, void* data) {
  Call("libvlc_event_detach " + std::to_string(type));
  for (int i = 0; i < manager->listenerCount; ++i) {
    Listener& listener = manager->listeners[i];
    // Type, callback and data must all match. The slot is emptied, not removed, so the others keep
    // their index.
    if (listener.type == type && listener.callback == callback && listener.data == data)
      listener.callback = nullptr;
  }
}
