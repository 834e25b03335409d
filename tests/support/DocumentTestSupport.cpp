/*
 * Presents a string to the engine as a stream arriving over HTTP, and draws single pages of files
 * through a caller's device.
 */
#include "tests/support/DocumentTestSupport.h"

#include "engine/core/base/ByteString.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"

// The extra NUL lies outside the stream, whose length is the block's size less one: "abc" makes a
// block of 4 and a stream of 3.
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

bool drawPageOfFile(const std::string& path, OutputDev* device, int page) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) return false;
  renderPage(&doc, page, device, PageRenderParams(), nullptr);
  return true;
}
