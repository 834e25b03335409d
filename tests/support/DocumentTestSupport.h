#pragma once
// Small documents written at test time, and a file that holds one while a test runs.
#include <string>
#include <vector>

#include "engine/core/stream/MemStream.h"

// A PDF from object bodies (object i+1 = bodies[i]) with a correct cross-reference table.
// prefix goes before the header; offsets count from the header.
std::string makePdf(const std::vector<std::string>& bodies, const std::string& prefix = "");

// A stream object's text with its Length.
std::string streamObject(const std::string& data);

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& data);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

// A memory stream that reports itself as a remote (HTTP) stream, so that the document reads it
// the way it reads a document arriving over the network. Keeps its own copy of the bytes.
class RemoteTestStream : public MemStream {
public:
  explicit RemoteTestStream(const std::string& data);
  int getStreamKind() override;

private:
  std::vector<char> bytes;
  RemoteTestStream(std::vector<char>&& block);
};
