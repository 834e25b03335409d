/*
 * Builds PDF functions from dictionary text or small streams, parses them through Function::parse
 * and checks what transform returns. Expected values come from a separate model in the test or
 * from arithmetic done by hand, so the engine is never compared with itself except where copies
 * and threads must agree. Rejected input is checked in pairs: the parse gives null and the error
 * log holds the expected message. Parsed functions are reference counted, so a test that receives
 * one gives it back with ReleaseSharedObject. The cache test opens a whole document, because
 * sharing works only through indirect references.
 */
#include "engine/content/function/Function.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/function/SampledFunction.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/cache/XRefObjectCache.h"

using gfxtest::ErrorLog;

namespace {

class FunctionTest : public ::testing::Test {
protected:
  // The engine has to be set up before any object is parsed, so this runs ahead of each test body.
  void SetUp() override { gfxtest::ensureEngine(); }
};

// Parses a function from a direct object (a dictionary in PDF text, or a stream).
Function* parseFunction(PdfObject* obj) { return Function::parse(obj, nullptr, 0); }

// The parsed object is released before the function is returned, so the function must hold
// whatever it needs by then. The result is null for a rejected dictionary; otherwise the caller
// owns one reference.
Function* parseFunctionText(const std::string& text) {
  PdfObject obj = gfxtest::parseObject(text);
  Function* f = parseFunction(&obj);
  obj.release();
  return f;
}

// transform takes bare pointers without counts, so both arrays have the engine's maximum size
// whatever the function needs. Inputs that are not given stay 0, and the result is cut to the
// function's own output count, which lets callers compare whole vectors.
std::vector<double> eval(Function* f, std::vector<double> in) {
  double inputs[functionMaxInputs] = {0};
  double outputs[functionMaxOutputs] = {0};
  for (size_t i = 0; i < in.size(); ++i) inputs[i] = in[i];
  f->transform(inputs, outputs);
  return std::vector<double>(outputs, outputs + f->getOutputSize());
}

// Packs samples of the given width most significant bit first, continuously across the table.
std::string packSamples(const std::vector<unsigned long long>& samples, int bits) {
  std::string out;
  unsigned long long acc = 0;
  int have = 0;
  for (unsigned long long s : samples) {
    // Bits leave each sample from the top down and a byte is written as soon as eight have
    // gathered, so a sample may start in the middle of a byte. Nothing is aligned between samples
    // or grid rows.
    for (int b = bits - 1; b >= 0; --b) {
      acc = (acc << 1) | ((s >> b) & 1);
      if (++have == 8) {
        out += (char)acc;
        acc = 0;
        have = 0;
      }
    }
  }
  // Left-over bits move to the top of the last byte and zeros fill the rest. Three 12-bit samples
  // make 36 bits: four full bytes, then 4 bits shifted left by 4.
  if (have > 0) out += (char)(acc << (8 - have));
  return out;
}

// The test's own model of a sampled function: the sample grid with dimension 0 fastest, the
// input encoded into grid coordinates and clipped, then multilinear interpolation as a sum
// over the corners of the cell, decoded and clipped to the range.
struct SampledModel {
  std::vector<int> size;
  int outputs;
  // Each list holds a low and a high value per dimension or output, so entry j sits at 2j and 2j +
  // 1.
  std::vector<double> domain, encode, decode, range;  // pairs
  std::vector<double> samples;                        // normalised 0..1

  // All outputs of one grid point lie together, and the stride grows by each dimension's size.
  // With size {4, 3}, two outputs, idx {2, 1} and k = 1, pos is 2 + 1 * 4 = 6 and the sample read
  // is 6 * 2 + 1 = 13.
  double sample(const std::vector<int>& idx, int k) const {
    long long pos = 0, stride = 1;
    for (size_t j = 0; j < size.size(); ++j) {
      pos += idx[j] * stride;
      stride *= size[j];
    }
    return samples[(size_t)(pos * outputs + k)];
  }

