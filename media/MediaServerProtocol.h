// The texts of the media server's protocol as the viewer speaks it: the pipe's name made from the
// viewer's process id, the server's command line, every command, and the replies read back.
// Commands are UTF-8 (the clip's path arrives converted); names and the command line are wide
// text for the system's calls. Nothing here touches a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::media {

// The longest full pipe name the viewer uses; a longer one is cut.
constexpr size_t kMaxPipeNameUnits = 254;
// One reply as the viewer keeps it: 1023 bytes of text and its NUL.
constexpr size_t kReplyBufferBytes = 1024;
// A reply is read on to its NUL beyond the kept part so that its rest cannot shift the replies
// after it; a peer that sends more than this without a NUL is not a server, and the connection
// is given up.
constexpr size_t kMaxReplyDrainBytes = 64 * 1024;

// "_tavroplayer_%x_" with the process id in lower-case hexadecimal.
std::wstring ServerShortPipeName(uint32_t processId);
// "\\.\pipe\" followed by the short name, cut to kMaxPipeNameUnits.
std::wstring ServerFullPipeName(const std::wstring& shortName);
// The server's path in double quotes, " -pipe " and the short name.
std::wstring ServerCommandLine(const std::wstring& serverPath, const std::wstring& shortName);
// The content folder (with its trailing backslash) + "resources\FFmpeg\Qiro_S.exe".
std::wstring ServerProgramPath(const std::wstring& contentFolder);

// A window handle as the protocol carries it ("%u"): its low 32 bits, which is all of a handle.
uint32_t WindowField(uintptr_t handle);

std::string PingCommand();
std::string QuitCommand();
// window, path, start and end in ms, rate in percent, volume 0-200; keepAspect gives 1 in the
// last field, stretching 0.
std::string PlayCommand(uint32_t window, const std::string& pathUtf8, int startMs, int endMs, int ratePercent,
                        int volume, bool keepAspect);
std::string ResumeCommand(uint32_t player);
std::string PauseCommand(uint32_t player);  // with its trailing "|"
std::string StopCommand(uint32_t player);
std::string SeekCommand(uint32_t player, int positionMs);
std::string PositionQuery(uint32_t player);  // "SEEK|%u": the reply is the position in ms
std::string VolumeCommand(uint32_t player, int volume);
std::string RateCommand(uint32_t player, int ratePercent);
std::string StretchCommand(uint32_t player, bool stretch);
std::string ResizeCommand(uint32_t player, int width, int height);
std::string RefreshCommand(uint32_t player);
std::string PausedRefreshCommand(uint32_t player);  // while painting a paused window: trailing "|"
std::string MuteCommand(uint32_t player, bool muted);

// How long a command's reply may take. The server answers PING at once; a command for one of its
// players goes to that clip's own thread, which the server waits for up to 5 s and then up to 2 s
// more for the clip's new state (its first clip also builds the system's media registry).
enum class ReplyWait { kAtOnce, kPlayer };
ReplyWait ReplyWaitOf(std::string_view command);

// A reply as a number, read as the system's wcstol in base 10 reads it: blanks, a sign, digits;
// no digits is 0 (a failure), and a value beyond the 32-bit range is that range's end.
long ReplyNumber(std::string_view reply);

// Gathers one reply from the pipe's bytes, which may come in pieces: the text up to its NUL is
// kept up to kReplyBufferBytes - 1 bytes, the rest up to the NUL is read and dropped.
class ReplyReader {
public:
  // Takes the next bytes read; answers how many of them belong to this reply (up to and with its
  // NUL), so that a caller reading more than one reply at a time knows where the next begins.
  size_t Feed(const char* bytes, size_t count);
  bool Complete() const { return complete_; }
  // More than kMaxReplyDrainBytes without a NUL: no reply will come.
  bool Overrun() const { return overrun_; }
  bool Cut() const { return cut_; }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
  size_t seen_ = 0;
  bool complete_ = false;
  bool overrun_ = false;
  bool cut_ = false;
};

}  // namespace kv::media
