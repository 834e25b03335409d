#include "engine/rasterizer/RasterImageReducer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Rows of a w x h image of comps bytes per pixel (alpha rows after).
struct VectorInput : RasterReducerInput {
  int w, comps;
  std::vector<std::vector<unsigned char>> rows, alphaRows;
  int read = 0, skipped = 0;
  void readRow(unsigned char* color, unsigned char* alpha) override {
    if (read < (int)rows.size()) {
      memcpy(color, rows[read].data(), rows[read].size());
      if (alpha && !alphaRows.empty()) memcpy(alpha, alphaRows[read].data(), alphaRows[read].size());
    }
    ++read;
  }
  void skipRows(long long n, unsigned char*, unsigned char*) override {
    skipped += (int)n;
    read += (int)n;
  }
};

struct Capture : RasterReducerOutput {
  std::vector<std::vector<unsigned char>> rows;
  int stopAfter = -1;
  bool writeRow(const unsigned char* color, const unsigned char* alpha, int width, int comps) override {
    std::vector<unsigned char> r(color, color + width * comps);
    if (alpha) r.insert(r.end(), alpha, alpha + width);
    rows.push_back(r);
    return stopAfter < 0 || (int)rows.size() < stopAfter;
  }
};

VectorInput grey(const std::vector<std::vector<unsigned char>>& rows) {
  VectorInput in;
  in.w = (int)rows[0].size();
  in.comps = 1;
  in.rows = rows;
  return in;
}

std::vector<unsigned char> reduce(RasterReduceJob& job, int bytes) {
  unsigned char* out = reduceImage(job, nullptr);
  std::vector<unsigned char> v;
  if (out) v.assign(out, out + bytes);
  free(out);
  return v;
}

// Inverts the fourth component only.
struct InvertBlack : RasterReducerTransfer {
  double apply(int k, double v) override { return k == 3 ? 1 - v : v; }
};

void blackToRgb(const unsigned char* in, unsigned char* out, int count) {
  for (int i = 0; i < count; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[4 * i + 3];
}

}  // namespace

TEST(RasterImageReducer, IndexMapsAndCoordinates) {
  int* nearest = makeImageIndexMap(5, 2, true);
  int* lower = makeImageIndexMap(5, 2, false);
  double* coords = makeImageCoordTable(5, 2);
  const int n0[5] = {0, 0, 1, 1, 1}, l0[5] = {0, 0, 0, 1, 1};
  const double c0[5] = {0, 0.4, 0.8, 1.2, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(nearest[i], n0[i]) << i;
    EXPECT_EQ(lower[i], l0[i]) << i;
    EXPECT_DOUBLE_EQ(coords[i], c0[i]) << i;
  }
  free(nearest);
  free(lower);
  free(coords);
  EXPECT_EQ(makeImageIndexMap(0, 2, true), nullptr);
  RasterIndexMap map(5, 2, true);
  EXPECT_EQ(map.firstAtLeast(1), 2);
  EXPECT_EQ(map.firstAtLeast(2), 5);
}