  // Works in two passes: the first finds the cell and the fraction within it for each dimension,
  // the second blends the cell's corners once per output. x needs one value per dimension.
  std::vector<double> eval(const std::vector<double>& x) const {
    size_t m = size.size();
    std::vector<int> lo(m);
    std::vector<double> f(m);
    for (size_t j = 0; j < m; ++j) {
      // Linear map from the domain to grid coordinates. With Domain [-1 2], Encode [0 4] and x =
      // 0.5 this gives 1.5 * 4 / 3 + 0 = 2, the third node.
      double e =
          (x[j] - domain[2 * j]) * (encode[2 * j + 1] - encode[2 * j]) / (domain[2 * j + 1] - domain[2 * j]) +
          encode[2 * j];
      // Clipping here also stands in for clipping x to its domain: the encode pairs used by the
      // test map the domain's ends exactly onto the grid's ends, in one direction or the other.
      e = std::min(std::max(e, 0.0), (double)(size[j] - 1));
      int i0 = (int)std::floor(e);
      // The lower node stays one below the last so that an upper neighbour exists. For size 5 and
      // e = 4 the cell starts at 3 with fraction 1, which gives the last sample its full weight.
      // Size 1 is left out because the result would be -1.
      if (size[j] > 1 && i0 > size[j] - 2) i0 = size[j] - 2;
      lo[j] = i0;
      f[j] = e - i0;
    }
    std::vector<double> out;
    for (int k = 0; k < outputs; ++k) {
      double v = 0;
      // Bit j of corner chooses the upper or lower node in dimension j, so m dimensions give 2^m
      // corners. Each weight is a product of fractions, and the weights of a cell add up to 1.
      for (unsigned corner = 0; corner < (1u << m); ++corner) {
        double w = 1;
        std::vector<int> idx(m);
        for (size_t j = 0; j < m; ++j) {
          bool high = (corner >> j) & 1;
          // A dimension of one node has no upper neighbour. Its fraction is 0, so the corner would
          // add nothing, and leaving early avoids indexing past the grid.
          if (high && size[j] == 1) {
            w = 0;
            break;
          }
          idx[j] = lo[j] + (high ? 1 : 0);
          w *= high ? f[j] : 1 - f[j];
        }
        // The test on w is also needed for the indexes: after the early break idx is only partly
        // filled.
        if (w != 0) v += w * sample(idx, k);
      }
      // Samples are already scaled to 0..1, so decoding needs only the pair. With Decode [2 -1.5]
      // a sample of 0 becomes 2 and a full-scale sample becomes -1.5.
      v = v * (decode[2 * k + 1] - decode[2 * k]) + decode[2 * k];
      v = std::min(std::max(v, range[2 * k]), range[2 * k + 1]);
      out.push_back(v);
    }
    return out;
  }
};

// Seventeen significant digits are enough to bring a double back unchanged, so the parser and the
// model start from the same numbers.
std::string numbers(const std::vector<double>& v) {
  std::string s = "[";
  char buf[32];
  for (double d : v) {
    snprintf(buf, sizeof buf, " %.17g", d);
    s += buf;
  }
  return s + " ]";
}

std::string ints(const std::vector<int>& v) {
  std::string s = "[";
  for (int d : v) s += " " + std::to_string(d);
  return s + " ]";
}

// One row of the parameter table. With customEncodeDecode set, the dictionary carries Encode and
// Decode entries; otherwise they are left out and the engine has to fall back on the defaults.
struct SampledCase {
  std::vector<int> size;
  int outputs;
  int bits;
  bool customEncodeDecode;
};

class SampledFunctionCases : public FunctionTest, public ::testing::WithParamInterface<SampledCase> {};

// Fills a table with random samples, gives the same numbers to the model and, packed into a
// stream, to the engine, then compares the two at 300 points. The raw values go to the stream and
// the normalised ones to the model, so unpacking and scaling are tested together with
// interpolation.
TEST_P(SampledFunctionCases, MatchTheModel) {
  const SampledCase& c = GetParam();
  // The seed depends only on the case, so a failing case draws the same samples again on the next
  // run.
  std::mt19937 rng(1234 + c.bits * 7 + (int)c.size.size());
  SampledModel model;
  model.size = c.size;
  model.outputs = c.outputs;
  size_t m = c.size.size();
  for (size_t j = 0; j < m; ++j) {
    // Every dimension gets its own domain, [-1 2], then [0 3], then [1 4], so using another
    // dimension's pair would show in the results.
    model.domain.push_back(-1.0 + j);
    model.domain.push_back(2.0 + j);
    if (c.customEncodeDecode) {
      // Encode runs backwards, so the low end of the domain reads the last node. This catches code
      // that assumes the first encode value is the smaller one.
      model.encode.push_back(c.size[j] - 1);  // reversed grid
      model.encode.push_back(0);
    } else {
      // These are the values the format defines when Encode is absent. The model needs them
      // written out even though the dictionary omits them.
      model.encode.push_back(0);
      model.encode.push_back(c.size[j] - 1);
    }
  }
  for (int k = 0; k < c.outputs; ++k) {
    model.range.push_back(-10);
    model.range.push_back(10);
    // Without a Decode entry the range serves as the decode pair, hence -10 and 10. The custom
    // pair descends from 2 to -1.5 and stays inside the range, so clipping does not hide a
    // decoding error.
    model.decode.push_back(c.customEncodeDecode ? 2.0 : -10);
    model.decode.push_back(c.customEncodeDecode ? -1.5 : 10);
  }
  long long count = c.outputs;
  for (int s : c.size) count *= s;
  std::vector<unsigned long long> raw;
  // The largest value of the given width is also the divisor for normalising: 12 bits give 4095,
  // so a sample of 4095 becomes exactly 1.
  unsigned long long maxValue = c.bits == 32 ? 0xFFFFFFFFull : (1ull << c.bits) - 1;
  for (long long i = 0; i < count; ++i) {
    unsigned long long v = ((unsigned long long)rng() << 32 | rng()) & maxValue;
    // Guarantees one sample with all bits set, which random draws might not supply at the wider
    // widths.
    if (i == 0) v = maxValue;
    raw.push_back(v);
    model.samples.push_back((double)v / (double)maxValue);
  }
  std::string dict = "<< /FunctionType 0 /Domain " + numbers(model.domain) + " /Range " +
                     numbers(model.range) + " /Size " + ints(c.size) + " /BitsPerSample " +
                     std::to_string(c.bits);
  if (c.customEncodeDecode) {
    dict += " /Encode " + numbers(model.encode) + " /Decode " + numbers(model.decode);
  }
  dict += " >>";
  PdfObject stream = gfxtest::makeStream(dict, packSamples(raw, c.bits));
  ErrorLog log;
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr) << log.joined();
  // A well-formed table must parse silently. A report here would mean the engine recovered from
  // something rather than read it.
  EXPECT_TRUE(log.reports.empty()) << log.joined();
  EXPECT_EQ(f->getType(), 0);
  ASSERT_EQ(f->getOutputSize(), c.outputs);

