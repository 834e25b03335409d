// Command icons: measuring, transparent-colour choice, the shadow, painting styles, scaling,
// colour images and archive records.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CMemFile.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/rules/IconRules.h"
#include "toolkit/foundation/tests/ToolkitTestSupport.h"
#include "tests/support/GdiObjectCount.h"

namespace {

// Serves as the transparent colour of the test bitmaps, so their visible squares must not contain
// it.
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// A 32-bit top-down DIB section, not selected anywhere: the transparent colour around a
// square of two colours (the left half of the square a, the right half b).
HBITMAP MakeBitmap(int cx, int cy, COLORREF background, COLORREF a, COLORREF b) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  // A negative height puts the top row first in memory, which the index y * cx + x below relies
  // on.
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* p = nullptr;
  HBITMAP h = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  auto* bits = static_cast<uint32_t*>(p);
  // COLORREF keeps red in the low byte, a 32-bit DIB keeps blue there, so the two are swapped:
  // RGB(200, 40, 40) becomes 0x00C82828. The top byte stays 0.
  auto dib = [](COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  };
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      COLORREF c = background;
      // In a 16 x 16 bitmap the square covers 4 to 11 both ways, 64 pixels, with a in columns 4 to
      // 7 and b in 8 to 11. Several tests below count on these positions.
      if (y >= cy / 4 && y < cy * 3 / 4 && x >= cx / 4 && x < cx / 2) c = a;
      if (y >= cy / 4 && y < cy * 3 / 4 && x >= cx / 2 && x < cx * 3 / 4) c = b;
      bits[size_t(y) * size_t(cx) + size_t(x)] = dib(c);
    }
  return h;
}

// Reads one pixel through a temporary memory DC. A bitmap can be selected into only one DC at a
// time, so h must not be selected elsewhere; the old bitmap goes back before the DC is deleted.
COLORREF PixelOf(HBITMAP h, int x, int y) {
  HDC hdc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(hdc, h);
  const COLORREF c = ::GetPixel(hdc, x, y);
  ::SelectObject(hdc, old);
  ::DeleteDC(hdc);
  return c;
}

HICON IconWithHotspot(int side, DWORD hotspot) {
  TestDib color(side, side, RGB(10, 20, 30));
  HBITMAP mask = ::CreateBitmap(side, side, 1, 1, nullptr);
  // FALSE makes a cursor, which keeps its hotspot; for an icon Windows ignores the given one and
  // uses the centre. CreateIconIndirect copies both bitmaps, so the mask can be deleted right
  // after.
  ICONINFO info = {FALSE, hotspot, hotspot, mask, color.bitmap};
  HICON h = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  return h;
}

TEST(CmdIcon, SizeRule) {
  EXPECT_EQ(CSolCmdIcon::MeasureIcon(nullptr), CSize(0, 0));
  HICON hot = IconWithHotspot(32, 8);
  // A hotspot sets the measured size to twice its distance: 8 gives 16, though the image is 32
  // wide. With a hotspot of 0 the image size counts.
  EXPECT_EQ(CSolCmdIcon::MeasureIcon(hot), CSize(16, 16));
  HICON none = IconWithHotspot(32, 0);
  EXPECT_EQ(CSolCmdIcon::MeasureIcon(none), CSize(32, 32));
  CSolCmdIcon icon(none, FALSE);
  EXPECT_EQ(icon.GetSize(), CSize(32, 32));
  ::DestroyIcon(hot);
}

