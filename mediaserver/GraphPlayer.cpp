#include "mediaserver/GraphPlayer.h"

#include <dshow.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "mediaserver/ComLibrary.h"
#include "mediaserver/PictureHeader.h"
#include "mediaserver/PlaybackRules.h"
#include "mediaserver/RateFilter.h"
#include "mediaserver/VideoHost.h"

namespace kv::mediaserver {

namespace {

constexpr UINT kNotifyMessage = WM_USER + 100;
constexpr WPARAM kPlaying = 201;
constexpr WPARAM kPaused = 202;
constexpr WPARAM kOpened = 205;
constexpr WPARAM kEnded = 206;
constexpr WPARAM kError = 251;
constexpr REFERENCE_TIME kUnitsPerMs = 10000;
constexpr long kSilence = -10000;
// How long a request waits at most for the graph to reach the state it was sent to.
constexpr DWORD kSettleMs = 2000;
// How long a playing clip may stand past its end without the graph saying so before the server
// ends it itself.
constexpr DWORD kEndGraceMs = 500;

template <class T>
void releaseInterface(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// For the tests of the bound: a graph that takes this long to render and to stop
// (QIRO_S_TEST_GRAPH_DELAY_MS), or only to stop (QIRO_S_TEST_STOP_DELAY_MS).
DWORD testDelay(const wchar_t* name) {
  wchar_t text[16] = {};
  if (::GetEnvironmentVariableW(name, text, 16) == 0) return 0;
  return static_cast<DWORD>(_wtoi(text));
}

int clampToInt(REFERENCE_TIME units) {
  const REFERENCE_TIME ms = units / kUnitsPerMs;
  return ms > INT_MAX ? INT_MAX : (ms < 0 ? 0 : static_cast<int>(ms));
}

bool pinConnected(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return false;
  bool connected = false;
  IPin* pin = nullptr;
  while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
    IPin* other = nullptr;
    if (SUCCEEDED(pin->ConnectedTo(&other)) && other) {
      connected = true;
      other->Release();
    }
    pin->Release();
  }
  pins->Release();
  return connected;
}

// An address is not played: the server opens files (a client passes what the user typed).
bool looksLikeAddress(const std::wstring& path) { return path.find(L"://") != std::wstring::npos; }

// Whether the picture the file's container claims is one the server plays: its start and its end
// are read, as far as the claims lie, before any decoder sees the file.
bool claimedPictureFits(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file, &size);
  bool fits = true;
  std::string bytes(kPictureHeaderBytes, '\0');
  const LONGLONG head = LONGLONG{kPictureHeaderBytes};
  for (const LONGLONG from : {LONGLONG{0}, size.QuadPart - head}) {
    if (from < 0) break;  // a file no longer than the head is read once
    LARGE_INTEGER at{};
    at.QuadPart = from;
    DWORD read = 0;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
      break;
    const ClaimedPicture claimed = claimedPicture(reinterpret_cast<const uint8_t*>(bytes.data()), read);
    if (claimed.width > 0 && claimed.height > 0 && !pictureSizePlayable(claimed.width, claimed.height))
      fits = false;
  }
  ::CloseHandle(file);
  return fits;
}

// The clip's graph and window; touched only on the clip's thread.
struct Graph {
  enum class State { Playing, Paused, Ended };

  const std::atomic<bool>* abandoned = nullptr;
  // The picture's window, for the thread that gives the graph up.
  std::atomic<HWND>* pictureWindow = nullptr;
  // Set once the graph exists (or cannot): what came before is loading, not a graph.
  HANDLE graphMade = nullptr;
  HWND client = nullptr;
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  IMediaSeeking* seeking = nullptr;
  IBasicAudio* audio = nullptr;
  IVideoWindow* video = nullptr;
  IBasicVideo* basicVideo = nullptr;
  std::unique_ptr<VideoHost> host;
  // Before each renderer, so that the clip plays at its rate (RateFilter.h).
  std::vector<RateFilter*> rateFilters;
  bool everyRendererRated = false;
  double rate = 1.0;
  // Where the clip stood when the graph's stream last started anew (a seek), and the rate it has
  // played at since: the graph counts its position from there at the normal speed, the clip moves
  // on at the rate.
  REFERENCE_TIME segmentStart = 0;
  double segmentRate = 1.0;
  long pictureWidth = 0;
  long pictureHeight = 0;
  bool keepAspect = true;
  int volume = 100;
  bool muted = false;
  State state = State::Paused;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME duration = 0;
  // Where the clip ends: the request's end, or the clip's.
  REFERENCE_TIME end = 0;
  DWORD pastEndSince = 0;
  DWORD delay = 0;
  DWORD stopDelay = 0;

