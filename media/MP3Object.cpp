#include "media/MP3Object.h"

// After the class library's headers: DirectShow's header brings macros (SubclassWindow) and, unless
// told not to, deprecations of the C library's string functions.
#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "media/MediaBackendChoice.h"
#include "media/MediaClipFile.h"
#include "media/MediaClock.h"
#include "media/MediaPositionClock.h"
#include "media/MediaText.h"
#include "media/MediaTrace.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/AfxMsgMap.h"

using namespace kv::media;

DirectShowBounds g_directShowBounds;

namespace {

std::atomic<int> g_graphThreads{0};
// Threads given up while still inside a call.
std::atomic<int> g_stuckThreads{0};

// How long the end of a process waits for given-up threads to finish their call.
constexpr DWORD kStuckGraceMs = 4000;

// A graph thread's course: running, given up while running, ended.
enum ThreadPhase : int { kRunning, kGivenUp, kEnded };

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The clip's graph: made, used and released on its thread only.
struct Graph {
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  IBasicAudio* audio = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaPosition* position = nullptr;
  bool rendered = false;

  ~Graph() { Free(); }

  bool Make() {
    if (FAILED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&builder))))
      return false;
    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    return control && events;
  }

  void Free() {
    if (control && rendered) control->Stop();
    rendered = false;
    Release(position);
    Release(seeking);
    Release(audio);
    Release(events);
    Release(control);
    Release(builder);
  }
};

// A request to the graph's thread. The object may stop waiting for it: what the thread writes
// lives here, never in the object.
struct Request {
  std::function<bool(Graph&, double*)> work;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool result = false;
  double number = 0;
  ~Request() {
    if (done) ::CloseHandle(done);
  }
};

}  // namespace

int MP3ObjectGraphThreads() { return g_graphThreads.load(); }

void EndProcessIfRendersStuck(unsigned code) {
  // A render that was only slow (the first of a process loads the media framework) ends within
  // moments, and its thread with it: the ordinary exit is then safe.
  const DWORD began = ::GetTickCount();
  while (g_stuckThreads.load() > 0 && ::GetTickCount() - began < kStuckGraceMs) ::Sleep(20);
  if (g_stuckThreads.load() <= 0) return;
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), code);
}

// What the object and its graph's thread share. The thread holds it until it ends; the object
// lets go of it when it closes the clip or gives it up.
struct MP3Object::GraphThread {
  std::mutex lock;
  std::deque<std::shared_ptr<Request>> requests;
  HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> givenUp{false};
  std::atomic<bool> quit{false};
  std::atomic<int> phase{kRunning};
  bool madeGraph = false;  // written before made is set
  HWND eventWindow = nullptr;

  ~GraphThread() {
    if (wake) ::CloseHandle(wake);
    if (made) ::CloseHandle(made);
  }

  bool Usable() const { return wake && made; }

  std::shared_ptr<Request> Post(std::function<bool(Graph&, double*)> work) {
    auto request = std::make_shared<Request>();
    if (!request->done) return nullptr;
    request->work = std::move(work);
    {
      std::lock_guard<std::mutex> hold(lock);
      requests.push_back(request);
    }
    ::SetEvent(wake);
    return request;
  }

  std::shared_ptr<Request> Next() {
    std::lock_guard<std::mutex> hold(lock);
    if (requests.empty()) return nullptr;
    std::shared_ptr<Request> request = requests.front();
    requests.pop_front();
    return request;
  }

  void RunRequests(Graph& graph) {
    while (std::shared_ptr<Request> request = Next()) {
      if (!givenUp && !quit) request->result = request->work(graph, &request->number);
      ::SetEvent(request->done);
    }
  }

