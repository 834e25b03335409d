#pragma once
// JBIG2 streams of every region and dictionary kind, made by the test-side encoders, each with
// the page it must decode to. Shared by the filter tests, the peer comparison, the benchmark
// and the fuzz seeds.
#include <string>
#include <vector>

#include "engine/core/filters/jbig2/tests/JBIG2TestEncoder.h"

struct JBTestStream {
  std::string name;
  JBBytes globals;  // empty: no globals stream
  JBBytes page;
  JBImage expected;
};

// size scales the pages (1: small fixtures; larger for the benchmark).
std::vector<JBTestStream> makeJBIG2TestStreams(int size = 1);

// The small fixtures, made once per process: test registration names its cases from them, and
// every case of the test program would otherwise pay for encoding them all again.
const std::vector<JBTestStream>& jbig2TestStreams();
