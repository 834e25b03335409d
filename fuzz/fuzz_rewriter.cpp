// Content streams through the content-stream rewriter and its test driver: the first byte sets
// the rewriter's modes, the rest is content. Whatever the content, the rewriter's cuts and
// copies stay inside its output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/XBuffer.h"
#include "writer/content/ContentRewriter.h"
#include "writer/content/tests/RewriterDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  XBuffer out(1024, 4096);
  ContentRewriter rewriter(&out);
  rewriter.commentOptionalContent = data[0] & 1;
  rewriter.commentActualText = (data[0] >> 1) & 1;
  rewriter.keepShadings = (data[0] >> 2) & 1;
  const double page[4] = {0, 0, 612, 792};
  std::string rewritten = rewriteContent(&rewriter, std::string((const char*)data + 1, size - 1), page);
  if ((int)rewritten.size() != out.getLength()) abort();
  for (const ContentRewriter::MarkedRecord& m : rewriter.markedStack)
    if (m.position > out.getLength()) abort();
  return 0;
}
