/*
 * Replays recorded colour operators on the interpreter's current state and tells the device about
 * new spaces and colours. An op keeps its own reference on a space or pattern and adds one for the
 * state at each replay, so a list can run many times. Component counts are checked at replay,
 * because the current space depends on what ran before.
 */
#include "engine/content/interpreter/oplist/GfxOpColorOps.h"

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/colorspace/GfxPatternColorSpace.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/SharedObject.h"

namespace {

// The state changes first, since the device is handed the state and reads the new colour from it.
void setColor(GfxInterpreter* gi, bool stroke, const GfxColorValue* color) {
  if (stroke) {
    gi->state->setStrokeColor(color);
    gi->device->strokeColorChanged(gi->state);
  } else {
    gi->state->setFillColor(color);
    gi->device->fillColorChanged(gi->state);
  }
}

// The state takes over the caller's reference; null removes the pattern. The device is not told.
void setPattern(GfxInterpreter* gi, bool stroke, SharedObject* pattern) {
  if (stroke)
    gi->state->setStrokePattern(pattern);
  else
    gi->state->setFillPattern(pattern);
}

// Hands the caller's reference on space to the state.
void setSpace(GfxInterpreter* gi, bool stroke, GfxColorSpace* space) {
  if (stroke) {
    gi->state->setStrokeColorSpace(space);
    gi->device->strokeColorSpaceChanged(gi->state);
  } else {
    gi->state->setFillColorSpace(space);
    gi->device->fillColorSpaceChanged(gi->state);
  }
}

GfxColorSpace* currentSpace(GfxInterpreter* gi, bool stroke) {
  return stroke ? gi->state->strokeColorSpace : gi->state->fillColorSpace;
}

}  // namespace

GfxOpDeviceColor::~GfxOpDeviceColor() {
  if (space) sharedDecRef(space);
}

// The space is set before the colour, whose components have meaning only in that space.
void GfxOpDeviceColor::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  setPattern(gi, stroke, nullptr);
  if (space) {
    // The state takes a reference of its own; the op keeps its one.
    sharedIncRef(space);
    setSpace(gi, stroke, space);
  } else {
    // Without a held space it is looked up now, and the reference from getDevice goes to the
    // state.
    setSpace(gi, stroke, GfxColorSpace::getDevice(gi->xref, spaceKind));
  }
  setColor(gi, stroke, &color);
}

GfxOpColorSpace::~GfxOpColorSpace() {
  if (space) sharedDecRef(space);
}

void GfxOpColorSpace::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  setPattern(gi, stroke, nullptr);
  // An unknown space leaves the current space and colour as they were, with only the pattern
  // removed.
  if (!space) return;
  // The state takes a reference of its own; the op keeps its one.
  sharedIncRef(space);
  setSpace(gi, stroke, space);
  // The old colour belonged to the old space, so the new space supplies its initial one.
  GfxColorValue color;
  space->defaultColor(&color);
  setColor(gi, stroke, &color);
}

void GfxOpColor::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  GfxColorSpace* space = currentSpace(gi, stroke);
  // Four operands in a three-component space are reported, and the colour and pattern stay
  // unchanged.
  if (!space || count != space->getComponentCount()) {
    reportError(errSyntaxError, -1,
                stroke ? "Incorrect number of arguments in 'SC' command"
                       : "Incorrect number of arguments in 'sc' command");
    return;
  }
  setPattern(gi, stroke, nullptr);
  setColor(gi, stroke, &color);
}

GfxOpColorN::~GfxOpColorN() {
  if (pattern) sharedDecRef(pattern);
}

void GfxOpColorN::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  GfxColorSpace* space = currentSpace(gi, stroke);
  bool fits;
  // A pattern with components is tinted by them, so they are counted against the space under the
  // Pattern space: over DeviceRGB, 3 fits and 1 does not. In the other cases the current space's
  // own count decides.
  if (pattern && count > 0) {
    GfxColorSpace* under = space && space->getKind() == gfxColorSpacePattern
                               ? static_cast<GfxPatternColorSpace*>(space)->under
                               : nullptr;
    fits = under && under->getComponentCount() == count;
  } else {
    fits = space && space->getComponentCount() == count;
  }
  if (!fits) {
    reportError(errSyntaxError, -1,
                stroke ? "Incorrect number of arguments in 'SCN' command"
                       : "Incorrect number of arguments in 'scn' command");
    return;
  }
  if (pattern) {
    // A pattern without components brings its own colours, so the current colour stays.
    if (count > 0) setColor(gi, stroke, &color);
    sharedIncRef(pattern);
    setPattern(gi, stroke, pattern);
  } else {
    setPattern(gi, stroke, nullptr);
    setColor(gi, stroke, &color);
  }
}
