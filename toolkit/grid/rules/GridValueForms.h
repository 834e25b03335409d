// The stored forms of grid cell values as bytes, little-endian, without COM or the class
// library, so that both builds check them alike and a fuzz target reaches them: the VARIANT
// stream form of the Variant cell, the class library's string form, the combo-box cell's items
// and the common controls' image-list form that may follow them. Archives are untrusted: every
// count is checked against the bytes left before anything is read or reserved, and a form that
// does not fit leaves its output empty.
//
// VARIANT stream form: the VARTYPE (2 bytes), then by type 1, 2, 4 or 8 data bytes; for objects
//   (VT_UNKNOWN, VT_DISPATCH) a 16-byte class id and the object's own data (a null object is
//   the null class id alone); for every other type the value as text: a 32-bit byte count that
//   includes the 2-byte terminator (0 for a null text) and that many bytes of UTF-16.
// String form: 0xFF, 0xFFFE marks UTF-16; then the length (a byte below 0xFF; else 0xFF and a
//   word below 0xFFFF; else 0xFFFF and a double word below 0xFFFFFFFF) and the units.
// Combo-box form (after the cell's text): an item count; per item its text and five 32-bit
//   fields (data, normal, selected and third image, indent); the current index (-1 for none);
//   the spin option; an image-list flag; the image list when the flag is 1.
// Image-list form: platform/mfc/rules/ImageListBytes.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::toolkit {

enum class GridValueStatus {
  kOk,
  kTruncated,  // the data ends inside the form, or a count asks for more than is left
  kBadCount,   // a text byte count below 2, odd or beyond the bytes left
  kBadHeader,  // an image-list or bitmap header that the system must not see
  kObject,     // an object of a class other than the null class: the caller decides
};

// VARIANT stream form.

// The data bytes of a fixed-size type (1, 2, 4 or 8); 0 for the text form; -1 for objects.
int GridVariantDataBytes(uint16_t vt);
// Whether a stored text byte count can be read: at least 2, even and within the bytes left.
bool GridVariantTextCountFits(uint32_t count, uint64_t bytesLeft);

struct GridVariantForm {
  uint16_t vt = 0;
  uint8_t data[8] = {};      // a fixed-size value, little-endian
  std::u16string text;       // the text form without its terminator
  uint8_t classId[16] = {};  // an object's class
};

// The form at the front of data; used receives the bytes read. On failure form is reset and
// used 0. kObject leaves the class id read (used 18): the object's own data follows.
GridValueStatus ReadGridVariantForm(const uint8_t* data, size_t size, GridVariantForm& form, size_t* used);
bool IsGridNullClassId(const uint8_t classId[16]);

void AppendGridVariantData(std::vector<uint8_t>& out, uint16_t vt, const void* value);
// A text form; null writes the count 0.
void AppendGridVariantText(std::vector<uint8_t>& out, uint16_t vt, const char16_t* text, size_t units);
// A null object: the type and the null class id.
void AppendGridVariantNullObject(std::vector<uint8_t>& out, uint16_t vt);

// String form.

// The string at the front of data (an 8-bit string is widened unit by unit); used receives the
// bytes read. kTruncated leaves text empty and used 0.
GridValueStatus ReadGridArchiveString(const uint8_t* data, size_t size, std::u16string& text, size_t* used);
void AppendGridArchiveString(std::vector<uint8_t>& out, const std::u16string& text);

// Combo-box form.

constexpr size_t kGridComboItemMinBytes = 21;  // an empty text's length byte and five fields

struct GridComboItemForm {
  std::u16string text;
  uint32_t data = 0;
  int32_t normalImage = -1, selectedImage = -1, thirdImage = -1, indent = 0;
  bool operator==(const GridComboItemForm&) const = default;
};

struct GridComboForm {
  std::vector<GridComboItemForm> items;
  int32_t current = -1;  // an index out of range becomes -1
  bool spin = false;
  bool imageList = false;
  size_t imageListOffset = 0, imageListBytes = 0;  // where the image list lies in the data
};

// Whether count items can follow in the bytes left.
bool GridComboItemCountFits(uint64_t count, uint64_t bytesLeft);
// The current item of a stored index: the index when it names an item, else -1.
int32_t GridComboCurrentIndex(int32_t index, size_t count);

// The form after the cell's text; on failure form is reset and used 0.
GridValueStatus ReadGridComboForm(const uint8_t* data, size_t size, GridComboForm& form, size_t* used);
// Without the image list: a flag of 1 is written only when imageListBytes follow, which the
// caller appends.
void AppendGridComboForm(std::vector<uint8_t>& out, const GridComboForm& form);

// A whole cell record of each kind: the 16-byte cell form and what the kind adds (String and
// StringDM a string; Header a string and the five extents; Bool two strings; Color 16 bytes of
// colour, sample size and options; ComboBox a string and the combo-box form; Variant the
// VARIANT stream form). used receives the record's size; kObject stops at an object's class.
enum class GridCellKind { kBase, kString, kStringDM, kHeader, kBool, kColor, kComboBox, kVariant };
constexpr size_t kGridColorFormBytes = 16;
GridValueStatus MeasureGridCellRecord(GridCellKind kind, const uint8_t* data, size_t size, size_t* used);

}  // namespace kv::toolkit
