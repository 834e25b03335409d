/*
 * Passes print and preview drawing on to the DRAWDATA layers of one remembered window. Only a
 * pointer to that window's list is kept, so layers added later are seen, and the pointer must be
 * cleared before the list is destroyed.
 */
#include "layers/DrawLayers.h"

#include "layers/CLayerBase.h"

namespace {

const std::vector<CLayerBase*>* gDrawLayerWindow = nullptr;

bool IsDrawingLayer(const CLayerBase* layer) {
  return layer && layer->GetName().CompareNoCase(L"DRAWDATA") == 0;
}

}  // namespace

void SetDrawLayerWindow(const std::vector<CLayerBase*>* layers) { gDrawLayerWindow = layers; }

const std::vector<CLayerBase*>* GetDrawLayerWindow() { return gDrawLayerWindow; }

void PrintDrawLayers(CDC* dc, int page, int centre) {
  if (!gDrawLayerWindow || !dc) return;
  for (CLayerBase* layer : *gDrawLayerWindow)
    if (IsDrawingLayer(layer)) layer->DrawForPrint(dc, page, centre);
}

void PaintDrawLayers(CDC* dc, int page, int left, int top, int right, int bottom) {
  if (!gDrawLayerWindow || !dc) return;
  for (CLayerBase* layer : *gDrawLayerWindow)
    if (IsDrawingLayer(layer)) layer->DrawOnPage(dc, page, left, top, right, bottom);
}
