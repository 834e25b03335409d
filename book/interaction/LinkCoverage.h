// Whether a web address found in a page's text already lies under one of the page's links, so
// that a link made from the address would only double it.
#pragma once

#include <vector>

// A rectangle in PDF user space, x0 <= x1 and y0 <= y1.
struct LinkRect {
  double x0, y0, x1, y1;
};

// The share of r covered by q (0 when they do not meet or r has no area).
double CoveredShare(const LinkRect& r, const LinkRect& q);
// Whether one of the link rectangles covers 80 % of the address box or more. A box without area
// (or not finite) counts as covered: no link is made for it.
bool AddressCoveredByLink(const LinkRect& address, const std::vector<LinkRect>& links);