  ~Graph() { close(); }

  void post(WPARAM code, LPARAM value) const {
    if (!abandoned->load()) ::PostMessageW(client, kNotifyMessage, code, value);
  }

  void close() {
    // The picture leaves the client's window before anything can hang in the graph's Stop.
    if (host) host->detach();
    if (control) {
      if (delay || stopDelay) ::Sleep(delay + stopDelay);
      control->Stop();
    }
    if (video) {
      video->put_Visible(OAFALSE);
      video->put_MessageDrain(0);
      video->put_Owner(0);
    }
    for (RateFilter* filter : rateFilters) removeRateFilter(builder, filter);
    rateFilters.clear();
    releaseInterface(basicVideo);
    releaseInterface(video);
    releaseInterface(audio);
    releaseInterface(seeking);
    releaseInterface(events);
    releaseInterface(control);
    releaseInterface(builder);
    if (pictureWindow) pictureWindow->store(nullptr);
    host.reset();
  }

  bool applyVolume() {
    if (!audio) return true;
    return SUCCEEDED(audio->put_Volume(muted ? kSilence : soundLevel(volume)));
  }

  bool fitVideo() {
    if (!video || !host) return true;
    const SIZE area = host->size();
    const PictureRect r = fitPicture(area.cx, area.cy, pictureWidth, pictureHeight, keepAspect);
    if (FAILED(video->SetWindowPosition(r.left, r.top, r.width, r.height))) return false;
    // The renderer's destination follows its window's size only once the window has handled its
    // new size (measured under Wine: a frame drawn right after RESIZE kept the old size now and
    // then), so it is set with the window.
    if (basicVideo) basicVideo->SetDestinationPosition(0, 0, r.width, r.height);
    return true;
  }

