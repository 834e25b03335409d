// A clip played through a DirectShow filter graph on a thread of its own. The pipe loop never
// waits on a graph longer than a bound: every operation is handed to the clip's thread and waited
// for at most kGraphBoundMs; a graph that takes longer (hanging in RenderFile or Stop) is given
// up, its thread left to itself, and the player answers no more.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "mediaserver/ServerPlayer.h"

namespace kv::mediaserver {

constexpr DWORD kGraphBoundMs = 5000;

class GraphPlayer : public ServerPlayer {
public:
  // Opens and starts the clip; null when it cannot be played (nothing posted then). 205 with the
  // duration and 201 are posted to the request's window once it plays.
  static std::unique_ptr<GraphPlayer> open(const PlayRequest& request);
  ~GraphPlayer() override;

  bool alive() const override;
  bool pause() override;
  bool resume() override;
  bool seek(int ms) override;
  int position() override;
  bool setVolume(int volume) override;
  bool setRate(int percent) override;
  bool setStretch(bool stretch) override;
  bool resize(int width, int height) override;
  bool refresh() override;
  bool setMute(bool mute) override;

  struct Shared;

private:
  explicit GraphPlayer(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

class GraphPlayerFactory : public PlayerFactory {
public:
  std::unique_ptr<ServerPlayer> open(const PlayRequest& request) override {
    return GraphPlayer::open(request);
  }
};

}  // namespace kv::mediaserver
