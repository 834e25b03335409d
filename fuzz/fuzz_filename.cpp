// UTF-8 file names: decoding stays inside its buffer for any bytes, and the UTF-8 made from
// the decoded units decodes back to the same units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "platform/os/FileName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);  // stops at the first NUL like a C path
  wchar_t units[maxFileNameChars + 1];
  int n = utf8ToWide(text.c_str(), units);
  if (n < 0 || n > maxFileNameChars || units[n] != 0) abort();

  std::unique_ptr<ByteString> utf8(wideToUtf8(units));
  wchar_t again[maxFileNameChars + 1];
  bool complete = false;
  int m = decodeUtf8FileName(utf8->data, again, maxFileNameChars, &complete);
  // A unit 0 cannot come out of a NUL-terminated input, so the text survives whole.
  if (!complete || m != n || memcmp(units, again, sizeof(wchar_t) * (size_t)n) != 0) abort();

  wchar_t tiny[3];
  decodeUtf8FileName(text.c_str(), tiny, 2, &complete);
  return 0;
}