  static bool isRenderer(IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) return false;
    bool output = false, connectedInput = false;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
      PIN_DIRECTION direction;
      if (SUCCEEDED(pin->QueryDirection(&direction))) {
        IPin* other = nullptr;
        if (direction == PINDIR_OUTPUT)
          output = true;
        else if (SUCCEEDED(pin->ConnectedTo(&other)) && other)
          connectedInput = true;
        if (other) other->Release();
      }
      pin->Release();
    }
    pins->Release();
    return connectedInput && !output;
  }

  // A rate filter before every renderer; the rate is the server's own only when each has one.
  void insertRateFilters() {
    std::vector<IBaseFilter*> renderers;
    IEnumFilters* filters = nullptr;
    if (FAILED(builder->EnumFilters(&filters))) return;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
      if (isRenderer(filter))
        renderers.push_back(filter);
      else
        filter->Release();
    }
    filters->Release();
    everyRendererRated = !renderers.empty();
    for (IBaseFilter* renderer : renderers) {
      if (RateFilter* rated = insertRateFilter(builder, renderer))
        rateFilters.push_back(rated);
      else
        everyRendererRated = false;
      renderer->Release();
    }
  }

  // The clip's position: the graph's, counted at the rate from where the stream last started
  // (past the clip's end while the clock runs on, unless held to its duration).
  REFERENCE_TIME mediaPosition(bool heldToDuration = true) {
    REFERENCE_TIME now = 0;
    if (FAILED(seeking->GetCurrentPosition(&now))) return -1;
    if (segmentRate != 1.0)
      now = segmentStart + static_cast<REFERENCE_TIME>(static_cast<double>(now - segmentStart) * segmentRate);
    if (heldToDuration && duration > 0 && now > duration) now = duration;
    return now < 0 ? 0 : now;
  }

  // Starts the stream anew at a position of the clip, at the present rate.
  bool seekTo(REFERENCE_TIME to) {
    if (FAILED(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
      return false;
    segmentStart = to;
    segmentRate = rate;
    return true;
  }

  // Waits, within a bound, until the graph has reached the state it was sent to: its renderers
  // hold their first sample, a picture is drawn and the sound is queued. A reply or a notice sent
  // after that tells the client what it sees and hears (on a loaded machine a first picture can
  // take most of a second to come).
  void settle(DWORD boundMs) {
    OAFilterState reached;
    control->GetState(boundMs, &reached);
  }

  bool open(const PlayRequest& request) {
    struct Made {
      HANDLE event;
      ~Made() {
        if (event) ::SetEvent(event);
      }
    } made{graphMade};
    std::u16string units;
    if (!decodeUtf8(request.path, &units)) return false;
    const std::wstring path(units.begin(), units.end());
    if (looksLikeAddress(path)) return false;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    client = reinterpret_cast<HWND>(static_cast<LONG_PTR>(request.window));
    if (!::IsWindow(client) || !claimedPictureFits(path)) return false;

    if (FAILED(ComLibrary::get().createInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IGraphBuilder, reinterpret_cast<void**>(&builder))))
      return false;
    ::SetEvent(graphMade);
    const DWORD began = ::GetTickCount();
    // The plain video renderer goes in before RenderFile: the default one shows black here.
    IBaseFilter* renderer = nullptr;
    if (SUCCEEDED(ComLibrary::get().createInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IBaseFilter, reinterpret_cast<void**>(&renderer))) &&
        FAILED(builder->AddFilter(renderer, L"Video Renderer")))
      releaseInterface(renderer);
    if (delay) ::Sleep(delay);
    const HRESULT rendered = builder->RenderFile(path.c_str(), nullptr);
    const bool hasVideo = SUCCEEDED(rendered) && renderer && pinConnected(renderer);
    if (renderer && !hasVideo) builder->RemoveFilter(renderer);
    releaseInterface(renderer);
    if (FAILED(rendered)) return false;

    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    if (!control || !events || !seeking) return false;
    if (hasVideo) {
      builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
      builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basicVideo));
      if (!video || !basicVideo || FAILED(basicVideo->GetVideoSize(&pictureWidth, &pictureHeight)) ||
          !pictureSizePlayable(pictureWidth, pictureHeight))
        return false;
    }

    insertRateFilters();
    seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (FAILED(seeking->GetDuration(&duration)) || duration < 0) duration = 0;
    end = request.endMs > 0 && (duration == 0 || REFERENCE_TIME{request.endMs} * kUnitsPerMs < duration)
              ? REFERENCE_TIME{request.endMs} * kUnitsPerMs
              : duration;
    start = REFERENCE_TIME{request.startMs} * kUnitsPerMs;
    if (request.startMs > 0 || request.endMs > 0) {
      REFERENCE_TIME stop = REFERENCE_TIME{request.endMs} * kUnitsPerMs;
      seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                            request.endMs > 0 ? AM_SEEKING_AbsolutePositioning : AM_SEEKING_NoPositioning);
    }
    if (request.ratePercent != 100) applyRate(request.ratePercent);
    segmentStart = start;
    segmentRate = rate;
    volume = request.volume;
    applyVolume();
    keepAspect = request.keepAspect;

    if (video) {
      host = std::make_unique<VideoHost>();
      if (!host->create(client, VideoHost::defaultMode())) return false;
      pictureWindow->store(host->window());
      const OAHWND owner = reinterpret_cast<OAHWND>(host->window());
      video->put_Owner(owner);
      video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
      video->put_MessageDrain(owner);
      fitVideo();
      video->put_Visible(OATRUE);
    }
    if (FAILED(control->Run())) return false;
    // 201 follows once the clip plays; what is left of the pipe loop's bound is kept for it.
    const DWORD spent = ::GetTickCount() - began;
    if (spent + 1000 < kGraphBoundMs) settle(std::min<DWORD>(kSettleMs, kGraphBoundMs - 1000 - spent));
    state = State::Playing;
    return true;
  }

  void drainEvents() {
    long code = 0;
    LONG_PTR first = 0, second = 0;
    while (events && events->GetEvent(&code, &first, &second, 0) == S_OK) {
      events->FreeEventParams(code, first, second);
      if (code == EC_COMPLETE) {
        // Ended already when the server saw the clip pass its end first.
        if (state != State::Ended) endClip(kEnded);
      } else if (code == EC_ERRORABORT || code == EC_USERABORT) {
        endClip(kError);
      }
    }
  }

  // Held at its last picture: RESUME plays it again from the start, SEEK shows another.
  void endClip(WPARAM code) {
    control->Pause();
    state = State::Ended;
    pastEndSince = 0;
    post(code, 0);
  }

  // Wine's graph of a clip with both picture and sound says nothing at the end after a seek while
  // it plays (measured: each stream alone ends, the two together do not): a clip that stands past
  // its end for kEndGraceMs is ended here as the graph would have.
  void watchForEnd() {
    if (state != State::Playing || end <= 0 || !seeking || !control) return;
    const REFERENCE_TIME now = mediaPosition(false);
    if (now < end) {
      pastEndSince = 0;
      return;
    }
    const DWORD tick = ::GetTickCount();
    if (!pastEndSince) pastEndSince = tick | 1;
    if (tick - pastEndSince < kEndGraceMs) return;
    drainEvents();
    if (state == State::Playing) endClip(kEnded);
  }

  int pause() {
    if (state == State::Ended) return 1;
    if (FAILED(control->Pause())) return 0;
    settle(kSettleMs);
    state = State::Paused;
    post(kPaused, 0);
    return 1;
  }

  int resume() {
    if (state == State::Ended) seekTo(start);
    if (FAILED(control->Run())) return 0;
    settle(kSettleMs);
    state = State::Playing;
    post(kPlaying, 0);
    return 1;
  }

  int seek(int ms) {
    REFERENCE_TIME to = REFERENCE_TIME{ms} * kUnitsPerMs;
    if (duration > 0 && to > duration) to = duration;
    if (!seekTo(to)) return 0;
    if (state == State::Ended) state = State::Paused;
    return 1;
  }

  int position() {
    const REFERENCE_TIME now = mediaPosition();
    return now < 0 ? -1 : clampToInt(now);
  }

  // The filters take the rate; without them (a renderer that none could be put before) the
  // graph is given it.
  bool applyRate(int percent) {
    const double wanted = rateFactor(percent);
    if (!everyRendererRated) return SUCCEEDED(seeking->SetRate(wanted));
    for (RateFilter* filter : rateFilters) setRateFilterRate(filter, wanted);
    rate = wanted;
    return true;
  }

  int setRate(int percent) {
    if (everyRendererRated && rateFactor(percent) == rate) return 1;
    const REFERENCE_TIME now = mediaPosition();
    if (!applyRate(percent)) return 0;
    // The stream starts anew where the clip stands, its times from there divided by the new rate.
    // A clip at its end takes the rate when RESUME plays it again from the start.
    if (state == State::Ended || !everyRendererRated) return 1;
    if (now < 0 || !seekTo(now)) return 0;
    if (state == State::Paused) settle(kSettleMs);
    return 1;
  }

  RateFilter* pictureFilter() const {
    for (RateFilter* filter : rateFilters)
      if (carriesPicture(filter)) return filter;
    return nullptr;
  }

  // Draws the paused picture into the renderer's window from this thread, the window's own.
  void drawHeldPicture() {
    RateFilter* picture = pictureFilter();
    HeldPicture held;
    if (!picture || !host || !pausedPicture(picture, &held)) return;
    BITMAPINFOHEADER& header = held.header;
    const int64_t rows = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    if (header.biCompression != BI_RGB || (header.biBitCount != 24 && header.biBitCount != 32) ||
        header.biWidth <= 0 || rows <= 0)
      return;
    const int64_t stride = (int64_t{header.biWidth} * header.biBitCount + 31) / 32 * 4;
    if (static_cast<int64_t>(held.bits.size()) < stride * rows) return;
    HWND shown = ::GetWindow(host->window(), GW_CHILD);
    if (!shown) return;
    const SIZE area = host->size();
    const PictureRect r = fitPicture(area.cx, area.cy, pictureWidth, pictureHeight, keepAspect);
    HDC dc = ::GetDC(shown);
    if (!dc) return;
    header.biSizeImage = 0;
    ::StretchDIBits(dc, 0, 0, r.width, r.height, 0, 0, header.biWidth, static_cast<int>(rows),
                    held.bits.data(), reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
    ::ReleaseDC(shown, dc);
  }

  // A paused picture is shown again by seeking to where it stands: the frame comes anew and is
  // drawn at the window's present size, whatever covered it. The renderer draws it from its
  // streaming thread, and under Wine that drawing was lost in about a third of the RESIZEs (the
  // old picture stayed on the screen), so it is drawn again from the window's own thread.
  void presentAgain() {
    if (!video || state == State::Playing) return;
    const REFERENCE_TIME now = mediaPosition();
    RateFilter* picture = pictureFilter();
    const unsigned long before = picture ? pausedPictureCount(picture) : 0;
    if (now < 0 || !seekTo(now)) return;
    if (picture && waitForPausedPicture(picture, before, kSettleMs)) drawHeldPicture();
    // The reply waits until the new frame has reached the renderer (the graph's state alone does
    // not say it: after a seek a paused graph answers that it is paused before the frame comes),
    // so that the next RESIZE or REFRESH does not flush it before it is drawn.
    settle(kSettleMs);
  }

  int refresh() {
    if (!host) return 1;
    host->repaint();
    presentAgain();
    return 1;
  }

  int place(int width, int height) {
    if (host && width >= 0) host->resize(width, height);
    if (!fitVideo()) return 0;
    presentAgain();
    return 1;
  }

  // The client's window went away without a STOP: the clip stops sounding.
  void followClient() {
    bool resized = false;
    const bool there = host ? host->track(&resized) : ::IsWindow(client) != FALSE;
    // The client's window changed its size before its RESIZE came: the picture follows at once.
    if (resized) place(-1, -1);
    if (!there && state != State::Ended && control) {
      control->Pause();
      state = State::Ended;
    }
  }
};