  // Picks run half a domain width beyond both ends, so roughly half of the random points need
  // clipping.
  std::uniform_real_distribution<double> pick(-0.5, 1.5);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> x(m);
    for (size_t j = 0; j < m; ++j) {
      // Seven trials in ten are random and three are exact. On trial 12 with five nodes, 12 % 5 =
      // 2 gives 2 / 4 of the width, which is node 2. The max keeps the divisor at 1 for a
      // single-node dimension.
      double lo = model.domain[2 * j], hi = model.domain[2 * j + 1];
      // Points inside, outside, and exactly on the domain's ends and the grid's nodes.
      if (trial % 10 == 0)
        x[j] = lo;
      else if (trial % 10 == 1)
        x[j] = hi;
      else if (trial % 10 == 2)
        x[j] = lo + (hi - lo) * (trial % (c.size[j])) / std::max(1, c.size[j] - 1);
      else
        x[j] = lo + (hi - lo) * pick(rng);
    }
    std::vector<double> want = model.eval(x);
    std::vector<double> got = eval(f, x);
    for (int k = 0; k < c.outputs; ++k) {
      // Model and engine may add the terms in a different order, so the comparison allows for
      // rounding. Outputs stay within -10..10, which makes an absolute tolerance adequate.
      EXPECT_NEAR(got[(size_t)k], want[(size_t)k], 1e-9) << "trial " << trial << " output " << k;
    }
  }
  ReleaseSharedObject(f);
}

