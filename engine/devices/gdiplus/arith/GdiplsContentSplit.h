#pragma once
// Finding the parts of a 32-bit group or pattern bitmap that hold content, so that large
// transparent areas are neither drawn nor recorded when printing.

#include <vector>

#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/arith/GdiplsPixels.h"

// The rectangle shrunk to its pixels with non-zero alpha; unchanged when it has none.
GdiplsRect trimToContent(const GdiplsPixels& px, const GdiplsRect& r);
// First row (column) of the longest run of fully transparent rows (columns) that lie at least
// 200 pixels inside a rectangle wider and higher than 600 pixels; -1 when there is none.
int findEmptyRowRun(const GdiplsPixels& px, const GdiplsRect& r);
int findEmptyColumnRun(const GdiplsPixels& px, const GdiplsRect& r);
// Cuts r at such runs, down to depth 4, appending the pieces (each trimmed to its content)
// to out. Answers 1 when it cut r, 0 when it appended r whole.
int splitIntoContentRects(std::vector<GdiplsRect>& out, const GdiplsRect& r, int depth,
                          const GdiplsPixels& px);
