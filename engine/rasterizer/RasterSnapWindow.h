#pragma once

// Stroke adjustment: a window around two parallel device edges (at L and H) that moves
// coordinates close to them onto whole pixels, so that the edges land on pixel boundaries
// at least one pixel apart (the high one 0.01 inside its pixel), and points on their centre
// line move with them. The ranges are open.
struct RasterSnapWindow {
  int firstPoint;
  int lastPoint;
  int snapX;  // 1: acts on x coordinates; 0: on y
  double lo0Min, lo0Max;
  double midMin, midMax;
  double hi0Min, hi0Max;
  double snapLow;
  double snapHigh;
  double snapMid;

  // The window of the coordinates lo and hi (in any order) on the given axis.
  void set(int snapX, double lo, double hi);
  // From the two ends of an edge: a horizontal edge spans its x range, a vertical one its y
  // range. An edge that is neither (a sheared matrix) gives a window at xb alone, acting on x.
  void setFromEdge(double xa, double ya, double xb, double yb);
  void snapPoint(double& x, double& y) const;
};
