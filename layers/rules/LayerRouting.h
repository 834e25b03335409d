// The loops by which a page window hands its events to its active tool and its page layers. The
// layers are kept in creation order; "first" is the first created. An event that a layer or the
// tool takes (a non-zero answer) goes no further, so the order decides who sees what: presses
// and moves reach the tool and then the layers first to last, painting and commands run the
// layers last to first (the first layer ends up on top), key releases reach the layers before
// the tool. A null entry (a layer that could not be made) is skipped by every loop.
#pragma once

#include <cstddef>
#include <vector>

namespace kv::layers {

// Offers to the items first to last; true when one answered non-zero.
template <class Item, class Offer>
bool OfferFirstToLast(const std::vector<Item*>& items, Offer offer) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && offer(items[i])) return true;
  return false;
}

// Offers to the items last to first; true when one answered non-zero.
template <class Item, class Offer>
bool OfferLastToFirst(const std::vector<Item*>& items, Offer offer) {
  for (size_t i = items.size(); i-- > 0;)
    if (items[i] && offer(items[i])) return true;
  return false;
}

// Calls every item first to last, whatever it answers.
template <class Item, class Call>
void EachFirstToLast(const std::vector<Item*>& items, Call call) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]) call(items[i]);
}

// Calls every item last to first.
template <class Item, class Call>
void EachLastToFirst(const std::vector<Item*>& items, Call call) {
  for (size_t i = items.size(); i-- > 0;)
    if (items[i]) call(items[i]);
}

// The first item, first to last, for which ask answers true; null when none does.
template <class Item, class Ask>
Item* FirstThat(const std::vector<Item*>& items, Ask ask) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && ask(items[i])) return items[i];
  return nullptr;
}

// The tooltip hit test: the first answer above 0, first to last; else -1.
template <class Item, class Hit>
int FirstHitAboveZero(const std::vector<Item*>& items, Hit hit) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    const int answer = hit(items[i]);
    if (answer > 0) return answer;
  }
  return -1;
}

// Pointer events: the tool first (when there is one), then the layers first to last.
template <class Tool, class Item, class ToolOffer, class Offer>
bool OfferToolThenLayers(Tool* tool, const std::vector<Item*>& items, ToolOffer toolOffer, Offer offer) {
  if (tool && toolOffer(tool)) return true;
  return OfferFirstToLast(items, offer);
}

// Key releases: the layers first to last, then the tool.
template <class Tool, class Item, class ToolOffer, class Offer>
bool OfferLayersThenTool(Tool* tool, const std::vector<Item*>& items, ToolOffer toolOffer, Offer offer) {
  if (OfferFirstToLast(items, offer)) return true;
  return tool && toolOffer(tool);
}

// Commands: the layers last to first, then the tool.
template <class Tool, class Item, class ToolOffer, class Offer>
bool OfferLayersBackThenTool(Tool* tool, const std::vector<Item*>& items, ToolOffer toolOffer, Offer offer) {
  if (OfferLastToFirst(items, offer)) return true;
  return tool && toolOffer(tool);
}

}  // namespace kv::layers
