/*
 * Checks the entry count first, so that the 64-bit byte product afterwards cannot overflow.
 */
#include "toolkit/grid/rules/GridTableRules.h"

namespace kv::toolkit {

bool GridTotalCanGrow(uint32_t total, uint32_t n, uint32_t entryBytes) {
  const uint64_t grown = uint64_t(total) + n;
  if (grown > kGridMaxTotal) return false;
  return grown * entryBytes <= kGridMaxTableBytes;
}

}  // namespace kv::toolkit
