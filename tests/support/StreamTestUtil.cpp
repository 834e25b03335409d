/*
 * Supplies the stream tests with fixtures made by Ghostscript, byte vectors turned into streams
 * and read back, and generated sample bytes.
 */
#include "tests/support/StreamTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/MemStream.h"

bool runGhostscript(const std::string& program) {
  static int counter = 0;
  // The counter keeps programs of one process apart; the folder behind tempFile differs between
  // processes.
  std::string file = tempFile("program" + std::to_string(counter++) + ".ps");
  writeFileBytes(file, toBytes(program));
  return runCommand("gs -q -dNOSAFER -dBATCH -dNODISPLAY '" + file + "' </dev/null");
}

Bytes readAll(Stream* stream, int chunk) {
  Bytes out;
  stream->reset();
  if (chunk <= 0) {
    for (int c; (c = stream->readChar()) >= 0;) out.push_back((unsigned char)c);
    return out;
  }
  std::vector<char> buffer(chunk);
  for (;;) {
    int got = stream->readBlock(buffer.data(), chunk);
    if (got > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    // A short block counts as the end: 5000 bytes in chunks of 4096 arrive as 4096 and 904. When
    // the length is an exact multiple, one more read that gives nothing ends the loop.
    if (got < chunk) break;
  }
  return out;
}

Stream* makeMemStream(const Bytes& data, PdfObject* dict) {
  // The extra byte keeps the request above zero for empty data.
  char* block = (char*)malloc(data.size() + 1);
  if (!data.empty()) memcpy(block, data.data(), data.size());
  PdfObject none;
  none.makeNull();
  return new MemStream(block, 0, (int)data.size(), dict ? dict : &none, true);
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes sampleData(int size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size);
  static const char words[] = "stream endstream obj endobj BT ET Tf Td TJ q Q cm re f ";
  while ((int)out.size() < size) {
    switch (rng() % 3) {
      case 0:
        // The - 1 leaves out the literal's terminating zero.
        for (int i = 0, n = 20 + rng() % 100; i < n; ++i) out.push_back(words[rng() % (sizeof(words) - 1)]);
        break;
      case 1:
        out.insert(out.end(), 10 + rng() % 200, (unsigned char)rng());
        break;
      default:
        for (int i = 0, n = 10 + rng() % 100; i < n; ++i) out.push_back((unsigned char)rng());
        break;
    }
  }
  // The last piece may overshoot: 95 bytes plus a run of 30 make 125, cut here to a size of 100.
  out.resize(size);
  return out;
}
