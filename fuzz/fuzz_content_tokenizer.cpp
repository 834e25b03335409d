// Content streams from a file: the tokenizer must deliver operators, arrays, dictionaries and
// inline images from any bytes, read whole or streamed in blocks, split into a stream array or
// not, without reading out of bounds, leaking or running away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"

namespace {

PdfObject streamOver(const std::string& bytes) {
  char* block = (char*)memAlloc(bytes.empty() ? 1 : (int)bytes.size());
  if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
  PdfObject obj;
  obj.makeStream(new MemStream(block, 0, (int)bytes.size(), nullptr, true));
  return obj;
}

void run(PdfObject* content, bool whole) {
  GfxContentParser parser(nullptr, content, whole);
  if (!parser.isOk()) return;
  PdfObject args[GfxContentParser::operandSlots];
  int count;
  while (const char* op = parser.readOperator(args, &count)) {
    if (count > 32) abort();
    for (int i = 0; i < count; ++i) args[i].release();
    if (strcmp(op, "BI") != 0) continue;
    Stream* image = parser.readInlineImage();
    if (!image) continue;
    image->reset();
    for (int i = 0; i < 4096 && image->readChar() >= 0; ++i) {
    }
    image->close();
    delete image;
    // Skip to "EI" the way the interpreter does.
    int c1 = parser.nextChar(), c2 = parser.nextChar();
    for (;;) {
      int c3 = parser.peekChar();
      if (c3 < 0 || (c1 == 'E' && c2 == 'I' && (c3 == ' ' || c3 == '\n' || c3 == '\r'))) break;
      c1 = c2;
      c2 = parser.nextChar();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  createRefCountLock();
  unsigned mode = data[0];
  std::string text((const char*)data + 2, size - 2);
  // Repeating the text carries tokens across the streamed reader's block edges.
  if ((mode & 5) == 4) {
    std::string once = text;
    while (text.size() < GfxContentParser::blockSize + GfxContentParser::blockSize / 2 && !once.empty()) {
      text += once;
    }
  }
  PdfObject content;
  if (mode & 2) {
    size_t cut = text.empty() ? 0 : data[1] % (text.size() + 1);
    content.makeArray(nullptr);
    PdfObject first = streamOver(text.substr(0, cut));
    PdfObject second = streamOver(text.substr(cut));
    content.getArray()->add(&first);
    content.getArray()->add(&second);
  } else {
    content = streamOver(text);
  }
  run(&content, (mode & 1) != 0);
  content.release();
  return 0;
}
