// PDF functions from a file: the text up to a line "stream" is the function's dictionary (or
// the whole object when there is no such line), the rest its stream data. Parsing, copying and
// evaluating must stay in bounds and defined for any input, and outputs with a Range must lie
// inside it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/content/function/Function.h"
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/base/RefCountLock.h"

namespace {

char* copyBlock(const std::string& bytes) {
  char* block = (char*)memAlloc(bytes.empty() ? 1 : (int)bytes.size());
  if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
  return block;
}

PdfObject parseText(const std::string& text) {
  MemStream* stream = new MemStream(copyBlock(text), 0, (int)text.size(), nullptr, true);
  PdfParser parser(nullptr, new PdfLexer(nullptr, stream), false);
  PdfObject out;
  parser.getObject(&out);
  return out;
}

void evaluate(Function* f) {
  const double probes[] = {0,
                           1,
                           0.5,
                           -1,
                           0.25,
                           1e6,
                           -1e6,
                           1e300,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  for (double p : probes) {
    double in[functionMaxInputs], out[functionMaxOutputs];
    for (int i = 0; i < functionMaxInputs; ++i) in[i] = p + i * 0.125;
    for (int i = 0; i < functionMaxOutputs; ++i) out[i] = 0;
    f->transform(in, out);
    if (f->hasRange) {
      for (int i = 0; i < f->getOutputSize(); ++i) {
        // Inside the range, unless the range itself is inverted or not a number.
        bool sane = f->range[i][0] <= f->range[i][1];
        if (sane && !(out[i] >= f->range[i][0] && out[i] <= f->range[i][1])) abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  createRefCountLock();
  std::string text((const char*)data, size);
  size_t marker = text.find("\nstream\n");
  PdfObject obj;
  if (marker == std::string::npos) {
    obj = parseText(text);
  } else {
    PdfObject dict = parseText(text.substr(0, marker));
    std::string bytes = text.substr(marker + 8);
    obj.makeStream(new MemStream(copyBlock(bytes), 0, (int)bytes.size(), &dict, true));
  }
  Function* f = Function::parse(&obj, nullptr, 0);
  if (f) {
    evaluate(f);
    Function* copy = f->copy();
    evaluate(copy);
    ReleaseSharedObject(copy);
    ReleaseSharedObject(f);
  }
  obj.release();

  // The same object as the tint transform of a Separation space over RGB.
  if (marker == std::string::npos) {
    PdfObject space = parseText("[/Separation /Spot /DeviceRGB " + text + "]");
    GfxColorSpace* cs = GfxColorSpace::parse(&space, nullptr, 0);
    if (cs) {
      GfxColorValue c = {};
      GfxRGBValue rgb;
      for (int v : {0, 0x8000, 0x10000, -5, 0x7FFFFFFF}) {
        c.c[0] = v;
        cs->toRGB(&c, &rgb);
      }
      sharedDecRef(cs);
    }
    space.release();
  }
  return 0;
}
