// The command-profile archive read from bytes of the registry (which any program of the user
// can write): every prefix must end in one of the three results without reading past it.
#include <cstddef>
#include <cstdint>

#include "toolkit/foundation/rules/CommandRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::toolkit;
  volatile uint32_t sink = 0;
  ReadProfileArchive(
      data, size, [&](uint32_t total) { sink = sink + total; },
      [&](uint32_t id, uint32_t count) { sink = sink + id + count; });
  return 0;
}
