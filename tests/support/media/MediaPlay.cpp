// Plays a media file through DirectShow as a media test's program would: the filter graph's
// RenderFile, then Run until the graph reports the end. Prints how long RenderFile took (the
// first one of a run makes GStreamer's plugin registry, which is why tools/test plays a file
// before the tests) and how long the playing took.
//   kv_media_play FILE [--times N]   plays the file N times (default 1), each in a new graph
// Exit status: 0 when every playing reached its end, 1 otherwise (the failing call printed).
#include <dshow.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

bool Failed(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return false;
  std::printf("%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
  return true;
}

// One playing of file in a graph of its own; at most timeoutMs for the playing.
bool PlayOnce(const wchar_t* file, long timeoutMs) {
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
  bool played = false;
  LARGE_INTEGER start, rendered, ended;
  QueryPerformanceCounter(&start);
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph));
  if (!Failed(hr, "CoCreateInstance(FilterGraph)") &&
      !Failed(graph->RenderFile(file, nullptr), "RenderFile")) {
    QueryPerformanceCounter(&rendered);
    std::printf("RenderFile: %.0f ms\n", Milliseconds(start, rendered));
    if (!Failed(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)),
                "QueryInterface(IMediaControl)") &&
        !Failed(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)),
                "QueryInterface(IMediaEvent)") &&
        !Failed(control->Run(), "Run")) {
      long code = 0;
      hr = events->WaitForCompletion(timeoutMs, &code);
      QueryPerformanceCounter(&ended);
      if (!Failed(hr, "WaitForCompletion")) {
        played = code == EC_COMPLETE;
        std::printf("played: %.0f ms, event %ld%s\n", Milliseconds(rendered, ended), code,
                    played ? " (complete)" : "");
      }
      control->Stop();
    }
  }
  if (events) events->Release();
  if (control) control->Release();
  if (graph) graph->Release();
  return played;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kv_media_play FILE [--times N]\n");
    return 2;
  }
  int times = 1;
  if (argc >= 4 && std::wcscmp(argv[2], L"--times") == 0) times = _wtoi(argv[3]);
  if (Failed(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "CoInitializeEx")) return 1;
  bool all = true;
  for (int i = 0; i < times; ++i) all = PlayOnce(argv[1], 60000) && all;
  CoUninitialize();
  std::fflush(stdout);
  return all ? 0 : 1;
}
