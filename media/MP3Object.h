// The back end that plays sound through a DirectShow filter graph in the viewer's own process:
// used for hidden MP3 clips without controls. Volume 0-100 on a logarithmic scale (60 dB per
// decade below full volume).
//
// The clip's graph lives on a thread of its own, in that thread's apartment with its own message
// loop: the thread makes the graph, renders the file, runs, pauses and stops it and releases it.
// The object hands it requests and waits for each within a bound (DirectShowBounds); a request
// that takes longer (under Wine a cut file can keep RenderFile waiting for data that never
// comes) fails the clip clearly: the object reports failure from then on and gives the thread
// up. Such a thread ends by itself, releasing its graph, whenever its call returns; the process
// may end before that. Its window is only where the thread posts the graph's events.
#pragma once

#include <memory>
#include <string>

#include "media/MediaLevels.h"
#include "media/MediaObject.h"
#include "platform/mfc/window/CWnd.h"

// How long the object waits for its graph's thread, in ms: to load DirectShow and make the graph
// (the first of a process loads the system's media framework: up to 4 s measured under Wine), to
// render a file, and for every other request. Tests lower them.
struct DirectShowBounds {
  unsigned long loadMs = 15000;
  unsigned long renderMs = 10000;
  unsigned long requestMs = 5000;
};
extern DirectShowBounds g_directShowBounds;

// The graph threads of this process still running, given up ones included.
int MP3ObjectGraphThreads();

// Ends the process at once with the code when a graph thread that was given up is still inside
// its call after a grace of 4 s; otherwise returns. Under Wine the library teardown of an ordinary exit
// crashed the process (a segmentation fault after main) while a media framework pipeline was still waiting
// inside a render; a process ending this way skips that teardown. Programs call it last, after
// their own cleanup.
void EndProcessIfRendersStuck(unsigned code);

class MP3Object : public CWnd, public MediaObject {
public:
  // The segment range to play in ms (0 and 0: the whole clip); a start below 100 ms is 0 and an
  // end from 1 to 99 ms is 100.
  MP3Object(HWND owner, int startMs, int endMs);
  ~MP3Object() override;

  bool Create(HWND parent, const RECT* rect, int mediaId) override;
  void Close() override;
  bool SetFile(CString path) override;
  int Play() override;
  int Stop() override;
  int StopAtEnd() override;
  void Pause() override;
  CString GetFile() override { return clipPath; }
  int GetState() override { return state; }
  void SetRepeatCount(int count) override;
  void SetPlayDuration(double) override {}
  int GetMaxVolume() override { return 100; }
  int GetVolume() override { return volume; }
  void SetVolume(int volume) override;
  double GetRate() override;
  void SetRate(double rate) override;
  void SetRect(const RECT* rect, bool repaint) override;
  void GetRect(RECT* out) override;
  void Refresh(bool visible) override;
  bool IsVisible() override;
  void Seek(double seconds, bool refreshWhenPaused) override;
  double GetPosition() override;
  bool IsMuted() override { return muted; }
  void SetMute(bool mute) override;
  void SetControlsMode(int) override {}
  bool GetDuration(double* out) override;
  // Why the last SetFile did not open the clip ("" after one that did): an MP4 that is not whole
  // says which box broke, and never reached the media framework.
  const std::string& FileError() const { return fileError; }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg LRESULT OnGraphEvent(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  struct GraphThread;
  // Sends a request to the graph's thread and waits for it within the bound; false when it
  // failed or did not come back in time (the clip is then given up). Without a thread: false.
  // The work may leave a number for the answer.
  template <class Work>
  bool Ask(unsigned long boundMs, Work work, double* number = nullptr);
  // Waits for the handle within the bound, taking the messages other threads send to this one.
  static bool WaitFor(void* handle, unsigned long boundMs);
  // The thread took too long: the clip is failed and the thread left to end by itself.
  void GiveUp();
  // The sync position moved on by the time played at the rate, when playing.
  void AdvanceSync();

  std::shared_ptr<GraphThread> graph;
  bool opened = false;
  long long duration = 0;  // 100-nanosecond units
  bool muted = false;
  int volume = 100;
  double rate = 1.0;
  double syncPosition = 0;  // seconds
  long syncClock = 0;       // ms
  int repeatCount = 1;
  int playCount = 0;
  int state = kMediaStateClosed;
  kv::media::ClipRange range;
  CString clipPath;
  HWND notifyWindow = nullptr;
  int mediaId = 0;
  std::string fileError;
};
