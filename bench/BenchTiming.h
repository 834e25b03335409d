#pragma once
// Shared by the benchmarks of both builds: the median of a run's samples and the milliseconds
// since a moment on the steady clock.
#include <algorithm>
#include <chrono>
#include <vector>

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
