// The texts of the media server's protocol as the viewer speaks it: the pipe's name made from the
// viewer's process id, the server's command line, every command, and the replies read back.
// Commands are UTF-8 (the clip's path arrives converted); names and the command line are wide
// text for the system's calls. Nothing here touches a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/MediaPipeText.h"

namespace kv::media {

// The pipe's name, the command line and the reading of replies are the same for both programs that
// start the server (platform/os/MediaPipeText.h).
using kv::os::kMaxPipeNameUnits;
using kv::os::kMaxReplyDrainBytes;
using kv::os::kReplyBufferBytes;
using kv::os::ReplyNumber;
using kv::os::ReplyReader;
using kv::os::ServerCommandLine;
using kv::os::ServerFullPipeName;
using kv::os::ServerShortPipeName;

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

}  // namespace kv::media