  // The graph's events go to the object's window, on its own thread, as long as it wants them.
  void PostEvents(Graph& graph) {
    long code = 0;
    LONG_PTR first = 0, second = 0;
    while (graph.events && graph.events->GetEvent(&code, &first, &second, 0) == S_OK) {
      graph.events->FreeEventParams(code, first, second);
      if (!givenUp && !quit) ::PostMessageW(eventWindow, WM_MEDIA_NOTIFY, static_cast<WPARAM>(code), 0);
    }
  }

  static DWORD WINAPI Main(void* parameter);
};

DWORD WINAPI MP3Object::GraphThread::Main(void* parameter) {
  auto* handed = static_cast<std::shared_ptr<GraphThread>*>(parameter);
  const std::shared_ptr<GraphThread> self(std::move(*handed));
  delete handed;
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    Graph graph;
    self->madeGraph = SUCCEEDED(com) && graph.Make();
    ::SetEvent(self->made);
    HANDLE graphEvent = nullptr;
    OAEVENT handle = 0;
    if (self->madeGraph && SUCCEEDED(graph.events->GetEventHandle(&handle)))
      graphEvent = reinterpret_cast<HANDLE>(handle);
    while (self->madeGraph && !self->quit && !self->givenUp) {
      const HANDLE handles[2] = {self->wake, graphEvent};
      const DWORD count = graphEvent ? 2 : 1;
      const DWORD woken = ::MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0) {
        self->RunRequests(graph);
      } else if (count == 2 && woken == WAIT_OBJECT_0 + 1) {
        self->PostEvents(graph);
      } else if (woken == WAIT_OBJECT_0 + count) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          ::TranslateMessage(&message);
          ::DispatchMessageW(&message);
        }
      } else {
        break;
      }
    }
    graph.Free();
    // Nobody waits for what is left.
    self->quit = true;
    self->RunRequests(graph);
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (self->phase.exchange(kEnded) == kGivenUp) --g_stuckThreads;
  --g_graphThreads;
  return 0;
}

BEGIN_MESSAGE_MAP(MP3Object, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_MEDIA_NOTIFY, OnGraphEvent)
END_MESSAGE_MAP()

MP3Object::MP3Object(HWND owner, int startMs, int endMs)
    : MediaObject(owner), range(AdjustClipRange(startMs, endMs)) {}

MP3Object::~MP3Object() {
  Close();
  if (GetSafeHwnd()) DestroyWindow();
}

