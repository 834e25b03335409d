// Bounds of the in-memory data provider's tables: totals are unsigned 32-bit numbers that the
// grid adds up in 32 bits and hands to int-based windows, and each table is one allocation.
#pragma once

#include <cstdint>

namespace kv::toolkit {

// The largest column or row total: past it the grid's int arithmetic wraps.
constexpr uint32_t kGridMaxTotal = 0x7FFFFFFF;
// The largest single table (the column table or one column's row table), in bytes.
constexpr uint64_t kGridMaxTableBytes = uint64_t(1) << 31;

// Whether total + n stays within kGridMaxTotal and a table of that many entries of entryBytes
// stays within kGridMaxTableBytes (computed in 64 bits).
bool GridTotalCanGrow(uint32_t total, uint32_t n, uint32_t entryBytes);

}  // namespace kv::toolkit