struct Task {
  std::function<int(Graph&)> work;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int result = 0;
  ~Task() {
    if (done) ::CloseHandle(done);
  }
};

}  // namespace

struct GraphPlayer::Shared {
  std::mutex lock;
  std::deque<std::shared_ptr<Task>> tasks;
  HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE graphMade = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> abandoned{false};
  std::atomic<HWND> pictureWindow{nullptr};
  bool quit = false;  // the clip's thread only
  bool openResult = false;
  PlayRequest request;

  ~Shared() {
    if (wake) ::CloseHandle(wake);
    if (opened) ::CloseHandle(opened);
    if (graphMade) ::CloseHandle(graphMade);
  }

  int call(std::function<int(Graph&)> work, int failure) {
    if (abandoned) return failure;
    auto task = std::make_shared<Task>();
    if (!task->done) return failure;
    task->work = std::move(work);
    {
      std::lock_guard<std::mutex> hold(lock);
      tasks.push_back(task);
    }
    ::SetEvent(wake);
    if (::WaitForSingleObject(task->done, kGraphBoundMs) != WAIT_OBJECT_0) {
      giveUp();
      return failure;
    }
    return task->result;
  }

  // The graph's thread hangs: it is left to itself, and its picture window no longer belongs to
  // the client's window (destroying that window would wait on the hung thread).
  void giveUp() {
    abandoned = true;
    VideoHost::dropOwner(pictureWindow.load());
  }