// The rows cover one to three inputs, one to four outputs and sample widths from 1 to 32 bits,
// including widths that do not fill whole bytes. The {1, 4} grid checks a single-node dimension
// beside a normal one.
INSTANTIATE_TEST_SUITE_P(
    Grids, SampledFunctionCases,
    ::testing::Values(SampledCase{{5}, 1, 8, false}, SampledCase{{7}, 3, 12, false},
                      SampledCase{{4}, 2, 16, true}, SampledCase{{3}, 1, 32, false},
                      SampledCase{{4, 3}, 1, 8, false}, SampledCase{{3, 5}, 2, 12, true},
                      SampledCase{{2, 6}, 3, 16, false}, SampledCase{{3, 3}, 1, 32, true},
                      SampledCase{{3, 4, 2}, 1, 8, false}, SampledCase{{2, 3, 4}, 3, 12, false},
                      SampledCase{{4, 2, 3}, 2, 16, true}, SampledCase{{2, 2, 2}, 4, 32, false},
                      SampledCase{{1, 4}, 1, 8, false}, SampledCase{{9}, 1, 4, false},
                      SampledCase{{6, 2}, 2, 1, false}, SampledCase{{5}, 2, 24, true}),
    [](const ::testing::TestParamInfo<SampledCase>& info) {
      // Test names have to be unique and may hold only letters, digits and underscores. The index
      // settles repeats: the third row becomes in1_out2_bits16_encoded_2.
      std::string name = "in" + std::to_string(info.param.size.size()) + "_out" +
                         std::to_string(info.param.outputs) + "_bits" + std::to_string(info.param.bits);
      return name + (info.param.customEncodeDecode ? "_encoded_" : "_") + std::to_string(info.index);
    });

// One node leaves no cell to interpolate across, so every input, inside the domain or not, must
// give the byte 0x80 as 128 / 255.
TEST_F(FunctionTest, SampledSizeOneAnswersTheSingleSample) {
  PdfObject stream = gfxtest::makeStream(
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [1] /BitsPerSample 8 >>", "\x80");
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr);
  for (double x : {-1.0, 0.0, 0.3, 1.0, 7.0}) EXPECT_DOUBLE_EQ(eval(f, {x})[0], 128.0 / 255.0);
  ReleaseSharedObject(f);
}

// Three nodes make two intervals, and the top of the domain belongs to the second one with
// fraction 1 instead of starting a third. At 0.75 the grid position is 1.5, halfway between 0x33
// and 0xff, which gives 0.6. The string length is passed explicitly because the data begins with a
// zero byte.
TEST_F(FunctionTest, SampledInputAtTheDomainMaximumUsesTheLastInterval) {
  PdfObject stream =
      gfxtest::makeStream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                          std::string("\x00\x33\xff", 3));
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(eval(f, {1.0})[0], 1.0);
  EXPECT_DOUBLE_EQ(eval(f, {0.5})[0], 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(eval(f, {0.75})[0], (0x33 / 255.0 + 1.0) / 2);
  ReleaseSharedObject(f);
}

// Domain [0 2] with three nodes makes each whole input the index of a sample. The second sample
// starts in the low half of the second byte, so a reader that begins each sample on a byte would
// get it wrong.
TEST_F(FunctionTest, SampledTwelveBitSamplesCrossByteBoundaries) {
  // 0xABC, 0x123, 0xFFF packed: AB C1 23 FF F0.
  PdfObject stream =
      gfxtest::makeStream("<< /FunctionType 0 /Domain [0 2] /Range [0 1] /Size [3] /BitsPerSample 12 >>",
                          std::string("\xab\xc1\x23\xff\xf0", 5));
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(eval(f, {0})[0], 0xABC / 4095.0);
  EXPECT_DOUBLE_EQ(eval(f, {1})[0], 0x123 / 4095.0);
  EXPECT_DOUBLE_EQ(eval(f, {2})[0], 1.0);
  ReleaseSharedObject(f);
}

