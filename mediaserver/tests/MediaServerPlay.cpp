// Plays one clip through the build's Qiro_S.exe as a client does, for the sound checks
// (check_server_sound.py): PLAY at the given rate, RATE and VOLUME right after when asked, then
// waits for the end. Prints the time from the PLAY reply to 206.
//   kv_mediaserver_play CLIP [--rate PERCENT] [--rate-after PERCENT] [--volume V]
// Exit status: 0 when the clip played to its end.
#include <cstdio>
#include <cwchar>
#include <string>

#include "MediaServerTestClient.h"

using namespace kv::mediaserver::test;

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kv_mediaserver_play CLIP [--rate PERCENT] [--volume V]\n");
    return 2;
  }
  int rate = 100;
  int volume = -1;
  int rateAfter = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::wcscmp(argv[i], L"--rate") == 0) rate = _wtoi(argv[i + 1]);
    if (std::wcscmp(argv[i], L"--volume") == 0) volume = _wtoi(argv[i + 1]);
    if (std::wcscmp(argv[i], L"--rate-after") == 0) rateAfter = _wtoi(argv[i + 1]);
  }
  TestClient client;
  wchar_t name[64];
  std::swprintf(name, 64, L"_tavroplayer_%x_", ::GetCurrentProcessId());
  if (!client.start(name)) {
    std::printf("the server did not start\n");
    return 1;
  }
  NotifyWindow window;
  const long id = client.number("PLAY|" + window.viewerHandle() + "|" + utf8(argv[1]) + "|0|0|" +
                                std::to_string(rate) + "|100|1");
  if (id <= 0) {
    std::printf("PLAY answered %ld\n", id);
    return 1;
  }
  // From the reply: the graph is built and running.
  const DWORD from = ::GetTickCount();
  if (rateAfter > 0)
    std::printf("RATE answered %ld\n",
                client.number("RATE|" + std::to_string(id) + "|" + std::to_string(rateAfter)));
  if (volume >= 0)
    std::printf("VOLUME answered %ld\n",
                client.number("VOLUME|" + std::to_string(id) + "|" + std::to_string(volume)));
  LPARAM duration = 0;
  window.waitFor(kOpened, 5000, &duration);
  if (!window.waitFor(kEnded, 30000)) {
    std::printf("no end after 30 s\n");
    return 1;
  }
  std::printf("duration: %ld ms\nplayed: %lu ms\n", static_cast<long>(duration),
              static_cast<unsigned long>(::GetTickCount() - from));
  std::fflush(stdout);
  return 0;
}
