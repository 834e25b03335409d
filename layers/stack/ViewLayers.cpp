#include "layers/stack/ViewLayers.h"

std::vector<CLayerBase*> CreateViewLayers(CPDFBook* book, CWnd* view, CStickerAnimationManager*,
                                          bool annotations, bool bookmarks) {
  // Every layer is the base layer until its own behaviour exists; each keeps its place and name.
  std::vector<CLayerBase*> layers;
  layers.push_back(new CLayerBase(book, view, L"TEXT"));
  layers.push_back(new CLayerBase(book, view, L"ARTICLE"));
  layers.push_back(new CLayerBase(book, view, L"DRAGDROP"));
  layers.push_back(new CLayerBase(book, view, L"VUZEDOVOZEDE"));
  if (annotations) layers.push_back(new CLayerBase(book, view, L"ANNOTATION"));
  if (bookmarks) layers.push_back(new CLayerBase(book, view, L"BOOKMARK"));
  layers.push_back(new CLayerBase(book, view, L"WIDGET"));
  layers.push_back(new CLayerBase(book, view, L"LINK"));
  return layers;
}
