#pragma once

// Text space: the displayed page after its rotation, origin at its top-left corner, x to the
// right, y downward, in points. The page is given by its crop box (x1, y1, x2, y2) and its
// rotation in degrees (a multiple of 90).

struct CParallelogram;

void PageToTextSpace(const double* cropBox, int rotate, double px, double py, double* tx, double* ty);
void TextSpaceToPage(const double* cropBox, int rotate, double tx, double ty, double* px, double* py);
// A segment held as x1, y1, x2, y2, each end mapped as a point.
void TextSpaceSegmentToPage(const double* cropBox, int rotate, double* segment);
// The quad's origin, origin + u and origin + v mapped as points, u and v recomputed.
void TextSpaceQuadToPage(const double* cropBox, int rotate, CParallelogram* quad);
