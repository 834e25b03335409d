#pragma once
// Documents that arrive the way remote ones do. The fixture builder (makePdf, streamObject) and
// the file that holds a document while a test runs (TempFile) are the shared ones.
#include <string>
#include <vector>

#include "engine/core/stream/MemStream.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

class OutputDev;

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

// Opens the file as a document and draws page `page` through device at 72 dpi, the way the
// viewer draws it (the catalog's optional content, the document's caches); false, drawing
// nothing, when the file does not open. The content tests run whole pages through it without
// taking the document layer into their own library.
bool drawPageOfFile(const std::string& path, OutputDev* device, int page = 1);
