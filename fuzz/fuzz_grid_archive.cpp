// The grids' archive forms as an untrusted file hands them in: a sort order (a key count and
// its keys), then cell records until the bytes run out, each a kind byte and that kind's
// record (0-7: the cell kinds with their values; any other: a cell with its extents). No count
// may reserve more than the data holds, a short form must leave its output empty, and the
// keys read must survive the renumbering a provider applies to them with hostile numbers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/grid/rules/GridArchiveForms.h"
#include "toolkit/grid/rules/GridSortKeys.h"
#include "toolkit/grid/rules/GridValueForms.h"

using namespace kv::toolkit;

namespace {

// A VARIANT form read whole is written back to the same bytes, but for the terminator of a
// text, which the reader does not keep.
void CheckVariant(const uint8_t* data, size_t size) {
  GridVariantForm form;
  size_t used = 0;
  if (ReadGridVariantForm(data, size, form, &used) != GridValueStatus::kOk || used != size) __builtin_trap();
  std::vector<uint8_t> again;
  const int bytes = GridVariantDataBytes(form.vt);
  if (bytes > 0)
    AppendGridVariantData(again, form.vt, form.data);
  else if (bytes < 0)
    AppendGridVariantNullObject(again, form.vt);
  else
    AppendGridVariantText(again, form.vt, form.text.data(), form.text.size());
  if (again.size() != used || std::memcmp(again.data(), data, used - (bytes == 0 ? 2 : 0)) != 0)
    __builtin_trap();
}

// A combo-box form names a current item among its items or none.
void CheckCombo(const uint8_t* data, size_t size) {
  std::u16string text;
  size_t used = 0;
  if (ReadGridArchiveString(data, size, text, &used) != GridValueStatus::kOk) __builtin_trap();
  GridComboForm form;
  size_t rest = 0;
  if (ReadGridComboForm(data + used, size - used, form, &rest) != GridValueStatus::kOk) __builtin_trap();
  if (used + rest != size || form.current < -1 || form.current >= int32_t(form.items.size()))
    __builtin_trap();
  if (form.imageList && form.imageListOffset + form.imageListBytes > rest) __builtin_trap();
}

}  // namespace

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
    const uint8_t kind = data[0];
    ++data, --size;
    if (kind <= uint8_t(GridCellKind::kVariant)) {
      size_t used = 0;
      const GridValueStatus status = MeasureGridCellRecord(GridCellKind(kind), data, size, &used);
      if (status != GridValueStatus::kOk) {
        if (used != 0) __builtin_trap();
        break;
      }
      if (used < kGridCellFormBytes || used > size) __builtin_trap();
      if (GridCellKind(kind) == GridCellKind::kVariant)
        CheckVariant(data + kGridCellFormBytes, used - kGridCellFormBytes);
      if (GridCellKind(kind) == GridCellKind::kComboBox)
        CheckCombo(data + kGridCellFormBytes, used - kGridCellFormBytes);
      data += used, size -= used;
      continue;
    }
    GridCellForm cell;
    if (ReadGridCellForm(data, size, cell) != GridFormStatus::kOk) break;
    data += kGridCellFormBytes, size -= kGridCellFormBytes;
    GridExtentForm extent;
    if (ReadGridExtentForm(data, size, extent) != GridFormStatus::kOk) break;
    data += kGridExtentFormBytes, size -= kGridExtentFormBytes;
  }
  return 0;
}
