/*
 * Packs an object number and a variant into one int, distinct for each accepted pair.
 */
#include "engine/devices/raster/RasterImageKey.h"

#include <climits>

bool imageKey(int objNum, int variant, int* key) {
  // The largest accepted pair, 8388607 and 255, gives exactly INT_MAX.
  if (objNum <= 0 || objNum > (INT_MAX - 255) / 256 || variant < 0 || variant > 255) return false;
  *key = objNum * 256 + variant;
  return true;
}
