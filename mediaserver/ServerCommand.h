// The requests a client sends over the server's pipe, parsed from their text. Both clients speak
// one protocol with small differences the parser accepts alike: the viewer writes the window
// handle unsigned and the player program signed, the viewer ends PAUSE and the paused repaint's
// REFRESH with a bar, and the player program repeats the id after RESIZE's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::mediaserver {

enum class CommandKind {
  Invalid,  // unknown command, wrong field count or a field that is no number in range
  Ping,
  Quit,
  Play,
  Resume,
  Pause,
  Stop,
  Seek,     // with a target when hasValue, else a position query
  Volume,   // value 0..200, 100 is the clip's own level
  Rate,     // value in percent
  Stretch,  // value 1 stretches the picture to the window, 0 keeps its aspect
  Resize,   // width and height of the client's window
  Refresh,
  Mute,  // value 1 mutes
};

// PLAY's fields.
struct PlayRequest {
  // The window to draw into and post to, as the client wrote it: 32 bits, sign-extended the way
  // a handle widens on 64-bit Windows (the player program writes it signed, the viewer unsigned).
  int64_t window = 0;
  std::string path;  // UTF-8, as the client sent it
  int startMs = 0;
  int endMs = 0;  // 0, or not after the start: to the clip's end
  int ratePercent = 100;
  int volume = 100;
  bool keepAspect = true;
};

struct ServerCommand {
  CommandKind kind = CommandKind::Invalid;
  int32_t playerId = 0;  // as sent; a non-positive one names no player
  bool hasValue = false;
  int value = 0;
  int width = 0;
  int height = 0;
  PlayRequest play;
};

// The longest path PLAY may carry, in UTF-16 units: the system's own limit for a path.
constexpr size_t kMaxPathUnits = 32767;
// Rates the server plays, in percent; the clients send 50 to 200.
constexpr int kMinRatePercent = 10;
constexpr int kMaxRatePercent = 400;
// Window sizes RESIZE may give: the system's limit for a window's width and height.
constexpr int kMaxWindowExtent = 32767;

// Parses one request (the text before its terminating NUL). Anything that is not exactly one of
// the protocol's forms comes back as Invalid, so that it changes nothing: fields are plain
// decimal numbers with an optional minus sign and no blanks, and ranges are checked here.
ServerCommand parseServerCommand(std::string_view text);

// Strict decimal within [low, high]: an optional '-', at least one digit, nothing else.
bool parseDecimal(std::string_view text, int64_t low, int64_t high, int64_t* value);

// UTF-8 to UTF-16, refusing malformed input (overlong forms, surrogates, bytes out of place)
// rather than guessing at it.
bool decodeUtf8(std::string_view text, std::u16string* out);

}  // namespace kv::mediaserver
