#include "tests/support/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

std::string makePdf(const std::vector<std::string>& bodies, const std::string& prefix) {
  std::string out = prefix + "%PDF-1.4\n";
  size_t base = prefix.size();
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size() - base);
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t xref = out.size() - base;
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t o : offsets) {
    snprintf(line, sizeof(line), "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string streamObject(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TempFile::TempFile(const std::string& data) {
  // ctest runs every case as its own process, several at once: the names carry a token of
  // the process so that two cases never write the same file.
  static const std::string token = std::to_string(std::random_device()());
  static int counter = 0;
  path = testing::TempDir() + "kvdoc" + token + "-" + std::to_string(counter++) + ".pdf";
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

TempFile::~TempFile() { remove(path.c_str()); }

static std::vector<char> withTerminator(const std::string& data) {
  std::vector<char> block(data.begin(), data.end());
  block.push_back('\0');
  return block;
}

RemoteTestStream::RemoteTestStream(const std::string& data) : RemoteTestStream(withTerminator(data)) {}

// The vector's heap block does not move when the vector is moved into the member.
RemoteTestStream::RemoteTestStream(std::vector<char>&& block)
    : MemStream(block.data(), 0, (int)block.size() - 1, nullptr), bytes(std::move(block)) {}

int RemoteTestStream::getStreamKind() { return streamKindHttp; }
