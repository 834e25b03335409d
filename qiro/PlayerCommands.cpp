/*
 * Builds the player's command strings and vets the address that goes into one of them; no state is
 * kept between calls. Join puts a bar before each number, and the command functions choose the
 * verb and the field order. PlayCommand copies its address as given, so SendableAddress has to run
 * first: a raw bar would shift the fields after it.
 */
#include "qiro/PlayerCommands.h"

#include <climits>
#include <cmath>
#include <initializer_list>

namespace kv::qiro {

namespace {

std::wstring Number(long long value) { return std::to_wstring(value); }

std::wstring Join(std::wstring_view verb, std::initializer_list<long long> fields) {
  std::wstring text(verb);
  for (long long field : fields) text += L"|" + Number(field);
  return text;
}

}  // namespace

int WindowField(intptr_t handle) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uintptr_t>(handle) & 0xFFFFFFFFu));
}

int RatePercent(double rate) {
  double percent = rate * 100.0 + 0.5;
  // NaN compares false with both limits below, so without this test it would reach the cast, which
  // is undefined for it.
  if (std::isnan(percent)) return 0;
  if (percent >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (percent <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(percent);
}

std::wstring PingCommand() { return L"PING"; }
std::wstring QuitCommand() { return L"QUIT"; }

std::wstring PlayCommand(int window, std::wstring_view address, int startMs, int endMs, int ratePercent,
                         int volume, int keepAspect) {
  std::wstring text = L"PLAY|" + Number(window) + L"|";
  text += address;
  // The empty verb makes Join begin with a bar, which closes the address: 0, 0, 100, 100, 1 become
  // "|0|0|100|100|1".
  return text + Join(L"", {startMs, endMs, ratePercent, volume, keepAspect});
}

std::wstring StopCommand(int player) { return Join(L"STOP", {player}); }
std::wstring PauseCommand(int player) { return Join(L"PAUSE", {player}); }
std::wstring ResumeCommand(int player) { return Join(L"RESUME", {player}); }
std::wstring SeekCommand(int player, int positionMs) { return Join(L"SEEK", {player, positionMs}); }
std::wstring PositionQuery(int player) { return Join(L"SEEK", {player}); }
// Doubled in 64 bits, so that a large int cannot overflow before it is printed.
std::wstring VolumeCommand(int player, int volume) { return Join(L"VOLUME", {player, 2LL * volume}); }
std::wstring RateCommand(int player, int ratePercent) { return Join(L"RATE", {player, ratePercent}); }
std::wstring StretchCommand(int player, int keepAspect) {
  return Join(L"STRETCH", {player, keepAspect ? 0 : 1});
}
std::wstring ResizeCommand(int player, int width, int height) {
  return Join(L"RESIZE", {player, width, height, player});
}
std::wstring RefreshCommand(int player) { return Join(L"REFRESH", {player}); }

bool IsHttpAddress(std::wstring_view text) { return text.substr(0, 7) == L"http://"; }

bool SendableAddress(std::wstring_view text, std::wstring* sent) {
  const bool http = IsHttpAddress(text);
  // Built aside: a refused address leaves *sent as it was.
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n' || c == L'\0') return false;
    if (c == L'|') {
      if (!http) return false;
      out += L"%7C";
      continue;
    }
    out += c;
  }
  *sent = std::move(out);
  return true;
}

}  // namespace kv::qiro
