// The page icons' file reader over any bytes: no count or length is trusted, what is read writes
// back to bytes that read the same, and a whole read leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "reader/rules/IconDataRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::reader;
  const IconDataRead read = ReadIconData(data, size);
  if (read.icons.size() > size / 22) std::abort();
  const std::vector<uint8_t> again = WriteIconData(read.icons);
  const IconDataRead back = ReadIconData(again.data(), again.size());
  if (!back.complete || back.icons.size() != read.icons.size()) std::abort();
  for (size_t i = 0; i < read.icons.size(); ++i) {
    const IconRecord& a = read.icons[i];
    const IconRecord& b = back.icons[i];
    // Floats compare by their bits (a NaN stays the NaN it was).
    if (a.name != b.name || a.text != b.text || a.page != b.page || a.type != b.type ||
        a.created != b.created || std::memcmp(&a.x, &b.x, 4) != 0 || std::memcmp(&a.y, &b.y, 4) != 0)
      std::abort();
  }
  return 0;
}
