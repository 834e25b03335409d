#pragma once

// Whether close(t) holds at every point that halving the index range i..j, whose ends sit at
// the parameters ti and tj, down to single steps would make: the midpoint (ti + tj) / 2 at
// index (i + j) / 2, then the same within each half, midpoint first. A piece of a smooth
// shading whose two ends match can still hide colour in between (a spectrum between two white
// ends); these are the very points an adaptive split would visit.
template <class Close>
bool everyBisectionPointClose(int i, int j, double ti, double tj, const Close& close) {
  if (j - i < 2) return true;
  const int k = (i + j) / 2;
  const double tk = (ti + tj) * 0.5;
  return close(tk) && everyBisectionPointClose(i, k, ti, tk, close) &&
         everyBisectionPointClose(k, j, tk, tj, close);
}

// The same walk for a split whose points sit on a fixed grid of steps: close(k) is asked at
// every index k that halving i..j down to single steps would make.
template <class Close>
bool everyBisectionIndexClose(int i, int j, const Close& close) {
  if (j - i < 2) return true;
  const int k = (i + j) / 2;
  return close(k) && everyBisectionIndexClose(i, k, close) && everyBisectionIndexClose(k, j, close);
}
