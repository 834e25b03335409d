/*
 * Builds the layer lists for the two page windows, allocating each layer with new and returning
 * raw pointers. Position in the vector is the stacking order, so optional layers are pushed at
 * their place in the sequence. A disabled one leaves no gap: in the first list the widget layer
 * sits at index 6 with both options on and at 4 with both off, so a fixed index cannot identify a
 * layer.
 */
#include "layers/stack/ViewLayers.h"

#include "forms/CLayerWidget.h"
#include "layers/CLayerArticle.h"
#include "layers/CLayerBookmark.h"
#include "layers/CLayerText.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/link/CLayerLink.h"

std::vector<CLayerBase*> CreateViewLayers(CPDFBook* book, CWnd* view, CStickerAnimationManager* stickers,
                                          bool annotations, bool bookmarks) {
  // The layers whose behaviour is not built yet are base layers: each keeps its place and name.
  std::vector<CLayerBase*> layers;
  layers.push_back(new CLayerText(L"TEXT", book, view));
  layers.push_back(new CLayerArticle(L"ARTICLE", book, view));
  layers.push_back(new CLayerBase(L"DRAGDROP", book, view));
  layers.push_back(new CLayerBase(L"VUZEDOVOZEDE", book, view));
  if (annotations) layers.push_back(new CLayerAnnotation(book, view));
  if (bookmarks) layers.push_back(new CLayerBookmark(L"BOOKMARK", book, view));
  layers.push_back(new CLayerWidget(book, view));
  auto* link = new CLayerLink(L"LINK", book, view);
  // The constructor does not take the sticker manager, so both builders must assign it separately.
  link->stickerManager = stickers;
  layers.push_back(link);
  return layers;
}

std::vector<CLayerBase*> CreateReaderLayers(CPDFBook* book, CWnd* window, CStickerAnimationManager* stickers,
                                            bool annotations, bool drawings, bool bookmarks) {
  std::vector<CLayerBase*> layers;
  layers.push_back(new CLayerArticle(L"ARTICLE", book, window));
  layers.push_back(new CLayerBase(L"DRAGDROP", book, window));
  layers.push_back(new CLayerBase(L"VUZEDOVOZEDE", book, window));
  layers.push_back(new CLayerText(L"TEXT", book, window));
  // The same flag adds a plain base layer here, not the CLayerAnnotation of the other list.
  if (annotations) layers.push_back(new CLayerBase(L"ANNOTATION", book, window));
  if (drawings) layers.push_back(new CLayerBase(L"DRAWDATA", book, window));
  if (bookmarks) layers.push_back(new CLayerBookmark(L"BOOKMARK", book, window));
  layers.push_back(new CLayerWidget(book, window));
  auto* link = new CLayerLink(L"LINK", book, window);
  link->stickerManager = stickers;
  // Set only in this list; it is what distinguishes this link layer from the other window's.
  link->fullScreenHost = true;
  layers.push_back(link);
  return layers;
}
