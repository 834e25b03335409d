#pragma once
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "book/cache/PageImage.h"

// The memory cache's image in the native tests: counts how often each image made by one
// tally is deleted, and carries pixels that a holder can read.
struct ImageTally {
  std::vector<std::unique_ptr<std::atomic<int>>> deletions;
  std::atomic<int> made{0};
  explicit ImageTally(int capacity) {
    for (int i = 0; i < capacity; ++i) deletions.emplace_back(new std::atomic<int>(0));
  }
  int deleted() const {
    int n = 0;
    for (const auto& d : deletions) n += d->load();
    return n;
  }
  // Every image made was deleted exactly once.
  bool eachDeletedOnce() const {
    for (int i = 0; i < made; ++i)
      if (deletions[i]->load() != 1) return false;
    return true;
  }
};

class CountingImage : public PageImage {
public:
  CountingImage(ImageTally* tally, int width, int height, unsigned char fill = 0)
      : tally(tally),
        id(tally->made++),
        width(width),
        height(height),
        pixels(new unsigned char[(size_t)width * 3]) {
    memset(pixels, fill, (size_t)width * 3);
  }
  ~CountingImage() override {
    ++*tally->deletions[id];
    delete[] pixels;
  }
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  int Id() const { return id; }
  // One row of pixels (the size only is charged; the rows would all be alike).
  const unsigned char* Row() const { return pixels; }

private:
  ImageTally* tally;
  int id;
  int width, height;
  unsigned char* pixels;
};
