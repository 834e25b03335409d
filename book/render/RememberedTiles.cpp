#include "book/render/RememberedTiles.h"

#include <algorithm>
#include <chrono>

#include "book/render/RenderQueue.h"

std::vector<RememberedTile> WaitForRememberedTiles(
    RenderQueue* queue, std::vector<RememberedTile> tiles,
    const std::function<bool(const RememberedTile&)>& drawIfArrived,
    const std::function<bool(const RememberedTile&)>& visible, int limitMs, int stepMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
  while (!tiles.empty()) {
    // Read before the tiles are looked at: a tile that arrives while they are looked at ends
    // the wait below at once, and with nothing queued any more every tile there will be is
    // already in the cache.
    const int ended = queue->GetEndedCount();
    const int pending = queue->GetPendingRenderCount();
    for (size_t i = 0; i < tiles.size();) {
      if (drawIfArrived(tiles[i]) || !visible(tiles[i]))
        tiles.erase(tiles.begin() + (long)i);
      else
        ++i;
    }
    const Clock::time_point now = Clock::now();
    if (tiles.empty() || pending == 0 || now >= end) break;
    // Woken by the next render that ends, so that a tile is drawn as soon as it is there; the
    // step only bounds how long a tile scrolled away stays waited for.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    queue->WaitForEndAfter(ended, (int)std::min<long long>(stepMs, left + 1));
  }
  return tiles;
}