TEST_F(FunctionTest, SampledTablesAreBoundedBeforeAllocation) {
  struct Case {
    std::string dict;
    std::string message;
  };
  // The second entry goes further than the first: 2147483647 squared times 3 is about 1.38e19,
  // beyond a signed 64-bit integer, so the limit has to apply before the full product is formed.
  // The remaining rows each spoil one entry and expect the message for that entry.
  std::vector<Case> cases = {
      // 2^32 grid points: the product is computed in 64 bits and refused.
      {"/Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] /BitsPerSample 8",
       "Sampled function has too many samples"},
      {"/Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [2147483647 2147483647 3] /BitsPerSample 8",
       "Sampled function has too many samples"},
      {"/Domain [0 1] /Range [0 1] /Size [2000] /BitsPerSample 0",
       "Function has missing or invalid BitsPerSample"},
      {"/Domain [0 1] /Range [0 1] /Size [2000] /BitsPerSample 33",
       "Function has missing or invalid BitsPerSample"},
      {"/Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8",
       "Illegal non-positive value in function size array"},
      {"/Domain [0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8",
       "Function has missing or invalid size array"},
      {"/Domain [0 1] /Range [0 1] /Size [2.5] /BitsPerSample 8", "Illegal value in function size array"},
      {"/Domain [0 1] /Size [2] /BitsPerSample 8", "Type 0 function is missing range"},
      {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Encode [0 (x)]",
       "Illegal value in function encode array"},
      {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode [0 /x]",
       "Illegal value in function decode array"},
  };
  // A new log for each row keeps a message from an earlier row from satisfying a later one. The
  // stream holds only four bytes, so the large sizes can come only from the dictionary.
  for (const Case& c : cases) {
    ErrorLog log;
    PdfObject stream = gfxtest::makeStream("<< /FunctionType 0 " + c.dict + " >>", "abcd");
    Function* f = parseFunction(&stream);
    stream.release();
    EXPECT_EQ(f, nullptr) << c.dict;
    EXPECT_TRUE(log.has(c.message)) << c.dict << "\n" << log.joined();
  }
  // Seventeen inputs, and a dictionary where a stream is needed.
  ErrorLog log;
  // This is a plain dictionary too, so getting the message about inputs shows that the input count
  // is checked before the need for a stream.
  EXPECT_EQ(parseFunctionText("<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 "
                              "0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1] >>"),
            nullptr);
  EXPECT_TRUE(log.has("Sampled functions with more than 16 inputs are unsupported"));
  EXPECT_EQ(parseFunctionText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>"),
            nullptr);
  EXPECT_TRUE(log.has("Type 0 function isn't a stream"));
}

// Missing data is reported but does not reject the function. Two of four samples exist: 1/3 lands
// on node 1, which was read as 255, and 1.0 lands on node 3, which lies past the data and counts
// as 0.
TEST_F(FunctionTest, SampledShortDataReadsAsZeroAfterAReport) {
  ErrorLog log;
  PdfObject stream = gfxtest::makeStream(
      "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 8 >>", "\xff\xff");
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(log.has("Sampled function stream is too short"));
  EXPECT_DOUBLE_EQ(eval(f, {1.0 / 3})[0], 1.0);
  EXPECT_DOUBLE_EQ(eval(f, {1.0})[0], 0.0);
  ReleaseSharedObject(f);
}

// Each output is C0 + x^N * (C1 - C0), with x clipped to the domain first and the result clipped
// to the range last. For x = 0.5 and N = 2 the power is 0.25, so the pair 1 and 0 gives 0.75. Rows
// without C0 and C1 rely on the defaults 0 and 1.
TEST_F(FunctionTest, ExponentialFunctions) {
  struct Case {
    std::string dict;
    double x;
    std::vector<double> want;
  };
  std::vector<Case> cases = {
      {"/Domain [0 1] /N 1", 0.25, {0.25}},
      {"/Domain [0 1] /N 1", 1.5, {1.0}},  // clipped to the domain
      {"/Domain [0 1] /N 1", -3, {0.0}},
      {"/Domain [0 1] /C0 [0 0.5 1] /C1 [1 0.5 0] /N 2", 0.5, {0.25, 0.5, 0.75}},
      {"/Domain [-1 1] /C0 [0] /C1 [2] /N 3 /Range [0 1]", 0.9, {1.0}},  // clipped to the range
      {"/Domain [-1 1] /C0 [0] /C1 [2] /N 3 /Range [0 1]", -0.5, {0.0}},
      {"/Domain [0 4] /C0 [1] /C1 [3] /N 0.5", 4, {5.0}},
  };
  for (const Case& c : cases) {
    Function* f = parseFunctionText("<< /FunctionType 2 " + c.dict + " >>");
    ASSERT_NE(f, nullptr) << c.dict;
    EXPECT_EQ(f->getType(), 2);
    std::vector<double> got = eval(f, {c.x});
    // Stops the test on a wrong output count, since the loop below indexes both vectors.
    ASSERT_EQ(got.size(), c.want.size()) << c.dict;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.dict << " at " << c.x;
    ReleaseSharedObject(f);
  }
}