TEST(CmdIcon, TransparentColourOfACopy) {
  CSolCmdIcon icon(MakeBitmap(16, 16, kMagenta, kGreen, RGB(1, 2, 3)), kMagenta, nullptr, FALSE);
  HBITMAP copy = nullptr;
  COLORREF clr = 0;
  COLORREF* bits = nullptr;
  // Without a colour array the copy has its transparent pixels recoloured to light grey and clr
  // reports that grey. The pixel at 5, 8 lies in the left half of the square and keeps its colour.
  ASSERT_TRUE(icon.GetBitmapCopy(copy, clr, nullptr, &bits));
  EXPECT_EQ(clr, RGB(242, 242, 242));
  EXPECT_EQ(PixelOf(copy, 0, 0), RGB(242, 242, 242));
  EXPECT_EQ(PixelOf(copy, 5, 8), kGreen);
  ::DeleteObject(copy);
  CArray<COLORREF, COLORREF> colors;
  // With a colour array the copy keeps magenta, and the array receives the colours found, at least
  // the background and the two halves. The copy belongs to the caller in both calls.
  ASSERT_TRUE(icon.GetBitmapCopy(copy, clr, &colors));
  EXPECT_EQ(clr, kMagenta);
  EXPECT_EQ(PixelOf(copy, 0, 0), kMagenta);
  ASSERT_GE(colors.GetSize(), 3);
  EXPECT_EQ(colors[0], kMagenta);
  ::DeleteObject(copy);
}

TEST(CmdIcon, ColourImages) {
  CSolCmdIcon icon;
  EXPECT_FALSE(icon.CreateColorImage(RGB(1, 2, 3), 0, 5));
  // The requested colour is magenta itself, so the transparent colour has to be another one, or
  // the image would vanish. The black image below can use magenta again.
  ASSERT_TRUE(icon.CreateColorImageFramed(kMagenta, COLORREF(-1), 16, 16));
  EXPECT_EQ(icon.GetTransparentColor(), RGB(128, 255, 128));
  EXPECT_EQ(PixelOf(icon.GetBitmap(), 0, 0), RGB(128, 255, 128));
  ASSERT_TRUE(icon.CreateColorImageMarked(RGB(0, 0, 0), COLORREF(-1), 16, 16));
  EXPECT_EQ(icon.GetTransparentColor(), kMagenta);
  COLORREF* bits = nullptr;
  ASSERT_TRUE(icon.CreateColorImage(COLORREF(-1), 4, 4, &bits));
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(icon.GetTransparentColor(), kMagenta);
}

TEST(CmdIcon, ShadowFollowsItsParameters) {
  CSolCmdIcon icon(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                   FALSE);
  // No shadow exists until a shadow colour is set.
  EXPECT_EQ(icon.GetShadowIcon(), nullptr);
  icon.SetShadowColor(RGB(0, 0, 128));
  icon.SetShadowFactor(0.4);
  HICON shadow = icon.GetShadowIcon();
  ASSERT_NE(shadow, nullptr);
  icon.SetShadowColor(RGB(0, 0, 128));
  EXPECT_EQ(icon.GetShadowIcon(), shadow) << "the same value keeps the shadow";

  // Drawn, every pixel of the image is the plain formula of its source pixel.
  TestDib dib(16, 16, RGB(255, 255, 255));
  ::DrawIconEx(dib.hdc, 0, 0, shadow, 16, 16, 0, nullptr, DI_NORMAL);
  int checked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const COLORREF src = PixelOf(icon.GetBitmap(), x, y);
      if (src == kMagenta) {
        EXPECT_EQ(dib.At(x, y), RGB(255, 255, 255)) << x << "," << y;
        continue;
      }
      EXPECT_EQ(dib.At(x, y), kv::toolkit::ShadowPixel(src, RGB(0, 0, 128), 0.4)) << x << "," << y;
      ++checked;
    }
  // The square has 8 x 8 pixels; the count shows that the loop did compare them and did not skip
  // everything as transparent.
  EXPECT_EQ(checked, 64);
  // Only the existence of the new shadow is checked: handle values can be reused, so comparing it
  // with the old one would prove nothing.
  icon.SetShadowColor(RGB(0, 128, 0));
  EXPECT_NE(icon.GetShadowIcon(), nullptr);
}