TEST(RasterImageReducer, CopyBoxAndAreaMethods) {
  // Equal sizes: the window of the source as it is.
  VectorInput a = grey({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  RasterReduceJob copy;
  copy.input = &a;
  copy.srcW = copy.dstW = 4;
  copy.srcH = copy.dstH = 3;
  copy.x0 = 1;
  copy.x1 = 3;
  copy.y0 = 1;
  copy.y1 = 3;
  EXPECT_EQ(reduce(copy, 4), std::vector<unsigned char>({6, 7, 10, 11}));

  // Box: the truncated mean of each 2 x 2 block.
  VectorInput b = grey({{0, 1, 10, 20}, {2, 4, 30, 41}, {100, 100, 255, 255}, {101, 100, 255, 254}});
  RasterReduceJob box;
  box.input = &b;
  box.srcW = box.srcH = 4;
  box.dstW = box.dstH = 2;
  EXPECT_EQ(reduce(box, 4), std::vector<unsigned char>({1, 25, 100, 254}));

  // Area weights for 3 columns onto 2 (fx = 1.5): -1, 512, 0, so the middle pixel is split.
  for (auto row : {std::vector<unsigned char>({0, 255, 0}), std::vector<unsigned char>({255, 0, 255})}) {
    VectorInput c = grey({row});
    RasterReduceJob area;
    area.input = &c;
    area.srcW = 3;
    area.dstW = 2;
    area.srcH = area.dstH = 1;
    area.areaAllowed = true;
    std::vector<unsigned char> want =
        row[1] ? std::vector<unsigned char>({85, 85}) : std::vector<unsigned char>({170, 170});
    EXPECT_EQ(reduce(area, 2), want);
  }
  // A flat image stays flat through the area weights.
  VectorInput flat = grey(std::vector<std::vector<unsigned char>>(9, std::vector<unsigned char>(9, 200)));
  RasterReduceJob area;
  area.input = &flat;
  area.srcW = area.srcH = 9;
  area.dstW = area.dstH = 6;
  area.areaAllowed = true;
  EXPECT_EQ(reduce(area, 36), std::vector<unsigned char>(36, 200));
}

TEST(RasterImageReducer, WindowsAndRowsRead) {
  std::vector<std::vector<unsigned char>> rows;
  for (int y = 0; y < 8; ++y) rows.push_back(std::vector<unsigned char>(8, (unsigned char)(y * 10)));
  VectorInput in = grey(rows);
  RasterReduceJob job;
  job.input = &in;
  job.srcW = job.srcH = 8;
  job.dstW = job.dstH = 4;
  job.x0 = 1;
  job.x1 = 3;
  job.y0 = 1;
  job.y1 = 2;
  // Output row 1 averages source rows 2 and 3; rows before it are skipped, none after read.
  EXPECT_EQ(reduce(job, 2), std::vector<unsigned char>({25, 25}));
  EXPECT_EQ(in.skipped, 2);
  EXPECT_EQ(in.read, 4);
  // An empty window on one axis means the whole image; one emptied by clamping means nothing.
  VectorInput whole = grey(rows);
  job.input = &whole;
  job.x0 = job.x1 = 2;
  EXPECT_EQ(reduce(job, 16).size(), 16u);
  VectorInput none = grey(rows);
  job.input = &none;
  job.x0 = 5;
  job.x1 = 9;
  EXPECT_EQ(reduceImage(job, nullptr), nullptr);
}

TEST(RasterImageReducer, AlphaTransferAndCmyk) {
  // CMYK pixels of black 0 through a transfer that inverts black: every method puts the
  // fourth component through the fourth function.
  struct Method {
    int srcW, dstW;
    bool area;
  } methods[] = {{4, 4, false}, {4, 2, false}, {3, 2, true}};
  for (const Method& m : methods) {
    VectorInput in;
    in.w = m.srcW;
    in.comps = 4;
    in.rows = {std::vector<unsigned char>((size_t)m.srcW * 4, 0)};
    InvertBlack t;
    RasterReduceJob job;
    job.input = &in;
    job.srcW = m.srcW;
    job.dstW = m.dstW;
    job.srcH = job.dstH = 1;
    job.comps = 4;
    job.transfer = &t;
    job.convertRow = blackToRgb;
    job.areaAllowed = m.area;
    EXPECT_EQ(reduce(job, m.dstW * 3), std::vector<unsigned char>((size_t)m.dstW * 3, 255))
        << m.srcW << " -> " << m.dstW;
  }
  // Alpha is averaged like a component and stored after the colours (memory) or after each
  // row (stream).
  VectorInput in = grey({{10, 20, 30, 40}});
  in.alphaRows = {{0, 255, 255, 255}};
  RasterReduceJob job;
  job.input = &in;
  job.srcW = 4;
  job.dstW = 2;
  job.srcH = job.dstH = 1;
  job.alpha = true;
  EXPECT_EQ(reduce(job, 4), std::vector<unsigned char>({15, 35, 127, 255}));
  VectorInput again = in;
  again.read = 0;
  job.input = &again;
  Capture cap;
  EXPECT_EQ(reduceImage(job, &cap), nullptr);
  ASSERT_EQ(cap.rows.size(), 1u);
  EXPECT_EQ(cap.rows[0], std::vector<unsigned char>({15, 35, 127, 255}));
}

TEST(RasterImageReducer, AbortAndStoppedOutput) {
  std::vector<std::vector<unsigned char>> rows(128, std::vector<unsigned char>(64, 9));
  VectorInput in = grey(rows);
  RasterReduceJob job;
  job.input = &in;
  job.srcW = 64;
  job.srcH = 128;
  job.dstW = 32;
  job.dstH = 64;
  int asked = 0;
  RenderCancel cancel([](void* d) { return ++*(int*)d >= 1 ? 1 : 0; }, &asked);
  job.cancel = &cancel;
  EXPECT_EQ(reduceImage(job, nullptr), nullptr);  // memory freed (the sanitizer build checks)
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(in.read, 64);  // polled after 32 rows of 32 pixels
  // The output refusing a row stops the work.
  VectorInput in2 = grey(rows);
  job.input = &in2;
  job.cancel = nullptr;
  Capture cap;
  cap.stopAfter = 3;
  EXPECT_EQ(reduceImage(job, &cap), nullptr);
  EXPECT_EQ(cap.rows.size(), 3u);
  EXPECT_EQ(in2.read, 6);
}

TEST(RasterImageReducer, AreaWeightsTreatEveryChannelAlike) {
  // A colour image with alpha reduced by area gives, channel by channel, what each channel
  // gives reduced alone as a grey image: one, three and four components, several ratios.
  srand(7);
  struct Size {
    int srcW, srcH, dstW, dstH;
  } sizes[] = {{37, 23, 14, 9}, {20, 20, 7, 13}, {9, 5, 8, 2}};
  for (int comps : {1, 3, 4}) {
    for (const Size& z : sizes) {
      VectorInput in;
      in.w = z.srcW;
      in.comps = comps;
      std::vector<VectorInput> planes(comps + 1);
      for (VectorInput& p : planes) {
        p.w = z.srcW;
        p.comps = 1;
      }
      for (int y = 0; y < z.srcH; ++y) {
        std::vector<unsigned char> row((size_t)z.srcW * comps), alpha((size_t)z.srcW);
        for (unsigned char& b : row) b = (unsigned char)(rand() % 256);
        for (unsigned char& b : alpha) b = (unsigned char)(rand() % 256);
        in.rows.push_back(row);
        in.alphaRows.push_back(alpha);
        for (int c = 0; c < comps; ++c) {
          std::vector<unsigned char> plane((size_t)z.srcW);
          for (int x = 0; x < z.srcW; ++x) plane[(size_t)x] = row[(size_t)x * comps + c];
          planes[(size_t)c].rows.push_back(plane);
        }
        planes[(size_t)comps].rows.push_back(alpha);
      }
      auto job = [&](VectorInput* input, int jobComps, bool alpha) {
        RasterReduceJob j;
        j.input = input;
        j.srcW = z.srcW;
        j.srcH = z.srcH;
        j.dstW = z.dstW;
        j.dstH = z.dstH;
        j.comps = jobComps;
        j.alpha = alpha;
        j.areaAllowed = true;
        return j;
      };
      const int n = z.dstW * z.dstH;
      RasterReduceJob whole = job(&in, comps, true);
      std::vector<unsigned char> got = reduce(whole, n * (comps + 1));
      ASSERT_EQ(got.size(), (size_t)n * (comps + 1));
      for (int c = 0; c <= comps; ++c) {
        RasterReduceJob single = job(&planes[(size_t)c], 1, false);
        std::vector<unsigned char> want = reduce(single, n);
        for (int i = 0; i < n; ++i) {
          int g = c < comps ? got[(size_t)i * comps + c] : got[(size_t)n * comps + i];
          ASSERT_EQ(g, want[(size_t)i]) << comps << " components, " << z.srcW << " -> " << z.dstW
                                        << ", channel " << c << ", pixel " << i;
        }
      }
    }
  }
}
