// The page layers of the two page windows, each in its order (the first ends up on top when
// painted).
#pragma once

#include <vector>

#include "layers/CLayerBase.h"

class CStickerAnimationManager;

// Text, articles, drag and drop, knowledge taps ("VUZEDOVOZEDE"), annotations (when enabled),
// bookmarks ("BOOKMARK", when enabled), widgets, links. The caller owns them.
std::vector<CLayerBase*> CreateViewLayers(CPDFBook* book, CWnd* view, CStickerAnimationManager* stickers,
                                          bool annotations, bool bookmarks);
// The reader's page window: articles, drag and drop, knowledge taps ("VUZEDOVOZEDE"), text,
// annotations (when enabled), the drawings ("DRAWDATA", when the reader's frame keeps them),
// bookmarks ("BOOKMARK", when enabled), widgets, links. The caller owns them.
std::vector<CLayerBase*> CreateReaderLayers(CPDFBook* book, CWnd* window, CStickerAnimationManager* stickers,
                                            bool annotations, bool drawings, bool bookmarks);
