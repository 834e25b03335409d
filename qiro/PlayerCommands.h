// The media player's side of the media server's protocol as plain text: every command the player
// window sends, with its fields in the player's own forms (a signed window handle, PLAY's volume
// 0 to 100, VOLUME's twice that, RESIZE naming the player twice), the rate in percent, and the
// check of the address a user typed before it travels between the command's bars.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::qiro {

// A window handle as PLAY carries it: its value as a signed 32-bit number, which is all of a
// handle (a handle above 0x7FFFFFFF goes as a negative number).
int WindowField(intptr_t handle);

// The rate as a percentage: rate x 100 + 0.5, truncated (0.5 gives 50, 2.0 gives 200); a rate that
// is no number or beyond the 32-bit range gives the nearest end of that range (0 for NaN).
int RatePercent(double rate);

std::wstring PingCommand();
std::wstring QuitCommand();
// "PLAY|window|address|start|end|rate|volume|keep aspect": the address as it is sent (see
// SendableAddress).
std::wstring PlayCommand(int window, std::wstring_view address, int startMs, int endMs, int ratePercent,
                         int volume, int keepAspect);
std::wstring StopCommand(int player);
std::wstring PauseCommand(int player);
std::wstring ResumeCommand(int player);
std::wstring SeekCommand(int player, int positionMs);
// "SEEK|id": the reply is the position in ms.
std::wstring PositionQuery(int player);
// The volume 0 to 100 goes as twice its value.
std::wstring VolumeCommand(int player, int volume);
std::wstring RateCommand(int player, int ratePercent);
// 1 stretches the picture to the window (keepAspect 0), 0 keeps its aspect ratio.
std::wstring StretchCommand(int player, int keepAspect);
// The player id goes again as the fourth field.
std::wstring ResizeCommand(int player, int width, int height);
std::wstring RefreshCommand(int player);

// Whether the text starts with "http://" (in that case only: the comparison is case-sensitive).
bool IsHttpAddress(std::wstring_view text);

// The address as PLAY may carry it between its bars, in *sent. An "http://" address keeps its
// text with each "|" written "%7C"; a path is sent as it is, and one holding "|" (which no file
// name has) is refused. Any address holding CR, LF or NUL is refused: the server reads one line.
bool SendableAddress(std::wstring_view text, std::wstring* sent);

}  // namespace kv::qiro
