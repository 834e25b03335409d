/*
 * Builds the protocol's command texts, with fields separated by "|", and sorts commands by how
 * long their replies may take. The functions keep no state and add no terminating NUL; the sender
 * appends it.
 */
#include "media/MediaServerProtocol.h"

#include <cstdarg>
#include <cstdio>

namespace kv::media {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the full text would have had, so a result of 128 or more means
  // the buffer holds only 127 characters, and that is the length used.
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return std::string();
  return std::string(buffer,
                     static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

std::wstring ServerProgramPath(const std::wstring& contentFolder) {
  return contentFolder + L"resources\\FFmpeg\\Qiro_S.exe";
}

uint32_t WindowField(uintptr_t handle) { return static_cast<uint32_t>(handle & 0xFFFFFFFFu); }

std::string PingCommand() { return "PING"; }
std::string QuitCommand() { return "QUIT"; }

// The path is joined as a string because it can be longer than Format's buffer. Window 1234, path
// C:\a.mp4, 0 to 5000 ms, rate 100, volume 80 and keepAspect give
// "PLAY|1234|C:\a.mp4|0|5000|100|80|1".
std::string PlayCommand(uint32_t window, const std::string& pathUtf8, int startMs, int endMs, int ratePercent,
                        int volume, bool keepAspect) {
  return "PLAY|" + std::to_string(window) + "|" + pathUtf8 +
         Format("|%d|%d|%d|%d|%d", startMs, endMs, ratePercent, volume, keepAspect ? 1 : 0);
}

std::string ResumeCommand(uint32_t player) { return Format("RESUME|%u", player); }
std::string PauseCommand(uint32_t player) { return Format("PAUSE|%u|", player); }
std::string StopCommand(uint32_t player) { return Format("STOP|%u", player); }
std::string SeekCommand(uint32_t player, int positionMs) { return Format("SEEK|%u|%d", player, positionMs); }
std::string PositionQuery(uint32_t player) { return Format("SEEK|%u", player); }
std::string VolumeCommand(uint32_t player, int volume) { return Format("VOLUME|%u|%d", player, volume); }
std::string RateCommand(uint32_t player, int ratePercent) {
  return Format("RATE|%u|%d", player, ratePercent);
}
// The flag runs opposite to the last field of PLAY: here 1 stretches the picture, there 1 keeps
// its proportions.
std::string StretchCommand(uint32_t player, bool stretch) {
  return Format("STRETCH|%u|%d", player, stretch ? 1 : 0);
}
std::string ResizeCommand(uint32_t player, int width, int height) {
  return Format("RESIZE|%u|%d|%d", player, width, height);
}
std::string RefreshCommand(uint32_t player) { return Format("REFRESH|%u", player); }
std::string PausedRefreshCommand(uint32_t player) { return Format("REFRESH|%u|", player); }
std::string MuteCommand(uint32_t player, bool muted) { return Format("MUTE|%u|%d", player, muted ? 1 : 0); }

ReplyWait ReplyWaitOf(std::string_view command) {
  // The whole text must match, so the command is passed without its NUL; anything else gets the
  // longer player wait.
  return command == "PING" || command == "QUIT" ? ReplyWait::kAtOnce : ReplyWait::kPlayer;
}

}  // namespace kv::media
