// What the server does with one request: parses it, acts on the player it names and makes the
// reply. Unknown or malformed requests and ids that name no playing player change nothing and
// answer non-positive.
#pragma once

#include <string>
#include <string_view>

#include "mediaserver/PlayerTable.h"
#include "mediaserver/RequestFrame.h"
#include "mediaserver/ServerPlayer.h"

namespace kv::mediaserver {

class CommandDispatcher {
public:
  CommandDispatcher(std::string pipePathUtf8, PlayerFactory& factory);

  // The reply to one request's text (without its NUL).
  std::string handle(std::string_view request);
  // The reply to a message that held no request (no NUL, or too long).
  std::string refuse(RequestFrame::Status status);

  bool quitRequested() const { return quit_; }
  PlayerTable& players() { return players_; }

private:
  std::string play(const PlayRequest& request);
  std::string forPlayer(const ServerCommand& command);

  std::string pipePath_;
  PlayerFactory& factory_;
  PlayerTable players_;
  bool quit_ = false;
};

}  // namespace kv::mediaserver
