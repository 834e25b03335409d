/*
 * Hands out one player per view and media id and keeps it registered until its view is destroyed
 * or a walk removes it. GetPlayer records the clip's temporary path, passes the start gate, then
 * asks an extra factory and after it a built-in one. The shared state sits in one object behind a
 * critical section whose depth is counted, because walks and destruction depend on whether the
 * caller is the outermost holder. DestroyAll called deeper only queues the view, and Unlock
 * destroys the queued views at depth 1. A view's players and its temporary files are released by
 * separate calls.
 */
#include "media/MediaPlayerManager.h"

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "book/BookManagers.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaClipKinds.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayers.h"
#include "media/MediaTrace.h"
#include "platform/os/FileName.h"
#include "services/files/FileUtils.h"

namespace MediaPlayerManager {

namespace {

using PlayerMap = std::map<int, IMediaPlayer*>;

// A critical section lets its owning thread in again but does not tell how deep it is, so owner
// and depth are kept beside it; both are written only while the lock is held. walked and position
// form the single walk cursor, and position means something only while walked is not null.
struct State {
  State() { ::InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  DWORD owner = 0;
  int depth = 0;
  std::map<CWnd*, PlayerMap*> registry;
  PlayerMap* walked = nullptr;
  PlayerMap::iterator position;
  std::multimap<CWnd*, std::string> tempFiles;
  std::map<int, MediaPlayerFactory> extra;
  std::vector<CWnd*> pendingDestroy;
  int startState = 0;
  BuiltInFactories builtIn;
};

State& S() {
  static State* state = new State();  // lives to the end of the process
  return *state;
}

// Gives an empty string unless the decoder reports the whole path as converted, so DeleteTempFiles
// skips such an entry instead of deleting whatever a partial path would name.
std::wstring Wide(const std::string& path) {
  wchar_t buffer[maxFileNameChars + 1];
  bool complete = false;
  decodeUtf8FileName(path.c_str(), buffer, maxFileNameChars, &complete);
  return complete ? std::wstring(buffer) : std::wstring();
}

void DestroyNow(CWnd* view) {
  State& s = S();
  MediaTrace("MediaPlayerManager::DestroyAll step 1\n");
  auto entry = s.registry.find(view);
  if (entry == s.registry.end()) {
    MediaTrace("MediaPlayerManager::DestroyAll mediaPlayerMap empty\n");
    return;
  }
  PlayerMap* players = entry->second;
  // The entry leaves the registry before its players are deleted, so a destructor that looks the
  // view up no longer finds a map that is being torn down.
  s.registry.erase(entry);
  // A cursor into this map would point into freed memory after the delete below.
  if (s.walked == players) s.walked = nullptr;
  for (auto& [id, player] : *players) delete player;
  delete players;
  MediaTrace("MediaPlayerManager::DestroyAll\n");
}

// Asked by GetPlayer when no extra factory made a player. A factory set for tests replaces the
// real one of its family, and the default branch takes every family without a case of its own.
IMediaPlayer* CreateBuiltIn(MediaPlayParams* params, CWnd* view, const RECT* rect) {
  const BuiltInFactories& f = S().builtIn;
  switch (kv::media::FamilyOfKind(params->mediaType)) {
    case kv::media::PlayerFamily::kFlash:
      return (f.flash ? f.flash : NewMediaSWFPlayer)(params, view, rect);
    case kv::media::PlayerFamily::kHtml:
      return (f.html ? f.html : NewMediaHTMLPlayer)(params, view, rect);
    case kv::media::PlayerFamily::kAnimation:
      return (f.animation ? f.animation : NewMediaAnimationPlayer)(params, view, rect);
    default:
      return (f.audioVideo ? f.audioVideo : NewMediaWMPlayer)(params, view, rect);
  }
}

}  // namespace

LockGuard::~LockGuard() {
  if (held) ScopedUnlock(*this);
}

LockGuard& Lock(LockGuard& guard) {
  State& s = S();
  ::EnterCriticalSection(&s.lock);
  const DWORD self = ::GetCurrentThreadId();
  // Must be worked out before the two lines below, which make this thread the owner at a depth
  // above 0. At depth 0 the entry is outermost; at depth 1 or more with this thread as owner it is
  // nested.
  guard.outermost = !(s.depth > 0 && s.owner == self);
  s.owner = self;
  ++s.depth;
  guard.held = true;
  return guard;
}

void Unlock() {
  State& s = S();
  // A call without a matching Lock, or from a thread that does not own the lock, changes nothing.
  if (s.depth <= 0 || s.owner != ::GetCurrentThreadId()) return;
  // The outermost holder leaves: the views whose destruction was asked inside go now.
  while (s.depth == 1 && !s.pendingDestroy.empty()) {
    CWnd* view = s.pendingDestroy.front();
    // Taken off the queue before the players die, because their destructors may call DestroyAll
    // and append to this vector; the loop then picks up those views too. A view queued twice does
    // no harm, as the second DestroyNow finds no entry.
    s.pendingDestroy.erase(s.pendingDestroy.begin());
    DestroyNow(view);
  }
  if (--s.depth == 0) s.owner = 0;
  ::LeaveCriticalSection(&s.lock);
}

void ScopedUnlock(LockGuard& guard) {
  if (!guard.held) return;
  // Cleared first, so the guard's destructor does not leave the lock a second time after an early
  // ScopedUnlock.
  guard.held = false;
  Unlock();
}

IMediaPlayer* GetPlayer(MediaPlayParams* params, CWnd* view, const RECT* rect) {
  if (!params) return nullptr;
  LockGuard guard;
  Lock(guard);
  State& s = S();
  // Comes before the gate and the playing check, so an extracted file is recorded for deletion
  // even when this request gets no player.
  AddTempFile(params, view);
  PlayerMap*& players = s.registry[view];
  if (!players) players = new PlayerMap();
  const int id = params->annotNum;
  auto found = players->find(id);
  if (found != players->end() && found->second) {
    // A playing clip gives null before the gate is touched, so neither the record's start mode nor
    // the gate changes.
    if (found->second->IsPlaying()) return nullptr;
    if (!TakeStartMode(params)) return nullptr;
    return found->second;
  }
  // A new clip passes the gate before any factory runs, so a refused request creates no window and
  // shows no message.
  if (found == players->end() && !TakeStartMode(params)) return nullptr;
  IMediaPlayer* player = nullptr;
  auto factory = s.extra.find(params->mediaType);
  if (factory != s.extra.end() && factory->second) player = factory->second(params, view, rect);
  if (!player) player = CreateBuiltIn(params, view, rect);
  // A factory may have run a message box whose loop reached the registry: look the map up again.
  PlayerMap*& now = s.registry[view];
  if (!now) now = new PlayerMap();
  // A failed creation is not stored, so the next request for the same id tries the factories
  // again. The view may then keep an empty map, which FirstPlayer treats like no entry.
  if (player) (*now)[id] = player;
  MediaTrace("MediaPlayerManager::GetPlayer\n");
  return player;
}

IMediaPlayer* FirstPlayer(CWnd* view) {
  State& s = S();
  if (s.depth > 1) return nullptr;  // a walk inside a walk would move the outer one's cursor
  auto entry = s.registry.find(view);
  s.walked = nullptr;
  if (entry == s.registry.end() || entry->second->empty()) return nullptr;
  s.walked = entry->second;
  s.position = s.walked->begin();
  return s.position->second;
}

IMediaPlayer* NextPlayer() {
  State& s = S();
  // The end check comes before the increment, since advancing an end iterator is undefined. Once
  // the walk has run out, further calls keep answering null.
  if (!s.walked || s.depth > 1 || s.position == s.walked->end()) return nullptr;
  if (++s.position == s.walked->end()) return nullptr;
  return s.position->second;
}

IMediaPlayer* RemoveCurrentPlayer() {
  State& s = S();
  if (!s.walked || s.depth > 1 || s.position == s.walked->end()) return nullptr;
  IMediaPlayer* player = s.position->second;
  // Erasing invalidates the cursor, so the walk ends here and the caller must start again with
  // FirstPlayer to go on. The map gives up the player without deleting it.
  s.walked->erase(s.position);
  s.walked = nullptr;
  return player;
}

void AddTempFile(MediaPlayParams* params, CWnd* view) {
  if (!params || !kv::media::IsTempFile(*params)) return;
  LockGuard guard;
  Lock(guard);
  State& s = S();
  auto range = s.tempFiles.equal_range(view);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == params->filePath) return;
  s.tempFiles.emplace(view, params->filePath);
}

void DeleteTempFiles(CWnd* view) {
  LockGuard guard;
  Lock(guard);
  State& s = S();
  if (s.tempFiles.empty()) return;
  MediaTrace("tempFileList size = %d\n", (int)s.tempFiles.size());
  auto range = s.tempFiles.equal_range(view);
  for (auto it = range.first; it != range.second; ++it) {
    const std::wstring path = Wide(it->second);
    if (path.empty()) continue;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // RemoveDirectoryW removes only an empty folder, so the contents have to go first.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteFolderTree(path.c_str());
      ::RemoveDirectoryW(path.c_str());
    } else {
      ::DeleteFileW(path.c_str());
    }
  }
  s.tempFiles.erase(view);
}

