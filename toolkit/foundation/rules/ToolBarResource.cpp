/*
 * Checks a toolbar resource's 8-byte header and copies out its size and 16-bit ids; the result is
 * reset first, so a refused resource leaves it at its defaults.
 */
#include "toolkit/foundation/rules/ToolBarResource.h"

namespace kv::toolkit {

namespace {

uint16_t TbResWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadToolBarResource(const uint8_t* data, size_t size, ToolBarResource& out) {
  out = ToolBarResource();
  if (!data || size < 8) return false;
  const uint16_t version = TbResWord(data), width = TbResWord(data + 2), height = TbResWord(data + 4),
                 count = TbResWord(data + 6);
  if (version != 1 || width < 1 || width > 256 || height < 1 || height > 256) return false;
  // Dividing the remaining bytes bounds count before the reserve and reads: 12 bytes allow 2 ids.
  if (size_t(count) > (size - 8) / 2) return false;
  out.width = width;
  out.height = height;
  out.ids.reserve(count);
  for (size_t i = 0; i < count; ++i) out.ids.push_back(TbResWord(data + 8 + 2 * i));
  return true;
}

}  // namespace kv::toolkit
