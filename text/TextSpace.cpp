#include "text/TextSpace.h"

#include "text/CTextSelection.h"

namespace {

int quarterTurns(int rotate) { return ((rotate / 90) % 4 + 4) % 4; }

}  // namespace

void PageToTextSpace(const double* box, int rotate, double px, double py, double* tx, double* ty) {
  switch (quarterTurns(rotate)) {
    case 1:
      *tx = py - box[1];
      *ty = px - box[0];
      break;
    case 2:
      *tx = box[2] - px;
      *ty = py - box[1];
      break;
    case 3:
      *tx = box[3] - py;
      *ty = box[2] - px;
      break;
    default:
      *tx = px - box[0];
      *ty = box[3] - py;
      break;
  }
}

void TextSpaceToPage(const double* box, int rotate, double tx, double ty, double* px, double* py) {
  switch (quarterTurns(rotate)) {
    case 1:
      *px = box[0] + ty;
      *py = box[1] + tx;
      break;
    case 2:
      *px = box[2] - tx;
      *py = box[1] + ty;
      break;
    case 3:
      *px = box[2] - ty;
      *py = box[3] - tx;
      break;
    default:
      *px = box[0] + tx;
      *py = box[3] - ty;
      break;
  }
}

void TextSpaceSegmentToPage(const double* box, int rotate, double* s) {
  TextSpaceToPage(box, rotate, s[0], s[1], &s[0], &s[1]);
  TextSpaceToPage(box, rotate, s[2], s[3], &s[2], &s[3]);
}

void TextSpaceQuadToPage(const double* box, int rotate, CParallelogram* q) {
  double ox, oy, ux, uy, vx, vy;
  TextSpaceToPage(box, rotate, q->x, q->y, &ox, &oy);
  TextSpaceToPage(box, rotate, q->x + q->ux, q->y + q->uy, &ux, &uy);
  TextSpaceToPage(box, rotate, q->x + q->vx, q->y + q->vy, &vx, &vy);
  q->x = ox;
  q->y = oy;
  q->ux = ux - ox;
  q->uy = uy - oy;
  q->vx = vx - ox;
  q->vy = vy - oy;
}
