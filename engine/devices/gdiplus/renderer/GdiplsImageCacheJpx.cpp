// JPX images of the GDI+ image cache: JP2 data decoded in one piece into a cached bitmap.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/filters/jpx/JpxDecoder.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"

namespace {

// The most encoded bytes the road gathers, and the most the decoder may hold while decoding
// an image that passed the size test.
const long long maxJpxData = 256LL << 20;
const long long jpxBudget = 16LL * GdiplsImageCache::tileLimit;

bool isJp2File(const std::vector<unsigned char>& data) {
  static const unsigned char signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  return data.size() >= sizeof signature && memcmp(data.data(), signature, sizeof signature) == 0;
}

}  // namespace

GpBitmap* decodeJpxImage(Stream* image) {
  // The bytes the JPX filter reads: beneath it, but above any decryption.
  Stream* src = image->getSource();
  if (!src) src = image->getBaseStream();
  if (!src) return nullptr;
  std::vector<unsigned char> data;
  PdfObject length;
  PdfDict* dict = image->getDictionary();
  if (dict) {
    dict->lookup("Length", &length);
    if (length.isInt() && length.getInt() > 1000 && length.getInt() < maxJpxData)
      data.reserve(length.getInt());
    length.release();
  }
  src->reset();
  char chunk[4096];
  for (;;) {
    int n = src->readBlock(chunk, sizeof chunk);
    if (n <= 0) break;
    data.insert(data.end(), chunk, chunk + n);
    if ((long long)data.size() > maxJpxData) return nullptr;
  }
  // Only JP2 files take this road; a bare codestream goes the ordinary way.
  if (!isJp2File(data)) return nullptr;
  std::unique_ptr<JpxImage> img(JpxDecoder::decode(data.data(), data.size(), jpxBudget));
  if (!img || img->width <= 0 || img->height <= 0 || img->nComps <= 0) return nullptr;
  int w = img->width, h = img->height, n = img->nComps;
  bool rgb = n == 3;
  Gdiplus::PixelFormat format = rgb ? PixelFormat24bppRGB : PixelFormat8bppIndexed;
  GdipNewBitmap lock(w, h, format, gdipLockWrite);
  if (!lock.locked) return nullptr;
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = img->samples + (size_t)y * w * n;
    unsigned char* d = lock.row(y);
    for (int x = 0; x < w; ++x, s += n) {
      if (rgb) {
        d[3 * x] = s[2];
        d[3 * x + 1] = s[1];
        d[3 * x + 2] = s[0];
      } else {
        d[x] = s[0];
      }
    }
  }
  return lock.done();
}

const char* GdiplsImageCache::cacheJpxImage(Stream* image, int refNum, int width, int height, bool gray) {
  char key[40];
  gdiplsImageKey(key, "img-%d", refNum);
  if (GdiplsImageCacheEntry* e = lookup(key)) return e->name;
  if (width <= 0 || height <= 0) return nullptr;
  if ((unsigned long long)(gray ? width : 3ULL * width) * (unsigned long long)height > tileLimit)
    return nullptr;
  noteDecode(refNum);
  GpBitmap* bitmap = decodeJpxImage(image);
  if (!bitmap) return nullptr;
  Gdiplus::PixelFormat format = 0;
  gdip::GdipGetImagePixelFormat(bitmap, &format);
  Gdiplus::ColorPalette* palette = nullptr;
  if (format == PixelFormat8bppIndexed) {
    palette = makeGdiplusPalette(256, 0);
    for (int i = 0; i < 256; ++i) palette->Entries[i] = 0xFF000000u | (Gdiplus::ARGB)i * 0x010101u;
    gdip::GdipSetImagePalette(bitmap, palette);
  }
  GdiplsImageCacheEntry* e = insertBitmap(key, bitmap, palette);
  return e ? e->name : nullptr;
}
