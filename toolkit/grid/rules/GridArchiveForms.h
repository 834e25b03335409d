// The archive forms of grid sort orders and cells as bytes, little-endian, without the class
// library, so that both builds read them the same way and a fuzz target reaches them. Archives
// are untrusted: every count is checked against the bytes left before anything is read or
// reserved, and a form that does not fit leaves its output empty (never half-read).
//
// Sort order: a 32-bit key count, then per key a signed 32-bit index and one byte whose bit 0
//   is set for ascending (only that bit counts on loading).
// Cell: style, extended style, icon index, user data: four 32-bit fields, 16 bytes. The user
//   data is pointer-sized in memory but only its low 32 bits are stored.
// Extents (after a cell's own form): current, minimum, maximum, spacing after, spacing before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/grid/rules/GridSortKeys.h"

namespace kv::toolkit {

constexpr size_t kGridSortKeyBytes = 5;
constexpr size_t kGridCellFormBytes = 16;
constexpr size_t kGridExtentFormBytes = 20;
constexpr uint32_t kGridCellInitialStyle = 0x40000000;

enum class GridFormStatus {
  kOk,
  kTruncated,  // the data ends inside the form (or its count asks for more than is left)
};

struct GridCellForm {
  uint32_t style = kGridCellInitialStyle;
  uint32_t styleEx = 0;
  int32_t iconIndex = -1;
  uint32_t userData = 0;  // the low half of the cell's pointer-sized user data
};

struct GridExtentForm {
  int32_t current = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t spacingAfter = 0;
  int32_t spacingBefore = 0;
};

// Whether count keys fit into the bytes left after the count.
bool GridSortKeyCountFits(uint64_t count, uint64_t bytesLeft);

void AppendGridSortKeys(std::vector<uint8_t>& out, const GridSortKeys& keys);
void AppendGridCellForm(std::vector<uint8_t>& out, const GridCellForm& cell);
void AppendGridExtentForm(std::vector<uint8_t>& out, const GridExtentForm& extent);

// The key count and keys from the front of data; used receives the bytes read. On failure keys
// is empty and used 0.
GridFormStatus ReadGridSortKeys(const uint8_t* data, size_t size, GridSortKeys& keys, size_t* used);
// count keys' bodies (5 bytes each) that the caller has checked and read.
void DecodeGridSortKeyBodies(const uint8_t* data, uint32_t count, GridSortKeys& keys);
GridFormStatus ReadGridCellForm(const uint8_t* data, size_t size, GridCellForm& cell);
GridFormStatus ReadGridExtentForm(const uint8_t* data, size_t size, GridExtentForm& extent);

uint32_t GridReadLe32(const uint8_t* p);
void GridAppendLe32(std::vector<uint8_t>& out, uint32_t v);

}  // namespace kv::toolkit