void DestroyAll(CWnd* view) {
  LockGuard guard;
  Lock(guard);
  State& s = S();
  if (s.registry.empty()) return;
  if (!guard.outermost) {
    // A walk or a caller up the stack still uses these players.
    s.pendingDestroy.push_back(view);
    return;
  }
  DestroyNow(view);
}

bool TakeStartMode(MediaPlayParams* params) {
  State& s = S();
  // The record gets the state as it was before this request. From the start, a first refused
  // request writes 0 and leaves the gate at 1, a second writes 1, and after ArmFirstPlay each
  // request writes 3 and passes. State 3 is not used up by passing.
  if (params) kv::media::StartMode(*params) = s.startState;
  if (s.startState == 3) return true;
  s.startState = 1;
  return false;
}

void ArmFirstPlay() {
  LockGuard guard;
  Lock(guard);
  S().startState = 3;
}

int StartState() { return S().startState; }

void RegisterFactory(int kind, MediaPlayerFactory factory) {
  LockGuard guard;
  Lock(guard);
  // Replaces an earlier factory for the kind. Null is accepted and sends the kind back to the
  // built-in families, since GetPlayer tests the pointer.
  S().extra[kind] = factory;
}

void SetBuiltInFactories(const BuiltInFactories& factories) {
  LockGuard guard;
  Lock(guard);
  S().builtIn = factories;
}