  void runTasks(Graph& graph) {
    for (;;) {
      std::shared_ptr<Task> task;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (tasks.empty()) return;
        task = tasks.front();
        tasks.pop_front();
      }
      task->result = task->work(graph);
      ::SetEvent(task->done);
    }
  }

  static DWORD WINAPI threadMain(void* parameter);
};

DWORD WINAPI GraphPlayer::Shared::threadMain(void* parameter) {
  std::shared_ptr<Shared> shared(std::move(*static_cast<std::shared_ptr<Shared>*>(parameter)));
  delete static_cast<std::shared_ptr<Shared>*>(parameter);
  const ComLibrary& com = ComLibrary::get();
  if (!com.usable()) {
    ::SetEvent(shared->opened);
    return 0;
  }
  com.initialize(nullptr, COINIT_MULTITHREADED);
  {
    Graph graph;
    graph.abandoned = &shared->abandoned;
    graph.pictureWindow = &shared->pictureWindow;
    graph.graphMade = shared->graphMade;
    graph.delay = testDelay(L"QIRO_S_TEST_GRAPH_DELAY_MS");
    graph.stopDelay = testDelay(L"QIRO_S_TEST_STOP_DELAY_MS");
    shared->openResult = graph.open(shared->request);
    if (shared->openResult && !shared->abandoned) {
      graph.post(kOpened, static_cast<LPARAM>(clampToInt(graph.duration)));
      graph.post(kPlaying, 0);
    }
    ::SetEvent(shared->opened);
    if (!shared->openResult || shared->abandoned) {
      graph.close();
    } else {
      // The owned window follows its client's moves closely; a child only needs to know that its
      // client still exists.
      const DWORD trackEvery = VideoHost::defaultMode() == VideoHost::Mode::OwnedPopup ? 40 : 500;
      DWORD nextTrack = ::GetTickCount() + trackEvery;
      while (!shared->quit && !shared->abandoned) {
        HANDLE handles[2] = {shared->wake, nullptr};
        DWORD count = 1;
        OAEVENT graphEvent = 0;
        if (graph.events && SUCCEEDED(graph.events->GetEventHandle(&graphEvent)) && graphEvent)
          handles[count++] = reinterpret_cast<HANDLE>(graphEvent);
        const DWORD now = ::GetTickCount();
        const DWORD wait = static_cast<int>(nextTrack - now) > 0 ? nextTrack - now : 0;
        const DWORD woken = ::MsgWaitForMultipleObjects(count, handles, FALSE, wait, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
          shared->runTasks(graph);
        } else if (count == 2 && woken == WAIT_OBJECT_0 + 1) {
          graph.drainEvents();
        } else if (woken == WAIT_OBJECT_0 + count) {
          MSG message;
          while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
          }
        }
        if (static_cast<int>(::GetTickCount() - nextTrack) >= 0) {
          graph.followClient();
          graph.watchForEnd();
          nextTrack = ::GetTickCount() + trackEvery;
        }
      }
      graph.close();
    }
  }
  com.uninitialize();
  return 0;
}