bool MP3Object::WaitFor(void* handle, unsigned long boundMs) {
  const DWORD began = ::GetTickCount();
  for (;;) {
    const DWORD spent = ::GetTickCount() - began;
    if (spent >= boundMs) return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &handle, FALSE, boundMs - spent, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

template <class Work>
bool MP3Object::Ask(unsigned long boundMs, Work work, double* number) {
  if (!graph) return false;
  const std::shared_ptr<Request> request = graph->Post(std::function<bool(Graph&, double*)>(std::move(work)));
  if (!request) return false;
  if (!WaitFor(request->done, boundMs)) {
    GiveUp();
    return false;
  }
  if (number) *number = request->number;
  return request->result;
}

void MP3Object::GiveUp() {
  if (graph) {
    graph->givenUp = true;
    int running = kRunning;
    if (graph->phase.compare_exchange_strong(running, kGivenUp)) ++g_stuckThreads;
    ::SetEvent(graph->wake);
    graph.reset();
  }
  opened = false;
  state = kMediaStateClosed;
}

bool MP3Object::Create(HWND parent, const RECT* rect, int id) {
  notifyWindow = parent;
  mediaId = id;
  LPCWSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
  if (!CWnd::Create(windowClass, L"Tavro Media Player Object", WS_CHILD, CRect(0, 0, 0, 0),
                    CWnd::FromHandle(parent), 0))
    return false;
  SetRect(rect, false);
  auto thread = std::make_shared<GraphThread>();
  if (!thread->Usable()) return false;
  thread->eventWindow = GetSafeHwnd();
  auto* parameter = new std::shared_ptr<GraphThread>(thread);
  ++g_graphThreads;
  HANDLE handle = ::CreateThread(nullptr, 0, &GraphThread::Main, parameter, 0, nullptr);
  if (!handle) {
    --g_graphThreads;
    delete parameter;
    return false;
  }
  ::CloseHandle(handle);
  graph = thread;
  if (!WaitFor(thread->made, g_directShowBounds.loadMs)) {
    GiveUp();
    return false;
  }
  if (!thread->madeGraph) {
    graph.reset();  // the thread has ended or ends by itself
    return false;
  }
  return true;
}

int MP3Object::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return 0;
}

void MP3Object::Close() {
  if (graph) {
    GraphThread* thread = graph.get();
    // The thread stops and releases the graph, then ends; one that does not answer in time is
    // given up and does so when it can.
    Ask(g_directShowBounds.requestMs, [thread](Graph& g, double*) {
      g.Free();
      thread->quit = true;
      return true;
    });
    graph.reset();
  }
  opened = false;
  state = kMediaStateClosed;
}

bool MP3Object::SetFile(CString path) {
  clipPath = path;
  opened = false;
  duration = 0;
  fileError.clear();
  if (!graph) {
    fileError = "the clip has no graph";
    return false;
  }
  // A file that does not render (missing, cut, not media) leaves nothing to play: the clip is
  // not opened, and every later operation does nothing. One whose rendering does not end in
  // time is given up with its thread.
  const std::wstring file(static_cast<LPCWSTR>(path));
  const ClipRange clip = range;
  double length = 0;
  auto why = std::make_shared<std::string>();
  const bool rendered = Ask(
      g_directShowBounds.renderMs,
      [file, clip, why](Graph& g, double* out) {
        // A cut MP4 fails here, before the framework's render, which could wait for it for ever.
        if (!ClipFileMayRender(file, why.get())) return false;
        if (FAILED(g.builder->RenderFile(file.c_str(), nullptr))) {
          *why = "the file did not render";
          return false;
        }
        g.rendered = true;
        if (g.seeking) {
          g.seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
          LONGLONG units = 0;
          if (SUCCEEDED(g.seeking->GetDuration(&units))) *out = static_cast<double>(units);
          if (!clip.Whole()) {
            LONGLONG from = ReferenceTimeOfMs(clip.startMs), to = ReferenceTimeOfMs(clip.endMs);
            const DWORD flags = AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame;
            g.seeking->SetPositions(&from, flags, &to, flags);
          }
        }
        return true;
      },
      &length);
  if (!rendered) {
    // Given up, the thread is gone and what it writes is no longer read.
    fileError = !graph ? "the render did not end in time" : why->empty() ? "the file did not render" : *why;
    MediaTrace("MP3Object: %s not opened: %s\n", MediaUtf8(path).c_str(), fileError.c_str());
    return false;
  }
  opened = true;
  state = kMediaStateReady;
  duration = static_cast<long long>(length);
  return true;
}

void MP3Object::AdvanceSync() {
  long now = MediaClockNow();
  syncPosition = AdvancedPosition(state == kMediaStatePlaying, syncPosition, syncClock, now, rate);
  syncClock = now;
}

int MP3Object::Play() {
  if (!opened) return 0;
  const bool ran =
      Ask(g_directShowBounds.requestMs, [](Graph& g, double*) { return SUCCEEDED(g.control->Run()); });
  if (!opened) return 0;  // given up
  int old = state;
  state = kMediaStatePlaying;
  syncClock = MediaClockNow();
  if (MediaWindowAlive(notifyWindow))
    ::SendMessageW(notifyWindow, WM_MEDIA_NOTIFY, old == kMediaStatePaused ? kMediaPlaying : kMediaOpened,
                   mediaId);
  return ran ? 1 : 0;
}

int MP3Object::Stop() {
  if (!opened) return 0;
  Ask(g_directShowBounds.requestMs, [](Graph& g, double*) { return SUCCEEDED(g.control->Stop()); });
  if (opened) state = kMediaStateStopped;
  return 0;
}

int MP3Object::StopAtEnd() {
  if (!opened) return 0;
  Ask(g_directShowBounds.requestMs, [](Graph& g, double*) {
    g.control->Pause();
    return SUCCEEDED(g.control->Stop());
  });
  if (opened) state = kMediaStateStopped;
  return 0;
}

void MP3Object::Pause() {
  if (!opened) return;
  Ask(g_directShowBounds.requestMs, [](Graph& g, double*) { return SUCCEEDED(g.control->Pause()); });
  if (!opened) return;
  AdvanceSync();
  state = kMediaStatePaused;
  if (MediaWindowAlive(notifyWindow)) ::SendMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaPaused, mediaId);
}

