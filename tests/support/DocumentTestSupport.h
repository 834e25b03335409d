#pragma once
// Documents that arrive the way remote ones do. The fixture builder (makePdf, streamObject) and
// the file that holds a document while a test runs (TempFile) are the shared ones.
#include <string>
#include <vector>

#include "engine/core/stream/MemStream.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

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