std::unique_ptr<GraphPlayer> GraphPlayer::open(const PlayRequest& request) {
  auto shared = std::make_shared<Shared>();
  if (!shared->wake || !shared->opened || !shared->graphMade) return nullptr;
  shared->request = request;
  auto* parameter = new std::shared_ptr<Shared>(shared);
  HANDLE thread = ::CreateThread(nullptr, 0, &Shared::threadMain, parameter, 0, nullptr);
  if (!thread) {
    delete parameter;
    return nullptr;
  }
  ::CloseHandle(thread);
  // The first clip loads COM, DirectShow and the system's media framework before its graph exists
  // (over 2 s of a 5 s bound under Wine on a loaded machine, where PLAY was then refused now and
  // then): loading has a bound of its own, and the graph's bound starts once the graph exists.
  const HANDLE firstOf[2] = {shared->opened, shared->graphMade};
  const DWORD first = ::WaitForMultipleObjects(2, firstOf, FALSE, kGraphBoundMs);
  const bool settled =
      first == WAIT_OBJECT_0 ||
      (first == WAIT_OBJECT_0 + 1 && ::WaitForSingleObject(shared->opened, kGraphBoundMs) == WAIT_OBJECT_0);
  if (!settled) {
    // Still rendering: the thread finishes alone and posts nothing.
    shared->giveUp();
    return nullptr;
  }
  if (!shared->openResult) return nullptr;
  return std::unique_ptr<GraphPlayer>(new GraphPlayer(shared));
}

GraphPlayer::GraphPlayer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

GraphPlayer::~GraphPlayer() {
  Shared* shared = shared_.get();
  shared_->call(
      [shared](Graph& graph) {
        graph.close();
        shared->quit = true;
        return 1;
      },
      0);
}

bool GraphPlayer::alive() const { return !shared_->abandoned; }
bool GraphPlayer::pause() {
  return shared_->call([](Graph& g) { return g.pause(); }, 0) > 0;
}
bool GraphPlayer::resume() {
  return shared_->call([](Graph& g) { return g.resume(); }, 0) > 0;
}
bool GraphPlayer::seek(int ms) {
  return shared_->call([ms](Graph& g) { return g.seek(ms); }, 0) > 0;
}
int GraphPlayer::position() {
  return shared_->call([](Graph& g) { return g.position(); }, -1);
}

bool GraphPlayer::setVolume(int volume) {
  return shared_->call(
             [volume](Graph& g) {
               g.volume = volume;
               return g.applyVolume() ? 1 : 0;
             },
             0) > 0;
}

bool GraphPlayer::setMute(bool mute) {
  return shared_->call(
             [mute](Graph& g) {
               g.muted = mute;
               return g.applyVolume() ? 1 : 0;
             },
             0) > 0;
}

bool GraphPlayer::setRate(int percent) {
  return shared_->call([percent](Graph& g) { return g.setRate(percent); }, 0) > 0;
}

bool GraphPlayer::setStretch(bool stretch) {
  return shared_->call(
             [stretch](Graph& g) {
               g.keepAspect = !stretch;
               return g.place(-1, -1);
             },
             0) > 0;
}

bool GraphPlayer::resize(int width, int height) {
  return shared_->call([width, height](Graph& g) { return g.place(width, height); }, 0) > 0;
}

bool GraphPlayer::refresh() {
  return shared_->call([](Graph& g) { return g.refresh(); }, 0) > 0;
}

}  // namespace kv::mediaserver
