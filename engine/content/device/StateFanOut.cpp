/*
 * Turns one whole state change into nine separate device notifications, sent whether or not a
 * value differs; device must not be null.
 */
#include "engine/content/device/StateFanOut.h"

#include "engine/content/device/OutputDev.h"

void notifyLineStyleAndColors(OutputDev* device, GfxGraphicsState* state) {
  device->dashChanged(state);
  device->lineJoinChanged(state);
  device->lineCapChanged(state);
  device->lineWidthChanged(state);
  device->flatnessChanged(state);
  device->miterLimitChanged(state);
  device->strokeAdjustChanged(state);
  device->fillColorChanged(state);
  device->strokeColorChanged(state);
}
