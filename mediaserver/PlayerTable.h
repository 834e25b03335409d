// The players of the server by id. Ids are positive and never given twice in a server's life, so
// that a client holding a stopped player's id cannot reach a newer player; the table holds a
// bounded number of players.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "mediaserver/ServerPlayer.h"

namespace kv::mediaserver {

class PlayerTable {
public:
  static constexpr size_t kMaxPlayers = 64;

  // The new player's id, or 0 when the table is full (the player is then destroyed).
  int32_t add(std::unique_ptr<ServerPlayer> player);
  ServerPlayer* find(int32_t id) const;
  // Destroys the player; false when no player has that id.
  bool remove(int32_t id);
  size_t size() const { return players_.size(); }
  void clear() { players_.clear(); }

  // For the tests: where the ids continue.
  void setNextIdForTest(int32_t next) { next_ = next; }

private:
  std::map<int32_t, std::unique_ptr<ServerPlayer>> players_;
  int32_t next_ = 1;
};

}  // namespace kv::mediaserver
