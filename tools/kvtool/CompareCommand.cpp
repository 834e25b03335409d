// kvtool compare A.png B.png [--threshold T] [--block N]: how far two renderings of a page
// differ. Prints the share of pixels of which some component differs by more than T (48 by
// default), and the mean component difference after both are averaged in N x N blocks (8 by
// default), which forgives anti-aliasing and sub-pixel placement but not missing or misplaced
// content. Pictures of different sizes are compared on the area they share, which must be
// within 2 pixels of each (page sizes round differently); otherwise the answer is 2.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kvtool/PngFile.h"

int runCompare(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: kvtool compare A.png B.png [--threshold T] [--block N]\n");
    return 2;
  }
  int threshold = 48, block = 8;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--threshold"))
      threshold = atoi(argv[i + 1]);
    else if (!strcmp(argv[i], "--block"))
      block = atoi(argv[i + 1]);
  }
  if (block < 1 || block > 1024 || threshold < 0 || threshold > 255) {
    fprintf(stderr, "kvtool: a block of 1 to 1024 pixels, a threshold of 0 to 255\n");
    return 2;
  }
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<unsigned char> a, b;
  if (!readPngRgb(argv[0], &wa, &ha, &a)) {
    fprintf(stderr, "kvtool: cannot read %s\n", argv[0]);
    return 2;
  }
  if (!readPngRgb(argv[1], &wb, &hb, &b)) {
    fprintf(stderr, "kvtool: cannot read %s\n", argv[1]);
    return 2;
  }
  if (abs(wa - wb) > 2 || abs(ha - hb) > 2) {
    printf("size %dx%d %dx%d differ\n", wa, ha, wb, hb);
    return 2;
  }
  int w = wa < wb ? wa : wb, h = ha < hb ? ha : hb;
  long long over = 0;
  int bw = (w + block - 1) / block, bh = (h + block - 1) / block;
  // Per block and component: the sums of A minus the sums of B.
  std::vector<long long> blockDiff((size_t)bw * bh * 3, 0);
  std::vector<int> blockCount((size_t)bw * bh, 0);
  for (int y = 0; y < h; ++y) {
    const unsigned char* pa = a.data() + (size_t)y * wa * 3;
    const unsigned char* pb = b.data() + (size_t)y * wb * 3;
    for (int x = 0; x < w; ++x) {
      int d0 = pa[3 * x] - pb[3 * x], d1 = pa[3 * x + 1] - pb[3 * x + 1], d2 = pa[3 * x + 2] - pb[3 * x + 2];
      if (abs(d0) > threshold || abs(d1) > threshold || abs(d2) > threshold) ++over;
      size_t k = (size_t)(y / block) * bw + x / block;
      blockDiff[3 * k] += d0;
      blockDiff[3 * k + 1] += d1;
      blockDiff[3 * k + 2] += d2;
      ++blockCount[k];
    }
  }
  double sum = 0;
  for (size_t k = 0; k < blockCount.size(); ++k) {
    if (!blockCount[k]) continue;
    for (int c = 0; c < 3; ++c) sum += fabs((double)blockDiff[3 * k + c] / blockCount[k]);
  }
  double pixels = (double)w * h;
  double mean = blockCount.empty() ? 0 : sum / (3.0 * blockCount.size());
  printf("share %.6f mean %.3f size %dx%d %dx%d\n", pixels > 0 ? over / pixels : 0, mean, wa, ha, wb, hb);
  return 0;
}
