/*
 * Turns the text of one request into one reply. handle() parses it, answers ping, quit and play
 * itself, and hands other valid kinds to forPlayer(), which finds the player by id and calls it.
 * The id that play() answers is the one later commands must name, so both work on the same table.
 * Quit only sets a flag for the caller to read; the players stay in the table.
 */
#include "mediaserver/CommandDispatcher.h"

#include <algorithm>

#include "mediaserver/ServerReply.h"

namespace kv::mediaserver {

namespace {
std::string doneReply(bool done) { return numberReply(done ? 1 : kReplyFailed); }
}  // namespace

CommandDispatcher::CommandDispatcher(std::string pipePathUtf8, PlayerFactory& factory)
    : pipePath_(std::move(pipePathUtf8)), factory_(factory) {}

std::string CommandDispatcher::refuse(RequestFrame::Status) { return numberReply(kReplyRefused); }

std::string CommandDispatcher::handle(std::string_view request) {
  const ServerCommand command = parseServerCommand(request);
  switch (command.kind) {
    case CommandKind::Invalid:
      return numberReply(kReplyRefused);
    case CommandKind::Ping:
      return pingReply(pipePath_);
    case CommandKind::Quit:
      quit_ = true;
      return numberReply(1);
    case CommandKind::Play:
      return play(command.play);
    default:
      return forPlayer(command);
  }
}

std::string CommandDispatcher::play(const PlayRequest& request) {
  // Checked before the factory runs, so a full table does not cost opening a clip that could get
  // no id.
  if (players_.size() >= PlayerTable::kMaxPlayers) return numberReply(kReplyFailed);
  std::unique_ptr<ServerPlayer> player = factory_.open(request);
  if (!player) return numberReply(kReplyFailed);
  const int32_t id = players_.add(std::move(player));
  return numberReply(id > 0 ? id : kReplyFailed);
}

std::string CommandDispatcher::forPlayer(const ServerCommand& command) {
  ServerPlayer* player = command.playerId > 0 ? players_.find(command.playerId) : nullptr;
  if (!player) return numberReply(kReplyNoPlayer);
  // A pause that times out in GraphPlayer answers kReplyFailed itself; the next command for that
  // id, even a stop, ends here.
  if (!player->alive()) {
    // Its graph hung and was given up: the id is gone for good.
    players_.remove(command.playerId);
    return numberReply(kReplyNoPlayer);
  }
  switch (command.kind) {
    case CommandKind::Stop:
      players_.remove(command.playerId);
      return numberReply(1);
    case CommandKind::Pause:
      return doneReply(player->pause());
    case CommandKind::Resume:
      return doneReply(player->resume());
    case CommandKind::Seek: {
      // Without a value this only asks for the position: at the clip's start it answers 0, where a
      // seek to 0 answers 1. GraphPlayer holds a seek to the clip's known duration, so the reply
      // can be lower than the value sent.
      if (command.hasValue && !player->seek(command.value)) return numberReply(kReplyFailed);
      const int position = player->position();
      if (position < 0) return numberReply(kReplyFailed);
      // A seek's reply is the position it reached, positive for the clients that take a positive
      // reply as success: the start of the clip answers 1 ms.
      return numberReply(command.hasValue ? std::max(position, 1) : position);
    }
    case CommandKind::Volume:
      return doneReply(player->setVolume(command.value));
    case CommandKind::Rate:
      return doneReply(player->setRate(command.value));
    case CommandKind::Stretch:
      return doneReply(player->setStretch(command.value != 0));
    case CommandKind::Resize:
      return doneReply(player->resize(command.width, command.height));
    case CommandKind::Refresh:
      return doneReply(player->refresh());
    case CommandKind::Mute:
      return doneReply(player->setMute(command.value != 0));
    default:
      return numberReply(kReplyRefused);
  }
}

}  // namespace kv::mediaserver