TEST(CmdIcon, ShadowStyleAtEightBitsDrawsTheSilhouette) {
  SystemSeam seam;
  // Makes the toolkit see an 8-bit display. The square must then appear in the flat colour of the
  // brush, not in a blend with the shadow colour set below.
  CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
  CSolCmdIcon icon(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                   FALSE);
  icon.SetShadowColor(RGB(0, 0, 128));
  TestDib dib(16, 16, RGB(255, 255, 255));
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 100, 0));
  ASSERT_TRUE(icon.Paint(dib.hdc, POINT{0, 0}, 3, brush));
  ::DeleteObject(brush);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      EXPECT_EQ(dib.At(x, y), inside ? RGB(0, 100, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
}

TEST(CmdIcon, ScaledKeepsTransparency) {
  CSolCmdIcon big(MakeBitmap(32, 32, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr, FALSE);
  CSolCmdIcon small;
  ASSERT_TRUE(small.AssignScaled(big, 16, 16));
  ASSERT_TRUE(small.IsBitmap());
  EXPECT_EQ(small.GetSize(), CSize(16, 16));
  // Taken from the scaled image instead of assuming magenta. The top and bottom rows lie outside
  // the square, which shrinks from 8 to 23 to 4 to 11, so they must be purely transparent.
  const COLORREF clr = small.GetTransparentColor();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(PixelOf(small.GetBitmap(), i, 0), clr) << i;
    EXPECT_EQ(PixelOf(small.GetBitmap(), i, 15), clr) << i;
  }
  EXPECT_EQ(PixelOf(small.GetBitmap(), 5, 8), RGB(200, 40, 40));
  EXPECT_FALSE(small.AssignScaled(big, 0, 16));
}

// Gives the bytes that Serialize writes. Closing the archive flushes its buffer into the file, so
// the length is read only afterwards; the file position is then at the end and has to be moved
// back before reading.
std::vector<BYTE> Store(CSolCmdIcon& icon) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    icon.Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> out(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!out.empty()) file.Read(out.data(), UINT(out.size()));
  return out;
}

// The counterpart of Store. An archive exception passes through to the caller, and because ar is
// declared after file it is destroyed first, while its file still exists.
void Load(CSolCmdIcon& icon, const std::vector<BYTE>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), UINT(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  icon.Serialize(ar);
}

// Reads four bytes, lowest first, without a range check: at + 3 must be inside b.
uint32_t Le32(const std::vector<BYTE>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(CmdIcon, ArchiveRecords) {
  CSolCmdIcon empty;
  // An empty icon is stored as the single kind byte 0.
  EXPECT_EQ(Store(empty), std::vector<BYTE>{0});

  CSolCmdIcon bitmap(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                     FALSE);
  const auto rec = Store(bitmap);
  ASSERT_GT(rec.size(), 1u + 14u + 40u + 4u);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[1], 'B');
  EXPECT_EQ(rec[2], 'M');
  // A bitmap record is the kind byte 1, a complete BMP file image and the transparent colour in
  // four bytes. The BMP header holds the file size at offset 2 and the start of the pixels at
  // offset 10, which the kind byte moves to 3 and 11.
  const uint32_t total = Le32(rec, 3);
  EXPECT_EQ(rec.size(), 1u + total + 4u);
  EXPECT_EQ(Le32(rec, 11), 14u + 40u);
  EXPECT_EQ(Le32(rec, rec.size() - 4), uint32_t(kMagenta));
  CSolCmdIcon back;
  Load(back, rec);
  ASSERT_TRUE(back.IsBitmap());
  EXPECT_EQ(back.GetTransparentColor(), kMagenta);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(PixelOf(back.GetBitmap(), x, y), PixelOf(bitmap.GetBitmap(), x, y));

  CSolCmdIcon icon(IconWithHotspot(16, 8), FALSE);
  const auto irec = Store(icon);
  ASSERT_GT(irec.size(), 10u);
  // An icon record is the kind byte 2, a flag byte, the hotspot x and y in four bytes each, then
  // from byte 10 the colour bitmap and the mask as BMP images.
  EXPECT_EQ(irec[0], 2);
  // Made as a cursor (bit 0 clear), with colour and mask bitmaps.
  EXPECT_EQ(irec[1], 2 | 4);
  EXPECT_EQ(Le32(irec, 2), 8u);
  EXPECT_EQ(Le32(irec, 6), 8u);
  EXPECT_EQ(irec[10], 'B');
  CSolCmdIcon iback;
  Load(iback, irec);
  EXPECT_FALSE(iback.IsEmpty());
  EXPECT_FALSE(iback.IsBitmap());
  EXPECT_EQ(iback.GetSize(), CSize(16, 16));

  // An icon record whose bitmaps make no icon loads empty.
  std::vector<BYTE> broken = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  CSolCmdIcon none(IconWithHotspot(16, 8), FALSE);
  Load(none, broken);
  EXPECT_TRUE(none.IsEmpty());
}

