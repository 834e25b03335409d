// The auto-play list, which reads a book aloud page by page: the audio of each page's Screen
// annotations in page order, and a one-second wait on a page without audio. It drives the
// page window through a small host interface (the link layer gives it the book and its view),
// so its rules run without a window.
#pragma once

#include <cstdint>
#include <vector>

class LinkAction;

// Codes of the book's notification message that the list sends and posts.
enum AutoPlayCode {
  kAutoPlayPlay = 18,
  kAutoPlayStopMedia = 20,
  kAutoPlayWaitEnded = 21,
  kAutoPlayEnded = 57,
  kAutoPlayMediaStopped = 251,
  kAutoPlayPause = 253,
  kAutoPlayResume = 254,
};

// The wait timer's id carries the page in its low 24 bits.
const unsigned kAutoPlayTimerBase = 0x06000000;
inline unsigned AutoPlayTimerId(int page) { return (unsigned)page | kAutoPlayTimerBase; }
inline int AutoPlayTimerPage(unsigned id) { return (int)(id & 0xFFFFFF); }

// A Screen annotation of a page as the list considers it.
struct AutoPlayScreen {
  int objNum = 0;
  bool disableAutoplay = false;  // "TAVRO_DISABLE_AUTOPLAY"
  LinkAction* action = nullptr;  // the main action; the list takes its own reference
};

class AutoPlayHost {
public:
  virtual ~AutoPlayHost() = default;
  // The book has a view adaptor (without one every operation does nothing).
  virtual bool HasView() = 0;
  virtual int PageCount() = 0;
  // The Screen annotations of a page, in the page's order, read under the page's lock.
  virtual void ScreenAnnots(int page, std::vector<AutoPlayScreen>* out) = 0;
  virtual bool IsPageVisible(int page) = 0;
  virtual void TurnToPage(int page) = 0;
  virtual void GetSpreadPages(int* first, int* last) = 0;
  virtual intptr_t Send(int code, intptr_t value) = 0;
  virtual void Post(int code, intptr_t value) = 0;
  // A one-shot timer of 1000 ms on the host window.
  virtual void SetWaitTimer(unsigned id) = 0;
  // Stops every player of the host window (under the player manager's lock).
  virtual void StopHostPlayers() = 0;
};

// Whether a main action is audio the list plays: a rendition action whose media file's content
// type contains "audio" or "mp3".
bool IsAutoPlayAudio(LinkAction* action);

struct CAutoPlayListEntry {
  // Takes one reference on action (null for a page without audio) and spans the pages of the
  // action's subtitle entries.
  CAutoPlayListEntry(int page, int media, LinkAction* action);
  ~CAutoPlayListEntry();
  CAutoPlayListEntry(const CAutoPlayListEntry&) = delete;
  CAutoPlayListEntry& operator=(const CAutoPlayListEntry&) = delete;

  int page;
  int media;
  int firstPage, lastPage;
  int currentPage;
  LinkAction* action;
  int skip = 0;
};

class CAutoPlayList {
public:
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

  // The entries of every page of the host's book.
  explicit CAutoPlayList(AutoPlayHost* host);
  ~CAutoPlayList();
  CAutoPlayList(const CAutoPlayList&) = delete;
  CAutoPlayList& operator=(const CAutoPlayList&) = delete;

  int Start(int page, bool restart);
  int PlayCurrent();
  int Next();
  int Stop();
  int StopCurrentMedia();
  void StopAll();
  int Pause();
  int Resume();
  int IsCurrentPageShown();
  int IsCurrentMedia(int media) const;
  int SetCurrentPage(int page);
  int SeekToMedia(int media);

  int GetSize() const { return (int)entries.size(); }
  CAutoPlayListEntry* GetAt(int i) const { return i >= 0 && i < GetSize() ? entries[i] : nullptr; }
  CAutoPlayListEntry* Current() const { return GetAt(currentIndex); }
  int currentIndex = -1;
  int state = kStopped;

private:
  AutoPlayHost* host;
  std::vector<CAutoPlayListEntry*> entries;
};

// The selected subtitle index of a rendition action (-1 for other actions) and its setter
// (with the start index too when both is set).
int SelectedSubtitle(LinkAction* action);
void SelectSubtitle(LinkAction* action, int index, bool startToo);
