// The grids' archive forms as an untrusted file hands them in: a sort order (a key count and
// its keys), then cells with their extents until the bytes run out. No count may reserve more
// than the data holds, a short form must leave its output empty, and the keys read must
// survive the renumbering a provider applies to them with hostile numbers.
#include <cstdint>
#include <cstring>

#include "toolkit/grid/rules/GridArchiveForms.h"
#include "toolkit/grid/rules/GridSortKeys.h"

using namespace kv::toolkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GridSortKeys keys;
  size_t used = 0;
  if (ReadGridSortKeys(data, size, keys, &used) != GridFormStatus::kOk) {
    if (!keys.empty() || used != 0) __builtin_trap();
    return 0;
  }
  if (used > size || keys.size() > size / kGridSortKeyBytes) __builtin_trap();
  std::vector<uint8_t> again;
  AppendGridSortKeys(again, keys);
  // Only bit 0 of each direction byte is kept, so the bytes written back may differ there.
  if (again.size() != used || std::memcmp(again.data(), data, 4) != 0) __builtin_trap();
  data += used, size -= used;

  GridSortKeys other = keys;
  (void)AreGridSortKeysValid(keys);
  MergeGridSortKeys(other, keys, true);
  int32_t numbers[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && size >= 4; ++i, data += 4, size -= 4) numbers[i] = int32_t(GridReadLe32(data));
  RenumberGridSortKeys(other, numbers[0], numbers[1], true);
  RenumberGridSortKeys(other, numbers[0], numbers[1], false);
  RenumberGridSortKeysForMove(other, numbers[2], numbers[3]);
  SwapGridSortKeys(other, numbers[2], numbers[3]);
  (void)AreGridSortKeysInRange(other, uint32_t(numbers[3]));

  while (size > 0) {
    GridCellForm cell;
    if (ReadGridCellForm(data, size, cell) != GridFormStatus::kOk) break;
    data += kGridCellFormBytes, size -= kGridCellFormBytes;
    GridExtentForm extent;
    if (ReadGridExtentForm(data, size, extent) != GridFormStatus::kOk) break;
    data += kGridExtentFormBytes, size -= kGridExtentFormBytes;
  }
  return 0;
}
