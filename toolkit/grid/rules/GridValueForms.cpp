/*
 * Turns grid cell values into their stored bytes and back. Reads run a bounds-checked Cursor over
 * the caller's buffer; the variant and combo-box readers fill a local form and move it to the
 * output only once it is complete, so a failure halfway leaves no partial result.
 * MeasureGridCellRecord chains these readers to find where a record ends, passing on the status of
 * the first that fails. The writers append to the caller's vector, and no state outlives a call.
 */
#include "toolkit/grid/rules/GridValueForms.h"

#include <cstring>

#include "platform/mfc/rules/ImageListBytes.h"
#include "toolkit/grid/rules/GridArchiveForms.h"

namespace kv::toolkit {

namespace {

enum : uint16_t {
  kVtEmpty = 0,
  kVtI2 = 2,
  kVtI4 = 3,
  kVtR4 = 4,
  kVtR8 = 5,
  kVtCy = 6,
  kVtDate = 7,
  kVtDispatch = 9,
  kVtError = 10,
  kVtBool = 11,
  kVtUnknown = 13,
  kVtI1 = 16,
  kVtUi1 = 17,
  kVtUi2 = 18,
  kVtUi4 = 19,
  kVtI8 = 20,
  kVtUi8 = 21,
  kVtInt = 22,
  kVtUint = 23,
};

uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void AppendLe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// A forward reader that never passes the end.
class Cursor {
public:
  Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t pos() const { return m_pos; }
  size_t left() const { return m_size - m_pos; }
  const uint8_t* here() const { return m_data + m_pos; }
  bool Skip(uint64_t n) {
    // Comparing n with the bytes left, rather than m_pos + n with the size, cannot overflow for a
    // huge 64-bit n.
    if (n > left()) return false;
    m_pos += size_t(n);
    return true;
  }
  bool U8(uint8_t& v) {
    if (left() < 1) return false;
    v = m_data[m_pos++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (left() < 2) return false;
    v = ReadLe16(here());
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (left() < 4) return false;
    v = GridReadLe32(here());
    m_pos += 4;
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Reads the length prefix, then the units. The bytes FF FE FF 03 mean three UTF-16 units, so six
// more bytes must follow; a plain 03 means three 8-bit units. On failure text is empty, but the
// cursor may stand inside the prefix.
bool ReadString(Cursor& in, std::u16string& text) {
  text.clear();
  uint8_t b = 0;
  if (!in.U8(b)) return false;
  uint64_t length = b;
  size_t unit = 1;
  if (b == 0xFF) {
    uint16_t w = 0;
    if (!in.U16(w)) return false;
    if (w == 0xFFFE) {
      unit = 2;
      if (!in.U8(b)) return false;
      length = b;
      if (b == 0xFF && !in.U16(w)) return false;
    }
    // b is 0xFF here either from the 8-bit form, whose length word w already holds, or from the
    // length byte after the marker, with w read anew.
    if (b == 0xFF) {
      length = w;
      if (w == 0xFFFF) {
        uint32_t d = 0;
        if (!in.U32(d)) return false;
        length = d;
        // A 64-bit length is never within the bytes an archive can hold here.
        if (d == 0xFFFFFFFF) return false;
      }
    }
  }
  // Dividing rounds down, so 5 bytes left hold at most 2 wide units. Testing before the resize
  // keeps a false length from reserving more than the data could fill.
  if (length > in.left() / unit) return false;
  text.resize(size_t(length));
  const uint8_t* p = in.here();
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = unit == 2 ? char16_t(ReadLe16(p + 2 * i)) : char16_t(p[i]);
  return in.Skip(length * unit);
}

}  // namespace

int GridVariantDataBytes(uint16_t vt) {
  switch (vt) {
    case kVtI1:
    case kVtUi1:
      return 1;
    case kVtI2:
    case kVtBool:
    case kVtUi2:
      return 2;
    case kVtI4:
    case kVtR4:
    case kVtError:
    case kVtUi4:
    case kVtInt:
    case kVtUint:
      return 4;
    case kVtR8:
    case kVtCy:
    case kVtDate:
    case kVtI8:
    case kVtUi8:
      return 8;
    case kVtUnknown:
    case kVtDispatch:
      return -1;
    // Type 0 and any type without a case above is stored as text, so an unknown type is not
    // refused here.
    default:
      return 0;
  }
}

bool GridVariantTextCountFits(uint32_t count, uint64_t bytesLeft) {
  return count >= 2 && count % 2 == 0 && count <= bytesLeft;
}

bool IsGridNullClassId(const uint8_t classId[16]) {
  for (int i = 0; i < 16; ++i)
    if (classId[i]) return false;
  return true;
}

GridValueStatus ReadGridVariantForm(const uint8_t* data, size_t size, GridVariantForm& form, size_t* used) {
  form = GridVariantForm();
  if (used) *used = 0;
  Cursor in(data, size);
  uint16_t vt = 0;
  if (!in.U16(vt)) return GridValueStatus::kTruncated;
  const int bytes = GridVariantDataBytes(vt);
  GridVariantForm read;
  read.vt = vt;
  if (bytes > 0) {
    if (in.left() < size_t(bytes)) return GridValueStatus::kTruncated;
    std::memcpy(read.data, in.here(), size_t(bytes));
    in.Skip(size_t(bytes));
  } else if (bytes < 0) {
    if (in.left() < 16) return GridValueStatus::kTruncated;
    std::memcpy(read.classId, in.here(), 16);
    in.Skip(16);
    // A null object ends with its class id and goes on to kOk below. For any other class the form
    // is handed out early, because the length of the object's own data is not known here.
    if (!IsGridNullClassId(read.classId)) {
      form = read;
      if (used) *used = in.pos();
      return GridValueStatus::kObject;
    }
  } else {
    uint32_t count = 0;
    if (!in.U32(count)) return GridValueStatus::kTruncated;
    if (!GridVariantTextCountFits(count, in.left())) return GridValueStatus::kBadCount;
    // The count includes the terminator: 8 bytes are 3 units and 2 bytes are an empty text. A
    // count of at least 2 keeps the subtraction from wrapping.
    const size_t units = (count - 2) / 2;
    read.text.resize(units);
    for (size_t i = 0; i < units; ++i) read.text[i] = char16_t(ReadLe16(in.here() + 2 * i));
    // Steps over the terminator too, whose value is not checked.
    in.Skip(count);
  }
  form = std::move(read);
  if (used) *used = in.pos();
  return GridValueStatus::kOk;
}

void AppendGridVariantData(std::vector<uint8_t>& out, uint16_t vt, const void* value) {
  AppendLe16(out, vt);
  const int bytes = GridVariantDataBytes(vt);
  // Text and object types get only their type word; value is not read.
  if (bytes <= 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(value);
  out.insert(out.end(), p, p + bytes);
}

void AppendGridVariantText(std::vector<uint8_t>& out, uint16_t vt, const char16_t* text, size_t units) {
  AppendLe16(out, vt);
  if (!text) {
    GridAppendLe32(out, 0);
    return;
  }
  // units leaves the terminator out: 3 units give a count of 8, as ReadGridVariantForm expects.
  GridAppendLe32(out, uint32_t(units * 2 + 2));
  for (size_t i = 0; i < units; ++i) AppendLe16(out, uint16_t(text[i]));
  AppendLe16(out, 0);
}

void AppendGridVariantNullObject(std::vector<uint8_t>& out, uint16_t vt) {
  AppendLe16(out, vt);
  // Sixteen zero bytes are what IsGridNullClassId accepts, so the form reads back as kOk.
  out.insert(out.end(), 16, uint8_t(0));
}

GridValueStatus ReadGridArchiveString(const uint8_t* data, size_t size, std::u16string& text, size_t* used) {
  if (used) *used = 0;
  Cursor in(data, size);
  if (!ReadString(in, text)) {
    text.clear();
    return GridValueStatus::kTruncated;
  }
  if (used) *used = in.pos();
  return GridValueStatus::kOk;
}

// Writes the UTF-16 form even for plain or empty text; an empty one becomes FF FE FF 00.
void AppendGridArchiveString(std::vector<uint8_t>& out, const std::u16string& text) {
  out.push_back(0xFF);
  AppendLe16(out, 0xFFFE);
  const size_t n = text.size();
  // Lengths up to 254 fit the byte, and 300 is written as FF 2C 01. The word stops at 0xFFFD, so
  // it never carries the marker value 0xFFFE or the escape 0xFFFF.
  if (n < 0xFF) {
    out.push_back(uint8_t(n));
  } else if (n < 0xFFFE) {
    out.push_back(0xFF);
    AppendLe16(out, uint16_t(n));
  } else {
    out.push_back(0xFF);
    AppendLe16(out, 0xFFFF);
    GridAppendLe32(out, uint32_t(n));
  }
  for (char16_t c : text) AppendLe16(out, uint16_t(c));
}

bool GridComboItemCountFits(uint64_t count, uint64_t bytesLeft) {
  // With 100 bytes left, at most 4 items of 21 bytes fit. This bounds the reserve in
  // ReadGridComboForm; longer item texts are still checked one by one in ReadString.
  return count <= bytesLeft / kGridComboItemMinBytes;
}

int32_t GridComboCurrentIndex(int32_t index, size_t count) {
  return index >= 0 && uint64_t(index) < count ? index : -1;
}

GridValueStatus ReadGridComboForm(const uint8_t* data, size_t size, GridComboForm& form, size_t* used) {
  form = GridComboForm();
  if (used) *used = 0;
  Cursor in(data, size);
  uint32_t count = 0;
  if (!in.U32(count)) return GridValueStatus::kTruncated;
  if (!GridComboItemCountFits(count, in.left())) return GridValueStatus::kTruncated;
  GridComboForm read;
  read.items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    GridComboItemForm item;
    uint32_t fields[5];
    if (!ReadString(in, item.text)) return GridValueStatus::kTruncated;
    for (uint32_t& f : fields)
      if (!in.U32(f)) return GridValueStatus::kTruncated;
    item.data = fields[0];
    item.normalImage = int32_t(fields[1]);
    item.selectedImage = int32_t(fields[2]);
    item.thirdImage = int32_t(fields[3]);
    item.indent = int32_t(fields[4]);
    read.items.push_back(std::move(item));
  }
  uint32_t current = 0, spin = 0, flag = 0;
  if (!in.U32(current) || !in.U32(spin) || !in.U32(flag)) return GridValueStatus::kTruncated;
  read.current = GridComboCurrentIndex(int32_t(current), read.items.size());
  read.spin = spin != 0;
  // Only the value 1 announces an image list; after any other flag the form ends here and bytes
  // that follow are left unread.
  if (flag == 1) {
    size_t bytes = 0;
    const kv::mfc::ImageListFormStatus status = kv::mfc::MeasureImageListForm(in.here(), in.left(), &bytes);
    if (status == kv::mfc::ImageListFormStatus::kTruncated) return GridValueStatus::kTruncated;
    if (status != kv::mfc::ImageListFormStatus::kOk) return GridValueStatus::kBadHeader;
    read.imageList = true;
    // The list is only located, not copied: the offset counts from data, so the caller needs the
    // same buffer to load it.
    read.imageListOffset = in.pos();
    read.imageListBytes = bytes;
    in.Skip(bytes);
  }
  form = std::move(read);
  if (used) *used = in.pos();
  return GridValueStatus::kOk;
}

void AppendGridComboForm(std::vector<uint8_t>& out, const GridComboForm& form) {
  GridAppendLe32(out, uint32_t(form.items.size()));
  for (const GridComboItemForm& item : form.items) {
    AppendGridArchiveString(out, item.text);
    GridAppendLe32(out, item.data);
    GridAppendLe32(out, uint32_t(item.normalImage));
    GridAppendLe32(out, uint32_t(item.selectedImage));
    GridAppendLe32(out, uint32_t(item.thirdImage));
    GridAppendLe32(out, uint32_t(item.indent));
  }
  GridAppendLe32(out, uint32_t(form.current));
  GridAppendLe32(out, form.spin ? 1 : 0);
  // A flag of 1 makes ReadGridComboForm measure an image list right behind it, so a form without
  // image-list bytes must write 0.
  GridAppendLe32(out, form.imageList && form.imageListBytes ? 1 : 0);
}

GridValueStatus MeasureGridCellRecord(GridCellKind kind, const uint8_t* data, size_t size, size_t* used) {
  if (used) *used = 0;
  Cursor in(data, size);
  if (!in.Skip(kGridCellFormBytes)) return GridValueStatus::kTruncated;
  std::u16string text;
  // All strings go into the same text, as only their lengths matter here.
  auto string = [&] { return ReadString(in, text); };
  switch (kind) {
    case GridCellKind::kBase:
      break;
    case GridCellKind::kString:
    case GridCellKind::kStringDM:
      if (!string()) return GridValueStatus::kTruncated;
      break;
    case GridCellKind::kHeader:
      if (!string() || !in.Skip(kGridExtentFormBytes)) return GridValueStatus::kTruncated;
      break;
    case GridCellKind::kBool:
      if (!string() || !string()) return GridValueStatus::kTruncated;
      break;
    case GridCellKind::kColor:
      if (!in.Skip(kGridColorFormBytes)) return GridValueStatus::kTruncated;
      break;
    case GridCellKind::kComboBox: {
      if (!string()) return GridValueStatus::kTruncated;
      GridComboForm combo;
      size_t n = 0;
      // The nested reader counts from its own start, so n is added to this cursor afterwards.
      const GridValueStatus status = ReadGridComboForm(in.here(), in.left(), combo, &n);
      if (status != GridValueStatus::kOk) return status;
      in.Skip(n);
      break;
    }
    case GridCellKind::kVariant: {
      GridVariantForm form;
      size_t n = 0;
      const GridValueStatus status = ReadGridVariantForm(in.here(), in.left(), form, &n);
      // kObject also returns here, with used still 0, since the record's end is unknown.
      if (status != GridValueStatus::kOk) return status;
      in.Skip(n);
      break;
    }
  }
  if (used) *used = in.pos();
  return GridValueStatus::kOk;
}

}  // namespace kv::toolkit
