/*
 * Writes grid sort orders, cells and extents as little-endian bytes and reads them back. The
 * Append functions push fields onto the end of a byte vector. Each reader checks the size first,
 * then decodes at fixed offsets in the order its writer used, so a change to one side needs the
 * same change to the other.
 */
#include "toolkit/grid/rules/GridArchiveForms.h"

namespace kv::toolkit {

uint32_t GridReadLe32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void GridAppendLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool GridSortKeyCountFits(uint64_t count, uint64_t bytesLeft) {
  // Dividing the bytes left avoids a product that could wrap: with 12 bytes left 12 / 5 = 2, so
  // two keys fit and three do not.
  return count <= bytesLeft / kGridSortKeyBytes;
}

void AppendGridSortKeys(std::vector<uint8_t>& out, const GridSortKeys& keys) {
  GridAppendLe32(out, uint32_t(keys.size()));
  for (const GridSortKey& key : keys) {
    GridAppendLe32(out, uint32_t(key.index));
    out.push_back(key.ascending ? 1 : 0);
  }
}

void AppendGridCellForm(std::vector<uint8_t>& out, const GridCellForm& cell) {
  GridAppendLe32(out, cell.style);
  GridAppendLe32(out, cell.styleEx);
  GridAppendLe32(out, uint32_t(cell.iconIndex));
  GridAppendLe32(out, cell.userData);
}

void AppendGridExtentForm(std::vector<uint8_t>& out, const GridExtentForm& extent) {
  for (int32_t v :
       {extent.current, extent.minimum, extent.maximum, extent.spacingAfter, extent.spacingBefore})
    GridAppendLe32(out, uint32_t(v));
}

// Does no bounds check: data must hold count * 5 bytes, as ReadGridSortKeys makes sure before it
// calls this.
void DecodeGridSortKeyBodies(const uint8_t* data, uint32_t count, GridSortKeys& keys) {
  keys.clear();
  keys.reserve(count);
  for (uint32_t i = 0; i < count; ++i, data += kGridSortKeyBytes)
    keys.push_back({int32_t(GridReadLe32(data)), (data[4] & 1) != 0});
}

GridFormStatus ReadGridSortKeys(const uint8_t* data, size_t size, GridSortKeys& keys, size_t* used) {
  keys.clear();
  if (used) *used = 0;
  if (size < 4) return GridFormStatus::kTruncated;
  const uint32_t count = GridReadLe32(data);
  if (!GridSortKeyCountFits(count, size - 4)) return GridFormStatus::kTruncated;
  DecodeGridSortKeyBodies(data + 4, count, keys);
  // Two keys give 4 + 2 * 5 = 14 bytes, where the caller's next form starts.
  if (used) *used = 4 + size_t(count) * kGridSortKeyBytes;
  return GridFormStatus::kOk;
}

GridFormStatus ReadGridCellForm(const uint8_t* data, size_t size, GridCellForm& cell) {
  if (size < kGridCellFormBytes) return GridFormStatus::kTruncated;
  cell.style = GridReadLe32(data);
  cell.styleEx = GridReadLe32(data + 4);
  cell.iconIndex = int32_t(GridReadLe32(data + 8));
  cell.userData = GridReadLe32(data + 12);
  return GridFormStatus::kOk;
}

GridFormStatus ReadGridExtentForm(const uint8_t* data, size_t size, GridExtentForm& extent) {
  if (size < kGridExtentFormBytes) return GridFormStatus::kTruncated;
  extent.current = int32_t(GridReadLe32(data));
  extent.minimum = int32_t(GridReadLe32(data + 4));
  extent.maximum = int32_t(GridReadLe32(data + 8));
  extent.spacingAfter = int32_t(GridReadLe32(data + 12));
  extent.spacingBefore = int32_t(GridReadLe32(data + 16));
  return GridFormStatus::kOk;
}

}  // namespace kv::toolkit
