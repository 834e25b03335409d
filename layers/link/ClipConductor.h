// The link layer's conductor of the page's media clips: it turns play, pause, stop and rate
// requests into player operations, decides which other clips stop (exclusive and full-screen
// play, popup page players), remembers clips that play only once, switches posters, follows
// subtitles, locks the page window for a clip's lock duration and answers the players' reports.
// It reaches the players and the page window through two small interfaces, so its decisions run
// with fake players; the layer gives it the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layers/link/LinkLayerRules.h"

class CAutoPlayList;
class LinkAction;
class MediaPlayParams;

namespace kv::link {

// One player of the host window, as the conductor drives it.
class ClipPlayer {
public:
  virtual ~ClipPlayer() = default;
  virtual MediaPlayParams* Params() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual double Rate() = 0;
  virtual void SetRate(double rate) = 0;
  virtual double Position() = 0;
  virtual void Seek(double seconds) = 0;
  virtual void Load() = 0;
  virtual void Show(bool show, bool keepPlaying) = 0;
  virtual bool DrawnOnPage() = 0;
  // A Windows Media back-end player (audio and video in a media frame).
  virtual bool MediaBackend() = 0;
  // A code on the player's own window, sent or posted.
  virtual void SendToWindow(int code, intptr_t value) = 0;
  virtual void PostToWindow(int code, intptr_t value) = 0;
};

struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// The page window and its book as the conductor needs them.
class ClipHost {
public:
  virtual ~ClipHost() = default;
  // The window's players in the manager's order, taken under the manager's lock.
  virtual std::vector<ClipPlayer*> Players() = 0;
  // Removes a player from the manager and deletes it.
  virtual void DeletePlayer(ClipPlayer* player) = 0;
  // The manager's player for the record (made when it has none); null when none could be had.
  virtual ClipPlayer* GetPlayer(MediaPlayParams* record) = 0;
  virtual bool IsPageVisible(int page) = 0;
  virtual bool TurningPage() = 0;
  virtual int CurrentPage() = 0;
  virtual void GoToPage(int page) = 0;
  virtual void TurnToPage(int page) = 0;
  // Through the view adaptor.
  virtual intptr_t Send(int code, intptr_t value) = 0;
  virtual void Post(int code, intptr_t value) = 0;
  // To the outermost full-screen page window of the chain (the host itself when it is one).
  virtual void SendFullScreenTop(int code, intptr_t value) = 0;
  // The media of the clip's annotation's concurrent and next lists.
  virtual void LinkedMedia(MediaPlayParams* record, std::vector<int>* concurrent, std::vector<int>* next) = 0;
  // The clip's annotation takes an appearance name ("N1"); its changes are flushed.
  virtual void SetAppearance(MediaPlayParams* record, const char* name) = 0;
  // The clip's annotation stops (playing) or starts again being drawn while its clip plays.
  virtual void MarkPlaying(MediaPlayParams* record, bool playing) = 0;
  // Disables the window and starts the timer that enables it again.
  virtual void LockWindow(unsigned timerId, int periodMs) = 0;
  virtual void InvalidateMediaArea(MediaPlayParams* record) = 0;
  // The clip's rectangle in client pixels.
  virtual ClipRect MediaClientRect(MediaPlayParams* record) = 0;
  // Fills a record that has no page yet from its annotation.
  virtual void FillRecordPlace(MediaPlayParams* record) = 0;
  // The sticker player of a clip drawn on the page.
  virtual bool HasZipPlayer(int media) = 0;
  virtual void AddZipPlayer(ClipPlayer* player) = 0;
  virtual void RemoveZipPlayer(int media) = 0;
  // A popup page player's document beside the book exists (else the user was told).
  virtual bool CheckPagePlayerDocument(MediaPlayParams* record) = 0;
  // The client rectangle of the annotation named name (a controller bar's place): on that page
  // (its place in the page image at the current resolution when the page is not visible), or
  // on the visible pages in order (page 0). False when none is found.
  virtual bool NamedAnnotRect(const std::string& name, int page, ClipRect* out) = 0;
  // Asks the controller window (the owner of the enclosing full-screen frame) to place the
  // record's bar, in this window's client coordinates; false without one.
  virtual bool AskControllerWindow(MediaPlayParams* record, ClipRect* out) = 0;
  // The pointer's hover leaves the clip when it is on it.
  virtual void LeaveHover(int media) = 0;
  virtual void Wait(int ms) = 0;
};

class ClipConductor {
public:
  ClipConductor(ClipHost* host, const LinkLayerSettings* settings) : host(host), settings(settings) {}

  // Before a request plays an annotation's clip: -1 to go on, else the request's answer (the
  // clip plays already, or a paused clip with controller type 2 was resumed).
  int PlayRequest(int media);
  // 254 (start or resume) and 255 (start anew) with the clip's play record.
  int Start(int code, MediaPlayParams* record);
  int Resume(int media);                           // 252
  int Pause(int media);                            // 253
  int StopRequest(int media);                      // 20, 65
  int Stopped(int media);                          // 251
  int Opened(int media);                           // 205
  int Ended(int media);                            // 206
  int Started(int media);                          // 201
  int FullScreenStopped(MediaPlayParams* record);  // 180
  int FullScreenStarts(MediaPlayParams* record);   // 181
  int ResetSubtitles(MediaPlayParams* record);     // 184
  int FollowSubtitle(MediaPlayParams* record);     // 185
  int SubtitleEnds(MediaPlayParams* record);       // 192
  int SubtitleBegins(MediaPlayParams* record);     // 193
  int SetRate(int code, MediaPlayParams* record);  // 194, 195, 196
  // 191: writes the client rectangle into the record (empty: hide) and answers 1.
  int Place(MediaPlayParams* record, bool suspended);
  // Stops and deletes the players of a clip (media 0 with a record: tidies after a pause).
  void StopMedia(int media, MediaPlayParams* record);

  std::map<int, int> playedOnce;  // media -> page
  std::map<int, int> mediaRates;  // media -> page * 1000 + rate
  CAutoPlayList* autoPlay = nullptr;
  int bgmAnnot = 0;
  int* enableCount = nullptr;

private:
  ClipPlayer* FirstPlayerOf(int media);
  bool AutoPlaying() const;
  bool AutoPlayingThis(int media) const;
  ClipHost* host;
  const LinkLayerSettings* settings;
};

// Both are rendition actions of the same annotation and a has subtitle entries on more than one
// page.
bool IsSameMultiPageRendition(LinkAction* a, LinkAction* b);
// The clip's page is shown, or (a hidden-window rendition with subtitle entries) one of its
// subtitle pages is.
bool IsMediaOnShownPage(MediaPlayParams* record, const std::function<bool(int page)>& shown);
// The bounding box (PDF units: x1 y1 x2 y2) of a subtitle entry's points; false without points.
bool SubtitleBounds(LinkAction* action, int entry, double* box);

}  // namespace kv::link