// Loads the bytes and answers whether the archive gave up (a record that ends early).
bool LoadThrows(CSolCmdIcon& icon, const std::vector<BYTE>& bytes) {
  try {
    Load(icon, bytes);
  } catch (CException* e) {
    // MFC throws exceptions by pointer, and the catcher has to free them; the test below may come
    // through here thousands of times.
    e->Delete();
    return true;
  }
  return false;
}

TEST(CmdIcon, TruncatedRecordsFailAndKeepNoBitmap) {
  CSolCmdIcon bitmap(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                     FALSE);
  const auto rec = Store(bitmap);
  CSolCmdIcon icon(IconWithHotspot(16, 8), FALSE);
  const auto irec = Store(icon);
  // The colour image starts at byte 10 and has its size two bytes in, at 12. Adding that size to
  // 10 gives the start of the mask image.
  const uint32_t colorImage = Le32(irec, 12);  // the colour bitmap's file image, then the mask's
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  // Makes sure the mask's 14-byte file header is present, so the cuts below stay inside the
  // record.
  ASSERT_LT(10u + colorImage + 14, irec.size());
  ASSERT_EQ(irec[10 + colorImage], 'B');
  const Case cases[] = {
      {"bitmap record without its transparent colour", {rec.begin(), rec.end() - 4}},
      {"bitmap record ending inside the colour", {rec.begin(), rec.end() - 1}},
      {"icon record ending before its mask", {irec.begin(), irec.begin() + 10 + colorImage}},
      {"icon record ending inside its mask header", {irec.begin(), irec.begin() + 10 + colorImage + 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSolCmdIcon target;
    // Warm up once: the first load may make objects the system keeps (stock and caches).
    LoadThrows(target, c.bytes);
    // Taken after the warm-up and compared after 1000 loads, so even one object left behind per
    // load shows as a difference of 1000.
    const unsigned long before = GdiObjectCount();
    int thrown = 0;
    for (int i = 0; i < 1000; ++i) thrown += LoadThrows(target, c.bytes) ? 1 : 0;
    EXPECT_EQ(GdiObjectCount(), before);
    EXPECT_TRUE(target.IsEmpty());
    // A record cut inside a bitmap's file image loads that bitmap as nothing and ends in the
    // archive's exception at the next field, or leaves the image empty.
    EXPECT_TRUE(thrown == 1000 || thrown == 0) << thrown;
  }
}

TEST(CmdIcon, ColourMapHoldsEveryDistinctColourOnce) {
  CSolCmdIcon bitmap(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                     FALSE);
  CMap<COLORREF, COLORREF, COLORREF, COLORREF> colors;
  colors.SetAt(RGB(1, 2, 3), RGB(1, 2, 3));  // the set is added to, not replaced
  bitmap.GetColorMap(colors);
  // Magenta, the two halves of the square and the entry set beforehand; 256 pixels add only three
  // keys.
  EXPECT_EQ(colors.GetCount(), 4);
  for (COLORREF c : {kMagenta, RGB(200, 40, 40), RGB(40, 40, 200), RGB(1, 2, 3)}) {
    COLORREF value = 0;
    EXPECT_TRUE(colors.Lookup(c, value)) << std::hex << c;
  }
  // An icon gives its colour bitmap's colours.
  CSolCmdIcon icon(IconWithHotspot(16, 8), FALSE);
  CMap<COLORREF, COLORREF, COLORREF, COLORREF> iconColors;
  icon.GetColorMap(iconColors);
  EXPECT_EQ(iconColors.GetCount(), 1);
  COLORREF value = 0;
  EXPECT_TRUE(iconColors.Lookup(RGB(10, 20, 30), value));
  CSolCmdIcon empty;
  CMap<COLORREF, COLORREF, COLORREF, COLORREF> none;
  empty.GetColorMap(none);
  EXPECT_EQ(none.GetCount(), 0);
}

// A 32 x 32 icon with an alpha channel: an opaque red disc whose edge fades out, over pixels
// that are transparent and magenta (what a keyed copy would bleed into the edge).
HICON AlphaDiscIcon() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* p = nullptr;
  HBITMAP color = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  auto* bits = static_cast<uint32_t*>(p);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // 15.5 is the centre of columns 0 to 31. Alpha is full within distance 10, falls linearly to
      // 0 at 14, and is 127 at distance 12.
      const double d = std::sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5));
      const int alpha = d < 10 ? 255 : d < 14 ? int(255 * (14 - d) / 4) : 0;
      // The colour is not multiplied by alpha: an edge pixel keeps full red and only its top byte
      // changes. 0xFF0000 is red in DIB order.
      bits[y * 32 + x] = alpha ? (uint32_t(alpha) << 24 | 0xFF0000) : 0x00FF00FF;
    }
  HBITMAP mask = ::CreateBitmap(32, 32, 1, 1, nullptr);
  ICONINFO ii = {TRUE, 0, 0, mask, color};
  HICON h = ::CreateIconIndirect(&ii);
  ::DeleteObject(mask);
  ::DeleteObject(color);
  return h;
}

