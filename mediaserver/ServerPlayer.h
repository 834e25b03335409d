// One clip the server plays for a client, as the command dispatcher sees it. The Windows server
// plays through a filter graph on a thread of its own (GraphPlayer); the tests put recording
// players in its place. Every operation answers whether it was done; a player that has given up
// (its graph hung) answers no more.
#pragma once

#include <memory>

#include "mediaserver/ServerCommand.h"

namespace kv::mediaserver {

class ServerPlayer {
public:
  virtual ~ServerPlayer() = default;

  virtual bool alive() const = 0;
  virtual bool pause() = 0;
  virtual bool resume() = 0;
  virtual bool seek(int ms) = 0;
  virtual int position() = 0;  // ms, negative when unknown
  virtual bool setVolume(int volume) = 0;
  virtual bool setRate(int percent) = 0;
  virtual bool setStretch(bool stretch) = 0;
  virtual bool resize(int width, int height) = 0;
  virtual bool refresh() = 0;
  virtual bool setMute(bool mute) = 0;
};

// Opens a clip for PLAY: a player that plays it, or null when it cannot be played (then nothing
// was posted to the client and nothing is left running).
class PlayerFactory {
public:
  virtual ~PlayerFactory() = default;
  virtual std::unique_ptr<ServerPlayer> open(const PlayRequest& request) = 0;
};

}  // namespace kv::mediaserver
