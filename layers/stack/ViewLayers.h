// The page layers of the main view, in their order (the first ends up on top when painted).
#pragma once

#include <vector>

#include "layers/CLayerBase.h"

class CStickerAnimationManager;

// Text, articles, drag and drop, knowledge taps ("VUZEDOVOZEDE"), annotations (when enabled),
// bookmarks ("BOOKMARK", when enabled), widgets, links. The caller owns them.
std::vector<CLayerBase*> CreateViewLayers(CPDFBook* book, CWnd* view, CStickerAnimationManager* stickers,
                                          bool annotations, bool bookmarks);