TEST_F(FunctionTest, StitchingMatchesItsPieces) {
  // Two exponential pieces: 0..0.5 maps through Encode [0 1] to x, 0.5..1 through [1 0] to 1-x.
  Function* f = parseFunctionText(
      "<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 "
      ">> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 2 >> ] /Bounds [0.5] /Encode [0 1 1 0] >>");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getType(), 3);
  EXPECT_EQ(f->getOutputSize(), 1);  // no Range: the pieces' outputs (shadings count on it)
  // Recomputes the two pieces by hand. At x = 0.75 the second piece gets t = 1 - 0.25 * 2 = 0.5
  // and returns 10 + 0.25 * 10 = 12.5; at the end of the domain t is 0 and the result is 10.
  auto model = [](double x) {
    x = std::min(std::max(x, 0.0), 1.0);
    if (x < 0.5) return (x - 0) * 2;
    double t = 1 - (x - 0.5) * 2;
    return 10 + t * t * 10;
  };
  for (double x : {-1.0, 0.0, 0.1, 0.49, 0.5, 0.51, 0.75, 1.0, 2.0}) {
    double inputs[functionMaxInputs] = {x};
    double outputs[functionMaxOutputs] = {0};
    f->transform(inputs, outputs);
    EXPECT_NEAR(outputs[0], model(x), 1e-12) << x;
  }
  // Exactly on the bound the second piece is used.
  double inputs[functionMaxInputs] = {0.5};
  double outputs[functionMaxOutputs] = {0};
  f->transform(inputs, outputs);
  // The two pieces differ sharply at the bound: the first would end at 1, while the second starts
  // at 20 because its Encode pair is reversed. The value therefore tells which piece was chosen.
  EXPECT_DOUBLE_EQ(outputs[0], 20);
  Function* copy = f->copy();
  // The copy must carry the bounds, the encode pairs and the pieces, as all of them take part in
  // this answer.
  copy->transform(inputs, outputs);
  EXPECT_DOUBLE_EQ(outputs[0], 20);
  ReleaseSharedObject(copy);
  ReleaseSharedObject(f);
}

TEST_F(FunctionTest, BadDictionariesReportAndGiveNull) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Several rows lack more than one entry, so the message also fixes the order of the checks. A
  // two-input stitching function without Functions is refused for its inputs, and a type 4
  // dictionary without Range for the range before the missing stream. Bounds needs one value fewer
  // than there are pieces, which no array can satisfy when Functions is empty. An omitted C0
  // counts as one value, so it does not fit a range of two outputs.
  std::vector<Case> cases = {
      {"42", "Expected function dictionary or stream"},
      {"/Other", "Expected function dictionary or stream"},
      {"<< /Domain [0 1] >>", "Function type is missing or wrong type"},
      {"<< /FunctionType 1 /Domain [0 1] >>", "Unimplemented function type (1)"},
      {"<< /FunctionType 2 /N 1 >>", "Function is missing domain"},
      {"<< /FunctionType 2 /Domain [0 (a)] /N 1 >>", "Illegal value in function domain array"},
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 /a] /N 1 >>", "Illegal value in function range array"},
      {"<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", "Exponential function with more than one input"},
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /C0 [0] /N 1 >>",
       "Function's C0 array is wrong length"},
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /N 1 >>", "Function's C0 array is wrong length"},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /N 1 >>", "Function's C1 array is wrong length"},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [true] /N 1 >>", "Illegal value in function C0 array"},
      {"<< /FunctionType 2 /Domain [0 1] /C1 [null] /N 1 >>", "Illegal value in function C1 array"},
      {"<< /FunctionType 2 /Domain [0 1] >>", "Function has missing or invalid N"},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
       "0 0] "
       "/C1 [1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1] /N 1 >>",
       "Functions with more than 32 outputs are unsupported"},
      {"<< /FunctionType 3 /Domain [0 1 0 1] >>", "Stitching function with more than one input"},
      {"<< /FunctionType 3 /Domain [0 1] >>", "Missing 'Functions' entry in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1 0 1] /N 1 >> ] "
       "/Bounds [] /Encode [0 1] >>",
       "Exponential function with more than one input"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> "
       "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >> ] /Bounds [0.5] /Encode [0 1 0 1] >>",
       "Incompatible subfunctions in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> ] "
       "/Bounds [0.5] /Encode [0 1] >>",
       "Missing or invalid 'Bounds' entry in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> "
       "<< /FunctionType 2 /Domain [0 1] /N 1 >> ] /Bounds [/x] /Encode [0 1 0 1] >>",
       "Invalid type in 'Bounds' array in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> ] "
       "/Bounds [] /Encode [0] >>",
       "Missing or invalid 'Encode' entry in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> ] "
       "/Bounds [] /Encode [0 (1)] >>",
       "Invalid type in 'Encode' array in stitching function"},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
       "Missing or invalid 'Bounds' entry in stitching function"},
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "Type 4 function isn't a stream"},
      {"<< /FunctionType 4 /Domain [0 1] >>", "Type 4 function is missing range"},
  };
  for (const Case& c : cases) {
    ErrorLog log;
    EXPECT_EQ(parseFunctionText(c.text), nullptr) << c.text;
    EXPECT_TRUE(log.has(c.message)) << c.text << "\n" << log.joined();
  }
}

