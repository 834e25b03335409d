/*
 * Sets up a file attachment as a box annotation without a line, and counts clicks in the icon's
 * interior as hits through the shared band test.
 */
#include "annotations/CTavroFileAttachAnnot.h"

#include <new>

CTavroFileAttachAnnot::CTavroFileAttachAnnot(double x0, double y0, double x1, double y1)
    : CTavroBoxAnnot(kAnnotTypeFileAttach, x0, y0, x1, y1) {
  color = 0x0000FF;
  opacity = 100;
  lineWidth = 0;
}

CTavroFileAttachAnnot* CTavroFileAttachAnnot::Create(double x0, double y0, double x1, double y1) {
  return new (std::nothrow) CTavroFileAttachAnnot(x0, y0, x1, y1);
}

int CTavroFileAttachAnnot::HitTest(CPDFBook* book, int x, int y) { return BandHit(book, x, y, true); }
