// The resizable dialog's profile text and anchor arithmetic over arbitrary bytes: the
// placement text is read from the registry, which anyone can write; whatever it holds is
// either six numbers that format back to the same placement or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/foundation/rules/WindowAnchorRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text(data, data + size);
  if (auto placement = kv::toolkit::ParsePlacementText(text)) {
    const auto again = kv::toolkit::ParsePlacementText(kv::toolkit::FormatPlacementText(*placement));
    if (!again || !(*again == *placement)) std::abort();
  }
  if (size >= 7 * sizeof(int32_t)) {
    int32_t v[7];
    std::memcpy(v, data, sizeof v);
    const kv::toolkit::IntRect child{v[0], v[1], v[2], v[3]};
    if (auto record = kv::toolkit::MakeAnchorRecord(child, v[4], v[5], v[6] % 201, v[6] / 201 % 201)) {
      kv::toolkit::MakeAnchoredRect(*record, v[5], v[4]);
    }
  }
  return 0;
}
