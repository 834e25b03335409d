#include "book/render/RememberedTiles.h"

#include <chrono>
#include <thread>

#include "book/render/RenderQueue.h"

std::vector<RememberedTile> WaitForRememberedTiles(
    RenderQueue* queue, std::vector<RememberedTile> tiles,
    const std::function<bool(const RememberedTile&)>& drawIfArrived,
    const std::function<bool(const RememberedTile&)>& visible, int limitMs, int stepMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!tiles.empty()) {
    int pending = queue->GetPendingRenderCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    for (size_t i = 0; i < tiles.size();) {
      if (drawIfArrived(tiles[i]) || !visible(tiles[i]))
        tiles.erase(tiles.begin() + (long)i);
      else
        ++i;
    }
    if (pending == 0 || std::chrono::steady_clock::now() >= end) break;
  }
  return tiles;
}