void ResetForTests() {
  LockGuard guard;
  Lock(guard);
  State& s = S();
  for (auto& [view, players] : s.registry) {
    for (auto& [id, player] : *players) delete player;
    delete players;
  }
  s.registry.clear();
  s.walked = nullptr;
  // Only the list is dropped; the files themselves stay on disk.
  s.tempFiles.clear();
  s.extra.clear();
  s.pendingDestroy.clear();
  s.startState = 0;
  s.builtIn = BuiltInFactories();
}

}  // namespace MediaPlayerManager

namespace {

class ManagerForBooks : public BookMediaPlayers {
public:
  void ArmFirstPlay() override { MediaPlayerManager::ArmFirstPlay(); }
  void PrepareLinkMedia(LinkMedia* media, LPCWSTR tempFolder) override {
    if (!media || !tempFolder) return;
    // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units, so this holds maxFileNameChars units and a terminator.
    char folder[maxFileNameChars * 3 + 1];
    const int n = encodeUtf8FileName(tempFolder, (int)wcslen(tempFolder), folder, sizeof folder);
    if (n < 0) return;
    kv::media::PrepareLinkMedia(media, std::string(folder, (size_t)n));
  }
};

}  // namespace

BookMediaPlayers* GetBookMediaPlayers() {
  static ManagerForBooks players;
  return &players;
}