// The identity function has no dictionary to give it sizes, so it reports 32 inputs and 32 outputs
// and leaves values unclipped, here from -3 to 43.5. Equality is exact because values are copied
// and not computed.
TEST_F(FunctionTest, IdentityCopiesAllInputs) {
  Function* f = parseFunctionText("/Identity");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getType(), -1);
  EXPECT_EQ(f->getInputSize(), 32);
  EXPECT_EQ(f->getOutputSize(), 32);
  double in[functionMaxInputs], out[functionMaxOutputs];
  for (int i = 0; i < 32; ++i) in[i] = i * 1.5 - 3;
  f->transform(in, out);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(out[i], in[i]);
  ReleaseSharedObject(f);
}

TEST_F(FunctionTest, FunctionsThroughReferencesAreCachedPerDocument) {
  gfxtest::TestDocument doc;
  doc.object(2, "/Identity");
  doc.object(3, "<< /FunctionType 2 /Domain [0 1] /N 2 >>");
  // 4 refers to itself through its Functions array; 5 to 4.
  doc.object(4, "<< /FunctionType 3 /Domain [0 1] /Functions [4 0 R] /Bounds [] /Encode [0 1] >>");
  // Object 5 uses object 3 as its only piece, so parsing 5 brings 3 into the cache as well.
  doc.object(5, "<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] /Bounds [] /Encode [0 1] >>");
  CrossRefTable* xref = doc.open();
  ASSERT_NE(xref, nullptr);

  PdfObject ref;
  ref.makeRef(2, 0);
  // Both calls must return the same object, and each hands out a reference of its own, which is
  // why a and b are released separately below.
  Function* a = Function::parse(&ref, xref, 0);
  Function* b = Function::parse(&ref, xref, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->getType(), -1);
  EXPECT_EQ(a->cacheKey.num, 2);
  ASSERT_NE(xref->functionCache, nullptr);
  EXPECT_EQ(xref->functionCache->getCount(), 1);
  EXPECT_EQ(xref->functionCache->getCurrentBytes(), 1076);
  ReleaseSharedObject(a);
  ReleaseSharedObject(b);

  ErrorLog log;
  ref.makeRef(4, 0);
  // While object 4 is being parsed, its own piece leads back to it. The parse must end with null
  // and exactly one report, not one for each level of recursion.
  EXPECT_EQ(Function::parse(&ref, xref, 0), nullptr);
  EXPECT_EQ(log.count("Loop detected in function objects"), 1) << log.joined();

  // The stitching function and its piece are both cached, each once.
  ref.makeRef(5, 0);
  Function* s = Function::parse(&ref, xref, 0);
  ASSERT_NE(s, nullptr);
  ref.makeRef(3, 0);
  Function* piece = Function::parse(&ref, xref, 0);
  EXPECT_EQ(piece->refCount, 3);  // the cache, the stitching function and this caller
  // The three entries are objects 2, 3 and 5. The looping object 4 failed and left nothing behind.
  EXPECT_EQ(xref->functionCache->getCount(), 3);
  ReleaseSharedObject(piece);
  ReleaseSharedObject(s);

  // A copy is neither shared nor keyed.
  ref.makeRef(3, 0);
  // The earlier references have been released, so the cache is what keeps this function alive
  // between calls.
  Function* cached = Function::parse(&ref, xref, 0);
  Function* copy = cached->copy();
  EXPECT_EQ(copy->cacheKey.num, 0);
  EXPECT_EQ(copy->refCount, 1);
  double in[functionMaxInputs] = {0.5}, out1[functionMaxOutputs], out2[functionMaxOutputs];
  cached->transform(in, out1);
  copy->transform(in, out2);
  EXPECT_EQ(out1[0], out2[0]);
  ReleaseSharedObject(copy);
  ReleaseSharedObject(cached);
}