TEST(CmdIcon, AlphaIconsScaledToMenuSizeKeepNoFringe) {
  CSolCmdIcon big(AlphaDiscIcon(), FALSE);
  ASSERT_FALSE(big.IsEmpty());
  CSolCmdIcon small;
  ASSERT_TRUE(small.AssignScaled(big, 16, 16));
  EXPECT_EQ(small.GetSize(), CSize(16, 16));
  // Drawn on white, the edge mixes red with white only: green and blue stay equal.
  TestDib target(16, 16, RGB(255, 255, 255));
  const HDC hdc = target.hdc;
  ASSERT_TRUE(small.Paint(hdc, POINT{0, 0}, 0));
  ::GdiFlush();
  int edge = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const COLORREF c = ::GetPixel(hdc, x, y);
      // Mixing red with white raises green and blue together, while magenta would raise blue
      // alone. The margin of 8 leaves room for rounding.
      EXPECT_LE(std::abs(int(GetGValue(c)) - int(GetBValue(c))), 8) << x << "," << y << " " << std::hex << c;
      // Green is near 0 in the opaque disc and near 255 on the background, so values in between
      // mark half-transparent pixels. A hard-edged result would have none.
      if (GetGValue(c) > 20 && GetGValue(c) < 235) ++edge;
    }
  EXPECT_GT(edge, 0) << "the soft edge survives the scaling";
  EXPECT_EQ(::GetPixel(hdc, 8, 8), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(hdc, 0, 0), RGB(255, 255, 255));
}

}  // namespace

namespace {

// Run by check_icon_records.py: writes an empty, a bitmap and an icon record into the folder
// it names, for a reader written from the record layout.
TEST(CmdIconExport, WriteRecordsForReader) {
  const char* folder = std::getenv("KAVIRO_ICON_RECORDS");
  if (!folder) GTEST_SKIP() << "only for the record reader script";
  auto write = [&](const char* name, const std::vector<BYTE>& bytes) {
    const std::string path = std::string(folder) + "\\" + name;
    // Binary mode matters: text mode on Windows would add a byte before each 0x0A in the record.
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE leaves only the lambda, so a file that cannot be opened fails the test but the
    // next records are still written.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  CSolCmdIcon empty;
  write("empty.bin", Store(empty));
  CSolCmdIcon bitmap(MakeBitmap(16, 16, kMagenta, RGB(200, 40, 40), RGB(40, 40, 200)), kMagenta, nullptr,
                     FALSE);
  write("bitmap.bin", Store(bitmap));
  CSolCmdIcon icon(IconWithHotspot(16, 8), FALSE);
  write("icon.bin", Store(icon));
}

}  // namespace
