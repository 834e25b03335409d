#pragma once
#include <functional>
#include <vector>

#include "book/render/RenderKeys.h"

class RenderQueue;

// A tile that a paint requested from the workers and waits for, in the modes that show a page
// only once its tiles are there.
struct RememberedTile {
  int page = 0;
  RenderRect tile;  // page-image pixels
  RenderRect view;  // where it is drawn
};

// Waits on the painting thread for remembered tiles: each time a request ends, and at least every
// stepMs, it draws the tiles that have arrived (drawIfArrived answers true once drawn) and
// forgets those no longer visible, until none is left, no request is queued any more, or limitMs
// have passed. A slow or hostile page
// therefore holds the window for limitMs at most. Answers the tiles still missing, which the
// caller asks for again with a repaint when they come, as the other modes do.
std::vector<RememberedTile> WaitForRememberedTiles(
    RenderQueue* queue, std::vector<RememberedTile> tiles,
    const std::function<bool(const RememberedTile&)>& drawIfArrived,
    const std::function<bool(const RememberedTile&)>& visible, int limitMs = 2000, int stepMs = 10);