// A copy runs the same arithmetic on the same table, so results are compared for exact equality.
// The points include the corners of the domain and places between nodes.
TEST_F(FunctionTest, SampledCopiesEvaluateAlike) {
  PdfObject stream = gfxtest::makeStream(
      "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /Size [2 2] /BitsPerSample 8 >>",
      "\x00\x10\x40\x50\x80\x90\xc0\xd0");
  Function* f = parseFunction(&stream);
  stream.release();
  ASSERT_NE(f, nullptr);
  Function* copy = f->copy();
  for (double x : {0.0, 0.3, 1.0}) {
    for (double y : {0.0, 0.6, 1.0}) EXPECT_EQ(eval(f, {x, y}), eval(copy, {x, y}));
  }
  ReleaseSharedObject(copy);
  ReleaseSharedObject(f);
}

}  // namespace

namespace {

TEST_F(FunctionTest, SharedFunctionsEvaluateOnManyThreads) {
  // Render threads share parsed functions; only the last-input caches change, under the
  // count lock, so every thread sees the single-threaded answers.
  PdfObject sampledStream =
      gfxtest::makeStream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [4] /BitsPerSample 8 >>",
                          "\x00\xff\x40\x80\xc0\x20\xff\x00");
  // The program leaves 3x below x * x on the stack, so the first output is 3x and the second x
  // squared.
  PdfObject calculatorStream = gfxtest::makeStream("<< /FunctionType 4 /Domain [0 1] /Range [0 10 0 10] >>",
                                                   "{ dup 3 mul exch dup mul }");
  Function* funcs[2] = {parseFunction(&sampledStream), parseFunction(&calculatorStream)};
  sampledStream.release();
  calculatorStream.release();
  ASSERT_TRUE(funcs[0] && funcs[1]);
  const int points = 64;
  std::vector<std::vector<double>> want[2];
  for (int f = 0; f < 2; ++f) {
    // The expected answers are computed before any thread starts. From then on the threads only
    // read them, so the vectors need no lock.
    for (int i = 0; i < points; ++i) want[f].push_back(eval(funcs[f], {i / (double)(points - 1)}));
  }
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run. Everything else is
    // captured by reference and stays valid, since all threads are joined before the function
    // returns.
    threads.emplace_back([&, t]() {
      for (int round = 0; round < 300; ++round) {
        // 7 has no factor in common with 64, so each thread visits every point, and the 13 * t
        // offset starts the threads at 0, 13, 26 and 39. Neighbouring calls thus use different
        // inputs, which keeps replacing the cached last input.
        int i = (round * 7 + t * 13) % points;
        for (int f = 0; f < 2; ++f) {
          // The comparison is exact: a result mixed from two threads' inputs must not pass as
          // rounding. Threads only count mismatches, and the total is checked after the joins.
          if (eval(funcs[f], {i / (double)(points - 1)}) != want[f][(size_t)i]) ++mismatches;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  ReleaseSharedObject(funcs[0]);
  ReleaseSharedObject(funcs[1]);
}

}  // namespace
