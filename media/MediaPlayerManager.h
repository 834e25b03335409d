// The process-wide registry of media players: per view window, the player of each clip (keyed by
// the record's media id), the temporary files and folders extracted for the view's clips, extra
// factories by clip kind, and the start gate that keeps clips from starting before a book or a
// link layer exists. One re-entrant lock guards it all; the walks over a view's players share one
// cursor, so only the outermost holder of the lock walks or changes the registry.
#pragma once

#include <windows.h>

#include "media/IMediaPlayer.h"

class CWnd;
class MediaPlayParams;

namespace MediaPlayerManager {

// A scope guard on the manager's lock: Lock fills it, its end (or ScopedUnlock) leaves.
struct LockGuard {
  LockGuard() = default;
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard();
  bool held = false;
  // This entry is the thread's first: it may walk and change the registry.
  bool outermost = false;
};

// The player registered for the view and the record's media id, or a new one of the clip's
// family; null when that player is playing, while the start gate is not armed, or when no player
// could be made (its factory showed why). Records a temporary playPath for the view.
IMediaPlayer* GetPlayer(MediaPlayParams* params, CWnd* view, const RECT* rect);

// A walk over the view's players in media-id order; the caller holds the lock as its outermost
// holder (a walk inside a walk gets null). RemoveCurrentPlayer takes the player at the walk's
// position out of the registry (the caller deletes it) and ends the walk.
IMediaPlayer* FirstPlayer(CWnd* view);
IMediaPlayer* NextPlayer();
IMediaPlayer* RemoveCurrentPlayer();

LockGuard& Lock(LockGuard& guard);
void Unlock();
void ScopedUnlock(LockGuard& guard);

// Records the record's playPath for deletion with the view when it is a temporary file, once per
// view and path.
void AddTempFile(MediaPlayParams* params, CWnd* view);
// Deletes the files and folders recorded for the view (missing ones are skipped) and forgets them.
void DeleteTempFiles(CWnd* view);
// Deletes every player of the view and its entry (temporary files stay). Asked while a walk or
// another holder of the lock is under way, it waits until the outermost holder leaves.
void DestroyAll(CWnd* view);

// True when the start gate is armed; otherwise marks it refused (1) and answers false.
bool TakeStartMode(MediaPlayParams* params);
// Arms the start gate for the rest of the process (a book or a page link layer exists).
void ArmFirstPlay();
// 0 at start, 1 after a refused request, 3 once armed.
int StartState();

// A factory of the link layer's own for a clip kind, asked before the built-in families.
void RegisterFactory(int kind, MediaPlayerFactory factory);

// For tests: the built-in factories by family (null: the real ones), and a fresh manager (every
// player deleted, the lists emptied, the gate at 0).
struct BuiltInFactories {
  MediaPlayerFactory audioVideo = nullptr, flash = nullptr, html = nullptr, animation = nullptr;
};
void SetBuiltInFactories(const BuiltInFactories& factories);
void ResetForTests();

}  // namespace MediaPlayerManager

class BookMediaPlayers;
// The manager as the book reaches it: arming the start gate and preparing a media action's play
// record (the clip extracted into the book's temporary folder).
BookMediaPlayers* GetBookMediaPlayers();