void MP3Object::SetRepeatCount(int count) {
  repeatCount = count;
  playCount = 0;
}

void MP3Object::SetVolume(int v) {
  volume = ClampVolume(v);
  muted = volume == 0;
  if (!opened) return;
  const long level = DirectShowVolumeLevel(volume);
  Ask(g_directShowBounds.requestMs,
      [level](Graph& g, double*) { return g.audio && SUCCEEDED(g.audio->put_Volume(level)); });
}

double MP3Object::GetRate() {
  if (!opened) return 1.0;
  double value = 1.0;
  if (!Ask(
          g_directShowBounds.requestMs,
          [](Graph& g, double* out) { return g.position && SUCCEEDED(g.position->get_Rate(out)); }, &value))
    return 1.0;
  return value;
}

void MP3Object::SetRate(double r) {
  if (!opened) return;
  AdvanceSync();
  rate = r;
  Ask(g_directShowBounds.requestMs,
      [r](Graph& g, double*) { return g.position && SUCCEEDED(g.position->put_Rate(r)); });
}

void MP3Object::SetRect(const RECT* rect, bool) {
  if (!rect || !GetSafeHwnd()) return;
  SetWindowPos(nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MP3Object::GetRect(RECT* out) {
  if (!out) return;
  *out = RECT{};
  if (!GetSafeHwnd()) return;
  GetWindowRect(out);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(out);
}

void MP3Object::Refresh(bool visible) {
  if (GetSafeHwnd()) ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool MP3Object::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

void MP3Object::Seek(double seconds, bool) {
  if (!opened) return;
  if (Ask(g_directShowBounds.requestMs, [seconds](Graph& g, double*) {
        return g.position && SUCCEEDED(g.position->put_CurrentPosition(seconds));
      })) {
    syncPosition = seconds;
    syncClock = MediaClockNow();
  }
}

double MP3Object::GetPosition() {
  if (!opened) return 0.0;
  return AdvancedPosition(state == kMediaStatePlaying, syncPosition, syncClock, MediaClockNow(), rate);
}

void MP3Object::SetMute(bool mute) {
  if (!opened) return;
  muted = mute;
  if (mute) {
    const long level = DirectShowMutedLevel();
    Ask(g_directShowBounds.requestMs,
        [level](Graph& g, double*) { return g.audio && SUCCEEDED(g.audio->put_Volume(level)); });
  } else {
    SetVolume(volume);
  }
}

bool MP3Object::GetDuration(double* out) {
  if (duration == 0 || !out) return false;
  *out = SecondsOfReferenceTime(duration);
  return true;
}

// The graph's thread posts each of its events here.
LRESULT MP3Object::OnGraphEvent(WPARAM code, LPARAM) {
  if (!opened || static_cast<long>(code) != EC_COMPLETE) return 1;
  bool closes = EndOfMediaCloses(repeatCount, &playCount);
  if (MediaWindowAlive(notifyWindow)) {
    ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaEnded, mediaId);
    if (closes) ::PostMessageW(notifyWindow, WM_MEDIA_NOTIFY, kMediaClose, 0);
  }
  return 1;
}
