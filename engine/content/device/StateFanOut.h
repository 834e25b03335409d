#pragma once
// What the page devices redo on a whole state change.

class GfxGraphicsState;
class OutputDev;

// Calls the device's line style notifications (dash, join, cap, width, flatness, miter
// limit, stroke adjustment) and then its fill and stroke colour ones, in that order. The
// matrix, blend mode, opacities, transfer and font have notifications of their own there.
void notifyLineStyleAndColors(OutputDev* device, GfxGraphicsState* state);
