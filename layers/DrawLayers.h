// The pupil's drawings on printed and previewed pages. The drawing layers ("DRAWDATA", in any
// case) live in the reader's page window; the reader names that window's layers here while it is
// open, so that the main view's printing and the print dialog's preview reach them.
#pragma once

#include <vector>

class CDC;
class CLayerBase;

// The layers of the remembered page window, first to last; null forgets them.
void SetDrawLayerWindow(const std::vector<CLayerBase*>* layers);
const std::vector<CLayerBase*>* GetDrawLayerWindow();

// Hands the printer context, the page and the centring flag to every drawing layer.
void PrintDrawLayers(CDC* dc, int page, int centre);
// Hands the preview's surface, the page and its rectangle there to every drawing layer.
void PaintDrawLayers(CDC* dc, int page, int left, int top, int right, int bottom);
