#pragma once
// Shared by the corpus checks that run documents' pages: the pages a check takes, a deadline
// that cuts a runaway page, and test names made from the files' names.
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

// Every page when there are at most `most`; else `most` pages spread evenly from the first to
// the last.
inline std::vector<int> spreadPageSample(int numPages, int most) {
  std::vector<int> sample;
  if (numPages <= most) {
    for (int p = 1; p <= numPages; ++p) sample.push_back(p);
  } else {
    for (int k = 0; k < most; ++k) sample.push_back(1 + (int)((long long)k * (numPages - 1) / (most - 1)));
  }
  return sample;
}

// Given with poll as a page's abort callback, it stops the page once the time is up; hit says so.
struct PageDeadline {
  std::chrono::steady_clock::time_point end;
  bool hit = false;

  PageDeadline(std::chrono::steady_clock::time_point start, double seconds)
      : end(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds))) {}
  static int poll(void* data) {
    PageDeadline* d = static_cast<PageDeadline*>(data);
    if (std::chrono::steady_clock::now() > d->end) d->hit = true;
    return d->hit;
  }
};

// A parameterised test's name for a corpus file: its letters and digits, '_' for the rest.
inline std::string corpusTestName(const std::string& file) {
  std::string name;
  for (char c : file) name += isalnum((unsigned char)c) ? c : '_';
  return name;
}
