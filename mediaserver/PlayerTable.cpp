#include "mediaserver/PlayerTable.h"

namespace kv::mediaserver {

int32_t PlayerTable::add(std::unique_ptr<ServerPlayer> player) {
  if (!player || players_.size() >= kMaxPlayers) return 0;
  // After the last positive id the ids start over at 1, past those still playing.
  while (players_.count(next_) || next_ <= 0) next_ = next_ == INT32_MAX || next_ <= 0 ? 1 : next_ + 1;
  const int32_t id = next_;
  next_ = next_ == INT32_MAX ? 1 : next_ + 1;
  players_[id] = std::move(player);
  return id;
}

ServerPlayer* PlayerTable::find(int32_t id) const {
  const auto found = players_.find(id);
  return found == players_.end() ? nullptr : found->second.get();
}

bool PlayerTable::remove(int32_t id) {
  const auto found = players_.find(id);
  if (found == players_.end()) return false;
  // Taken out first: a player's destruction may take a while, and the table stays consistent.
  std::unique_ptr<ServerPlayer> player = std::move(found->second);
  players_.erase(found);
  player.reset();
  return true;
}

}  // namespace kv::mediaserver
