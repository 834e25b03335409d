// What a hostile document declares for talk: any file bytes through the cross-reference table
// (repaired when broken) into CTalkActivation. Whatever /ID and "Talk" hold, the id is hexadecimal
// and a declaration comes only with an id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "talk/rules/CTalkActivation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  for (int repair = 0; repair < 2; ++repair) {
    MemStream stream(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), 0, static_cast<int>(size), nullptr);
    CrossRefTable xref(&stream, repair != 0, nullptr);
    CTalkActivation activation(&xref);
    const ByteString* doc = activation.Lookup("DOC");
    if (activation.Lookup("TALK") && !doc) std::abort();
    if (doc) {
      if (doc->length == 0 || doc->length % 2) std::abort();
      for (int i = 0; i < doc->length; ++i) {
        const char c = doc->data[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) std::abort();
      }
    }
  }
  return 0;
}
