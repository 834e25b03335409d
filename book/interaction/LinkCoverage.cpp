/*
 * Compares the area two rectangles share with the area of the first, one link at a time.
 */
#include "book/interaction/LinkCoverage.h"

#include <algorithm>
#include <cmath>

double CoveredShare(const LinkRect& r, const LinkRect& q) {
  // Written as a negated test so that a NaN edge also ends here with 0.
  if (!(r.x0 <= q.x1 && r.x1 >= q.x0 && r.y0 <= q.y1 && r.y1 >= q.y0)) return 0;
  double area = (r.x1 - r.x0) * (r.y1 - r.y0);
  if (!(std::isfinite(area) && area != 0)) return 0;
  // Rectangles that only touch have a zero factor here, hence share 0.
  double overlap =
      (std::min(r.y1, q.y1) - std::max(r.y0, q.y0)) * (std::min(r.x1, q.x1) - std::max(r.x0, q.x0));
  return std::fabs(overlap / area);
}

bool AddressCoveredByLink(const LinkRect& address, const std::vector<LinkRect>& links) {
  double area = (address.x1 - address.x0) * (address.y1 - address.y0);
  if (!(std::isfinite(area) && area != 0)) return true;
  for (const LinkRect& link : links)
    if (CoveredShare(address, link) >= 0.8) return true;
  return false;
}
