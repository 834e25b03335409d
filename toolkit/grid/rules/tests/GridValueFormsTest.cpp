/*
 * Pins down the byte layouts of stored grid values and checks that their readers refuse damaged
 * input. Each Append function adds to a growing byte vector. Its Read partner takes a pointer and
 * a size, fills an output object and reports a status and the bytes it used, which is how values
 * lying one after another are walked. The failure tests expect an empty output and a used count of
 * 0, so no half-read value gets out. An object with a class id is the exception, as it reports
 * where it stopped. The combo tests use image list bytes assembled here by hand.
 */
#include "toolkit/grid/rules/GridValueForms.h"

#include <gtest/gtest.h>

#include <cstring>

#include "toolkit/grid/rules/GridArchiveForms.h"

namespace kv::toolkit {
namespace {

using FormBytes = std::vector<uint8_t>;

TEST(GridVariantForm, WrittenBytes) {
  FormBytes ab;
  // The layout is a 2-byte type, a 4-byte count of bytes and the UTF-16 text, low byte first. The
  // count includes the terminator, so two characters give (2 + 1) × 2 = 6.
  AppendGridVariantText(ab, 8, u"ab", 2);
  EXPECT_EQ(ab, (FormBytes{0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x00, 0x00}));
  FormBytes null;
  // A null text is a count of 0 with nothing after it, which keeps it apart from an empty text,
  // whose count is 2 for its lone terminator.
  AppendGridVariantText(null, 8, nullptr, 0);
  EXPECT_EQ(null, (FormBytes{0x08, 0x00, 0x00, 0x00, 0x00, 0x00}));
  FormBytes i4;
  const int32_t five = 5;
  AppendGridVariantData(i4, 3, &five);
  EXPECT_EQ(i4, (FormBytes{0x03, 0x00, 0x05, 0x00, 0x00, 0x00}));
  FormBytes empty;
  AppendGridVariantText(empty, 0, u"", 0);
  EXPECT_EQ(empty, (FormBytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
  FormBytes object;
  AppendGridVariantNullObject(object, 13);
  // 2 type bytes and a 16-byte class id.
  EXPECT_EQ(object.size(), 18u);
}

TEST(GridVariantForm, RoundTrips) {
  FormBytes all;
  const uint8_t ui1 = 0xFF;
  const int16_t boolean = -1;
  const double r8 = 2.5;
  const int64_t i8 = -3;
  AppendGridVariantData(all, 17, &ui1);
  AppendGridVariantData(all, 11, &boolean);
  AppendGridVariantData(all, 5, &r8);
  AppendGridVariantData(all, 20, &i8);
  AppendGridVariantText(all, 14, u"1.5", 3);  // a DECIMAL kept as its text
  AppendGridVariantNullObject(all, 9);
  const struct {
    uint16_t vt;
    size_t bytes;
  } want[] = {{17, 3}, {11, 4}, {5, 10}, {20, 10}, {14, 14}, {9, 18}};
  // Nothing separates the values, so each start depends on the used counts before it: 0, 3, 7, 17,
  // 27, 41, and 59 at the end. One wrong count derails the reads after it.
  size_t at = 0;
  for (const auto& w : want) {
    GridVariantForm form;
    size_t used = 0;
    ASSERT_EQ(ReadGridVariantForm(all.data() + at, all.size() - at, form, &used), GridValueStatus::kOk);
    EXPECT_EQ(form.vt, w.vt);
    EXPECT_EQ(used, w.bytes);
    if (w.vt == 5) {
      // The double starts at offset 9 of the buffer, which does not suit its alignment, so it is
      // copied out instead of read through a cast pointer.
      double v;
      std::memcpy(&v, form.data, 8);
      EXPECT_EQ(v, 2.5);
    }
    if (w.vt == 14) EXPECT_EQ(form.text, u"1.5");
    at += used;
  }
  EXPECT_EQ(at, all.size());
}

TEST(GridVariantForm, HostileCountsAndObjectsFail) {
  // A text count must be even, cover at least the terminator and fit in the bytes left. 0xFFFFFFFE
  // is even, so the size check has to stop it, and adding it to the 6 bytes before it in 32 bits
  // would wrap to 4. A count of 0 is refused here although the writer produces it for a null text.
  struct Case {
    const char* name;
    FormBytes bytes;
    GridValueStatus want;
  } cases[] = {
      {"no type", {0x03}, GridValueStatus::kTruncated},
      {"short I4", {0x03, 0x00, 0x05, 0x00}, GridValueStatus::kTruncated},
      {"count 0 (a null text)", {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}, GridValueStatus::kBadCount},
      {"count 1", {0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, GridValueStatus::kBadCount},
      {"odd count", {0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00}, GridValueStatus::kBadCount},
      {"count past the end",
       {0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00},
       GridValueStatus::kBadCount},
      {"huge count", {0x08, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, GridValueStatus::kBadCount},
      {"short count", {0x08, 0x00, 0x02, 0x00}, GridValueStatus::kTruncated},
      {"short class id", {0x0D, 0x00, 0x00, 0x00, 0x00}, GridValueStatus::kTruncated},
  };
  for (const Case& c : cases) {
    GridVariantForm form;
    // Stale values go in first, so the checks below prove that a failed read resets its outputs.
    form.vt = 99;
    form.text = u"left over";
    size_t used = 7;
    EXPECT_EQ(ReadGridVariantForm(c.bytes.data(), c.bytes.size(), form, &used), c.want) << c.name;
    EXPECT_EQ(form.vt, 0) << c.name;
    EXPECT_TRUE(form.text.empty()) << c.name;
    EXPECT_EQ(used, 0u) << c.name;
  }
  // An object of a named class stops at its class id for the caller to allow or refuse.
  FormBytes named = {0x0D, 0x00};
  for (int i = 0; i < 16; ++i) named.push_back(uint8_t(i + 1));
  named.push_back(0xAA);
  GridVariantForm form;
  size_t used = 0;
  EXPECT_EQ(ReadGridVariantForm(named.data(), named.size(), form, &used), GridValueStatus::kObject);
  // The status is not kOk, yet used covers the type and the class id, 2 + 16, so a caller can go
  // on with the object's own data, here the 0xAA.
  EXPECT_EQ(used, 18u);
  EXPECT_FALSE(IsGridNullClassId(form.classId));
}

TEST(GridArchiveString, LengthForms) {
  // The lengths lie on both sides of 0xFF and 0xFFFE, where the length field changes its width.
  for (size_t n :
       {size_t(0), size_t(3), size_t(0xFE), size_t(0xFF), size_t(0xFFFD), size_t(0xFFFE), size_t(70000)}) {
    const std::u16string text(n, u'x');
    FormBytes bytes;
    AppendGridArchiveString(bytes, text);
    std::u16string back;
    size_t used = 0;
    ASSERT_EQ(ReadGridArchiveString(bytes.data(), bytes.size(), back, &used), GridValueStatus::kOk) << n;
    EXPECT_EQ(back, text) << n;
    EXPECT_EQ(used, bytes.size()) << n;
    if (n == 0) EXPECT_EQ(bytes, (FormBytes{0xFF, 0xFE, 0xFF, 0x00}));
    // Cut anywhere, it fails whole.
    if (!bytes.empty()) {
      // back still holds the text of the good read, so for a nonempty text the check below shows
      // that a failure clears it.
      EXPECT_EQ(ReadGridArchiveString(bytes.data(), bytes.size() - 1, back, &used),
                GridValueStatus::kTruncated);
      EXPECT_TRUE(back.empty());
      EXPECT_EQ(used, 0u);
    }
  }
  // An 8-bit string.
  const FormBytes narrow = {0x02, 'h', 'i'};
  std::u16string back;
  size_t used = 0;
  EXPECT_EQ(ReadGridArchiveString(narrow.data(), narrow.size(), back, &used), GridValueStatus::kOk);
  EXPECT_EQ(back, u"hi");
  // A length far beyond the data reserves nothing.
  const FormBytes huge = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x3F, 0x00};
  EXPECT_EQ(ReadGridArchiveString(huge.data(), huge.size(), back, &used), GridValueStatus::kTruncated);
}

// An image list of two 16 x 16 images in an 8-bit bitmap, with a mask when asked.
FormBytes ImageListBytes(bool mask, uint16_t bits = 4) {
  FormBytes b = {
      'I', 'L', 0x01, 0x01, 2, 0, 4, 0, 4, 0, 16, 0, 16, 0, 0xFF, 0xFF, 0xFF, 0xFF, uint8_t(mask ? 1 : 0), 0};
  b.insert(b.end(), 8, 0xFF);  // overlays
  auto bitmap = [&](uint16_t bpp) {
    const int32_t width = 64, height = 16;
    const uint32_t palette = bpp <= 8 ? (1u << bpp) * 4 : 0;
    // Bitmap rows are padded to a multiple of 4 bytes. At 4 bits, (64 × 4 + 31) / 8 = 35 becomes
    // 32, and with 16 rows and a 64-byte palette the bitmap takes 54 + 64 + 512 = 630 bytes.
    const uint32_t stride = ((width * bpp + 31) / 8) & ~3u;
    b.push_back('B'), b.push_back('M');
    GridAppendLe32(b, 54 + palette + stride * height);
    GridAppendLe32(b, 0);
    GridAppendLe32(b, 54 + palette);
    GridAppendLe32(b, 40);
    GridAppendLe32(b, uint32_t(width));
    GridAppendLe32(b, uint32_t(height));
    b.push_back(1), b.push_back(0);
    b.push_back(uint8_t(bpp)), b.push_back(0);
    // Six zero fields complete the 40-byte info header, of which 16 bytes are written above.
    for (int i = 0; i < 6; ++i) GridAppendLe32(b, 0);
    b.insert(b.end(), palette + stride * height, 0x11);
  };
  bitmap(bits);
  if (mask) bitmap(1);
  return b;
}

GridComboForm ThreeItems() {
  GridComboForm form;
  form.items = {{u"a", 1, 0, 1, -1, 0}, {u"b", 2, -1, -1, -1, 1}, {u"c", 3, 2, 2, 3, 2}};
  form.current = 1;
  form.spin = true;
  return form;
}

TEST(GridComboFormTest, RoundTripsWithAndWithoutAnImageList) {
  for (bool images : {false, true}) {
    GridComboForm form = ThreeItems();
    FormBytes b;
    const FormBytes list = ImageListBytes(true);
    form.imageList = images;
    form.imageListBytes = images ? list.size() : 0;
    AppendGridComboForm(b, form);
    // AppendGridComboForm leaves the list's bytes to the caller, and they have to follow the form
    // directly.
    if (images) b.insert(b.end(), list.begin(), list.end());
    b.push_back(0x5A);  // the next cell's first byte
    GridComboForm back;
    size_t used = 0;
    ASSERT_EQ(ReadGridComboForm(b.data(), b.size(), back, &used), GridValueStatus::kOk);
    // One byte short of the buffer: a reader that took all remaining bytes as the image list would
    // swallow the next cell.
    EXPECT_EQ(used, b.size() - 1);
    EXPECT_EQ(back.items, form.items);
    EXPECT_EQ(back.current, 1);
    EXPECT_TRUE(back.spin);
    EXPECT_EQ(back.imageList, images);
    if (images) {
      EXPECT_EQ(back.imageListBytes, list.size());
      EXPECT_EQ(back.imageListOffset, b.size() - 1 - list.size());
    }
  }
}

TEST(GridComboFormTest, HostileCountsAndIndexes) {
  // An item count beyond what the bytes can hold fails before anything is reserved.
  FormBytes b;
  GridAppendLe32(b, 0x10000000);
  b.insert(b.end(), 40, 0);
  GridComboForm form;
  size_t used = 0;
  EXPECT_EQ(ReadGridComboForm(b.data(), b.size(), form, &used), GridValueStatus::kTruncated);
  EXPECT_TRUE(form.items.empty());
  // An item needs at least 21 bytes, so three fit in 63 but not in 62.
  EXPECT_FALSE(GridComboItemCountFits(3, 62));
  EXPECT_TRUE(GridComboItemCountFits(3, 63));

  // A current index out of range means no current item.
  for (int32_t index : {3, -2, 0x7FFFFFFF}) {
    GridComboForm three = ThreeItems();
    three.current = index;
    FormBytes bytes;
    AppendGridComboForm(bytes, three);
    ASSERT_EQ(ReadGridComboForm(bytes.data(), bytes.size(), form, &used), GridValueStatus::kOk);
    // A bad index costs only the selection; the items still load and the status stays kOk.
    EXPECT_EQ(form.current, -1) << index;
  }
  EXPECT_EQ(GridComboCurrentIndex(2, 3), 2);

  // Cut anywhere, the form loads nothing.
  FormBytes whole;
  AppendGridComboForm(whole, ThreeItems());
  // form still holds three items from the last good read, so the first cut already shows that a
  // failure empties it.
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_NE(ReadGridComboForm(whole.data(), n, form, &used), GridValueStatus::kOk) << n;
    EXPECT_TRUE(form.items.empty());
    EXPECT_EQ(used, 0u);
  }
  // A damaged image list fails the form.
  GridComboForm withList = ThreeItems();
  FormBytes list = ImageListBytes(false);
  // Breaks the mark at the start of the list. The items in front of it are intact, yet the form
  // must come back empty rather than half loaded.
  list[0] = 'X';
  withList.imageList = true;
  withList.imageListBytes = list.size();
  FormBytes damaged;
  AppendGridComboForm(damaged, withList);
  damaged.insert(damaged.end(), list.begin(), list.end());
  EXPECT_EQ(ReadGridComboForm(damaged.data(), damaged.size(), form, &used), GridValueStatus::kBadHeader);
  EXPECT_TRUE(form.items.empty());
}

}  // namespace
}  // namespace kv::toolkit
