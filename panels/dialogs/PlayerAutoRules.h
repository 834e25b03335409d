// The auto-play prompt's states, built and tested in both builds: what its play/pause and stop
// buttons send to the link layer's window, and the picture the play/pause button shows.
#pragma once

#include <functional>

namespace kv::panels {

constexpr unsigned kAutoPlayCommand = 39903;
constexpr unsigned kAutoPauseCommand = 33774;
constexpr unsigned kAutoStopCommand = 33776;
constexpr unsigned kPlayPicture = 472;
constexpr unsigned kPausePicture = 473;
constexpr unsigned kStopPicture = 475;

// The prompt's state (0 stopped, 1 playing, 2 paused). Commands go out through `send`; `started`
// reads the owner's flag after the send.
class AutoPlayPromptState {
public:
  struct Effect {
    unsigned picture = 0;  // the play/pause picture to show, 0 to leave it
    bool redraw = false;
  };
  using Send = std::function<void(unsigned command)>;
  using Started = std::function<bool()>;

  int state() const { return m_state; }
  Effect playPause(const Send& send, const Started& started);
  Effect stop(const Send& send);
  Effect setState(int state);

private:
  int m_state = 0;
};

}  // namespace kv::panels
