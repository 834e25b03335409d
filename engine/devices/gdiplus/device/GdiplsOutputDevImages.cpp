// Images of the GDI+ device: each image operation tries to draw from a bitmap in the image
// cache (building it first where it can) and falls back to the renderer reading the samples.
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskSource.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

// Puts images on the page by trying cached bitmaps first, then cache builders, and last the
// renderer reading samples row by row. Each operation maps the unit square with imageMatrix,
// checks visibility, and identifies the image by getRefNum: its own reference number, else a
// nonzero _RefNum_ entry, else a fresh negative serial. ImageRead holds the table's lock, the
// stream and the reader for that time, and restarts the samples when a builder may have used them
// up. Inline images take no cache road. Both masked operations end in drawMaskedImage.
int GdiplsOutputDev::getRefNum(PdfObject* image) {
  if (image->isRef()) return image->getRefNum();
  PdfDict* dict = image->isStream() ? image->getStream()->getDictionary()
                  : image->isDict() ? image->getDict()
                                    : nullptr;
  if (dict) {
    PdfObject n;
    dict->lookup("_RefNum_", &n);
    int value = n.isInt() ? n.getInt() : 0;
    n.release();
    if (value != 0) return value;
  }
  // An object without a number of its own gets one that no other image ever gets: an address
  // could be reused by a later object and find this one's bitmaps.
  static std::atomic<int> serial{0};
  // The first such object gets -2 and the next -3, so serials never meet the 0 that drawImage uses
  // for inline images.
  return -(++serial) - 1;
}

namespace {

// The image matrix: the unit square with its first row at the top, onto the device.
void imageMatrix(const GfxGraphicsState* state, double* m) {
  // Sample rows run downwards while the unit square's y runs upwards, so (x, y) goes to (x, 1 - y)
  // before the ctm is applied: the second axis is negated and the origin moves along it. A ctm of
  // 200 0 0 100 50 60 becomes 200 0 0 -100 50 160.
  const double* c = state->ctm;
  m[0] = c[0];
  m[1] = c[1];
  m[2] = -c[2];
  m[3] = -c[3];
  m[4] = c[2] + c[4];
  m[5] = c[3] + c[5];
}

// True when JPXDecode is the sole filter, given as a name or as an array of one. A longer array
// stays an array and so fails the name test below.
bool isJpxOnly(Stream* str) {
  PdfDict* dict = str ? str->getDictionary() : nullptr;
  if (!dict) return false;
  PdfObject filter;
  dict->lookup("Filter", &filter);
  if (filter.isArray() && filter.getArray()->getLength() == 1) {
    PdfObject item;
    filter.getArray()->get(0, &item);
    // The item was fetched on its own, so the array can go first; the single release further down
    // then serves both forms.
    filter.release();
    filter = item;
  }
  bool jpx = filter.isName("JPXDecode");
  filter.release();
  return jpx;
}

// Grey (1) or colour (0) for the cache roads that read stored bytes; -1 for other spaces.
int grayOrRgb(GfxImageColorTable* table) {
  int kind = gdiplsImageSpaceKind(table ? table->getColorSpace() : nullptr);
  if (kind == gfxColorSpaceDeviceGray || kind == gfxColorSpaceCalGray) return 1;
  if (kind == gfxColorSpaceDeviceRGB || kind == gfxColorSpaceCalRGB) return 0;
  // Callers test for >= 0 before a byte road, so -1 leaves the image to the roads that work
  // through its colour table.
  return -1;
}

// An image's stream and the reader over it, fetched under the table's lock and given back by
// the destructor (the common ending of every image operation).
class ImageRead {
public:
  // locking: take the table's lock (a second read within the same operation does not).
  ImageRead(CrossRefTable* xref, PdfObject* image, bool locking = true) : xref(locking ? xref : nullptr) {
    if (this->xref) this->xref->lock();
    // This is the parameter, not the member: the member is null for a read that does not lock, yet
    // its reference still has to be resolved.
    image->fetch(xref, &obj);
    // Anything but a stream leaves str null, and callers must test that before reading.
    str = obj.isStream() ? obj.getStream() : nullptr;
  }
  // The order matters: the reader goes before the object that holds its stream, and the lock last.
  // In drawMaskedImage the mask's read is declared second, so it is destroyed first, still under
  // the image's lock.
  ~ImageRead() {
    closeReader();
    obj.release();
    if (xref) xref->unlock();
  }
  // A copy would delete the reader and release the lock a second time.
  ImageRead(const ImageRead&) = delete;
  ImageRead& operator=(const ImageRead&) = delete;

  // (Re)starts the samples from the first row: a cache builder may have read the stream.
  void startSource(GdiplsImageSource* source, int width, int height, GfxImageColorTable* table,
                   bool rawAllowed) {
    closeReader();
    if (!str || !table) return;
    str->reset();
    reader = new ImageSampleReader(str, width, table->getComponentCount(), table->getBits());
    source->reader = reader;
    source->colorTable = table;
    // A single component has few enough values to convert them once into a table. The table and
    // the reader stay owned by this object; source only borrows them until the next start or the
    // destructor.
    source->lookup = table->getComponentCount() == 1 ? (lookup = makeImageLookup(table, rgb8)) : nullptr;
    source->colorMode = rgb8;
    source->width = width;
    source->height = height;
    source->rowsRead = 0;
    source->rawStream = rawAllowed ? str : nullptr;
  }
  // Reads and drops the rows an inline image has left, so the content after it stays in step.
  void dropRest(int height, int rowsTaken) {
    if (!reader) return;
    // With a height of 100 and 40 rows taken, 60 more are read; a reader that has no further line
    // ends the loop early.
    for (int y = rowsTaken; y < height; ++y)
      if (!reader->nextLine()) break;
  }

  PdfObject obj;
  Stream* str = nullptr;
  ImageSampleReader* reader = nullptr;

private:
  // Null when this read did not take the lock, which tells the destructor not to release it.
  CrossRefTable* xref;
  unsigned char* lookup = nullptr;
  // Can run repeatedly: the pointers are cleared, and the stream is closed only if a reader was
  // open on it.
  void closeReader() {
    delete[] lookup;
    lookup = nullptr;
    if (reader) {
      delete reader;
      reader = nullptr;
      if (str) str->close();
    }
  }
};

}  // namespace

// The roads in order are the bitmap under the composite key, the JPX builder, a bitmap found by
// number, the colour builder, and the renderer reading samples.
void GdiplsOutputDev::drawImage(GfxGraphicsState* state, PdfObject* image, int width, int height,
                                GfxImageColorTable* colorTable, int* maskColors, bool inlineImg) {
  if (!renderer || (!inlineImg && drawOption) || !colorTable) {
    // Inline data sits within the content stream, so this case is passed to the base class instead
    // of being dropped like the others.
    if (inlineImg) OutputDev::drawImage(state, image, width, height, colorTable, maskColors, inlineImg);
    return;
  }
  double m[6];
  imageMatrix(state, m);
  bool visible = renderer->getImagePlacement(m, nullptr, nullptr);
  // An invisible inline image carries on, because its rows must still be read: rowsRead stays 0
  // and dropRest takes them all.
  if (!inlineImg && !visible) return;
  unsigned char key[8];
  const unsigned char* colorKey = nullptr;
  // colorKey stays null when makeColorKey cannot express the ranges; the sample road receives them
  // through source.maskColors in either case.
  if (maskColors && makeColorKey(maskColors, colorTable, key, key + 4)) colorKey = key;
  int refNum = inlineImg ? 0 : getRefNum(image);
  char composite[40] = "";
  if (!inlineImg) {
    // Image 12 gets the key imgm-12X.
    gdiplsImageKey(composite, "imgm-%dX", refNum);
    // Tried before ImageRead exists, so a hit needs neither the lock nor the stream.
    if (imageCache->lookup(composite)) {
      renderer->drawCachedImage(imageCache, composite, width, height, m, colorKey, false);
      return;
    }
  }
  ImageRead read(xref, image);
  if (!read.str) return;
  // This road works from the stream without the colour table, so it is limited to images with no
  // transfer function, a grey or RGB space and the default Decode.
  if (!inlineImg && !state->transfer[0] && isJpxOnly(read.str) && grayOrRgb(colorTable) >= 0 &&
      gdiplsHasDefaultDecode(colorTable)) {
    const char* k = imageCache->cacheJpxImage(read.str, refNum, width, height, grayOrRgb(colorTable) == 1);
    // Zero means the bitmap was drawn; any other result moves on to the next road.
    if (k && renderer->drawCachedImage(imageCache, k, width, height, m, colorKey, false) == 0) return;
  }
  if (visible && !inlineImg) {
    const char* k = imageCache->findImage(refNum);
    if (k && renderer->drawCachedImage(imageCache, k, width, height, m, colorKey, false) == 0) return;
  }
  GdiplsImageSource source;
  read.startSource(&source, width, height, colorTable, !inlineImg);
  // startSource does not touch this field, so the ranges survive the restart below.
  source.maskColors = maskColors;
  if (visible) {
    bool built = false;
    if (!inlineImg) {
      const char* k = imageCache->cacheColorImage(&source, refNum);
      // Set even when no key comes back, since a builder may have read rows before giving up.
      built = true;
      if (k && renderer->drawCachedImage(imageCache, k, width, height, m, colorKey, false) == 0) return;
    }
    // A builder that read the samples leaves none for this road: it starts again from the top.
    if (built) read.startSource(&source, width, height, colorTable, !inlineImg);
    imageCache->noteDecode(refNum);
    // The key passed along is the one looked up at the top of this method.
    renderer->drawImage(&source, width, height, m, colorKey, imageCache, inlineImg ? "" : composite);
  }
  if (inlineImg) read.dropRest(height, source.rowsRead);
}

// The samples are single bits that select where the fill colour goes, so no colour table is
// involved. Large masks try a cached bitmap; the rest, and those whose bitmap cannot be built, are
// read by the renderer.
void GdiplsOutputDev::drawStencilMask(GfxGraphicsState* state, PdfObject* image, int width, int height,
                                      bool invert, bool inlineImg) {
  if (!renderer || (!inlineImg && drawOption)) return;
  if (state->fillColorSpace && state->fillColorSpace->isNonMarking()) return;
  double m[6];
  imageMatrix(state, m);
  bool visible = renderer->getImagePlacement(m, nullptr, nullptr);
  // Both sides must reach 320 samples: 320 by 320 tries the cache, 1000 by 319 does not.
  if (visible && !inlineImg && width >= 320 && height >= 320) {
    int refNum = getRefNum(image);
    // This read is confined to the block, so its lock is released before the second read below
    // takes it again.
    ImageRead read(xref, image);
    const char* k =
        read.str ? imageCache->cacheMaskBitmap(read.str, refNum, width, height, invert, 1) : nullptr;
    if (k) {
      renderer->drawCachedImageMask(imageCache, k, width, height, m);
      return;
    }
  }
  ImageRead read(xref, image);
  if (!read.str) return;
  read.str->reset();
  // Made directly and not by startSource, so read knows nothing of this reader: its rows are
  // dropped, and it is deleted and its stream closed, by hand below.
  ImageSampleReader* reader = new ImageSampleReader(read.str, width, 1, 1);
  GdiplsMaskSource source(reader, invert, width, height);
  renderer->drawImageMask(m, &source, width, height);
  if (inlineImg) {
    for (int y = source.rowsRead; y < height; ++y)
      if (!reader->nextLine()) break;
  }
  delete reader;
  read.str->close();
}

void GdiplsOutputDev::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* image, int width,
                                               int height, GfxImageColorTable* colorTable, PdfObject* mask,
                                               int maskWidth, int maskHeight, bool maskInvert) {
  // In PDF a 1 in an explicit mask hides the image unless the mask is inverted, so maskInvert
  // serves directly as the flag that values mean opacity. The mask has one bit per sample and no
  // matte.
  drawMaskedImage(state, image, width, height, colorTable, mask, maskWidth, maskHeight, maskInvert, 1,
                  nullptr);
}

void GdiplsOutputDev::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* image, int width, int height,
                                            GfxImageColorTable* colorTable, PdfObject* mask, int maskWidth,
                                            int maskHeight, GfxImageColorTable* maskColorTable,
                                            GfxColorValue* matte) {
  if (!maskColorTable) return;
  // Values mean opacity unless the mask's Decode runs downwards.
  int maxSample = maskColorTable->getBits() >= 8 ? 255 : (1 << maskColorTable->getBits()) - 1;
  // The two extreme samples are run through the mask's table. The highest is 1 for 1 bit, 15 for 4
  // bits and 255 from 8 bits up, as a sample here is one byte.
  unsigned char lo = 0, hi = (unsigned char)maxSample;
  GfxColorComponent gLo = 0, gHi = 0;
  maskColorTable->getGray(&lo, &gLo);
  maskColorTable->getGray(&hi, &gHi);
  unsigned char matteRgb[3];
  const unsigned char* matteColor = nullptr;
  if (matte && colorTable && colorTable->getColorSpace()) {
    // The matte is given in the image's colour space, so it is converted as a colour, not
    // looked up as a sample.
    GfxRGBValue rgb = {0, 0, 0};
    colorTable->getColorSpace()->toRGB(matte, &rgb);
    matteRgb[0] = colorComponentByte(rgb.r);
    matteRgb[1] = colorComponentByte(rgb.g);
    matteRgb[2] = colorComponentByte(rgb.b);
    matteColor = matteRgb;
  }
  // A Decode of 0 1 makes the lowest sample darker than the highest and gives true; 1 0 gives
  // false. matteRgb lives in this frame, which outlasts the call.
  drawMaskedImage(state, image, width, height, colorTable, mask, maskWidth, maskHeight, gLo < gHi,
                  maskColorTable->getBits(), matteColor);
}

// Tries the composite, a builder over the stored bytes of both streams, a bitmap found by number,
// and a builder over the samples. Last, the mask alone becomes a bitmap that the renderer combines
// with freshly read samples; if that bitmap cannot be built, nothing is drawn.
void GdiplsOutputDev::drawMaskedImage(GfxGraphicsState* state, PdfObject* image, int width, int height,
                                      GfxImageColorTable* colorTable, PdfObject* mask, int maskWidth,
                                      int maskHeight, bool valuesMeanOpacity, int maskBits,
                                      const unsigned char* matte) {
  if (!renderer || drawOption || !colorTable) return;
  double m[6];
  imageMatrix(state, m);
  if (!renderer->getImagePlacement(m, nullptr, nullptr)) return;
  int refNum = getRefNum(image);
  char composite[40];
  gdiplsImageKey(composite, "imgm-%dX", refNum);
  if (imageCache->lookup(composite) &&
      renderer->drawCachedImage(imageCache, composite, width, height, m, nullptr, true) == 0)
    return;
  ImageRead read(xref, image);
  // The image's read already holds the lock, so this one must not take it.
  ImageRead maskRead(xref, mask, false);
  if (!read.str || !maskRead.str) return;
  int gray = grayOrRgb(colorTable);
  if (!state->transfer[0] && colorTable->getBits() == 8 && gray >= 0 && gdiplsHasDefaultDecode(colorTable)) {
    const char* k =
        imageCache->cacheDirectMaskedImage(read.str, refNum, width, height, gray == 1, maskRead.str,
                                           maskWidth, maskHeight, valuesMeanOpacity, maskBits, matte);
    if (k && renderer->drawCachedImage(imageCache, k, width, height, m, nullptr, true) == 0) return;
  }
  if (const char* k = imageCache->findImage(refNum)) {
    if (renderer->drawCachedImage(imageCache, k, width, height, m, nullptr, false) == 0) return;
  }
  GdiplsImageSource source;
  read.startSource(&source, width, height, colorTable, true);
  const char* k = imageCache->cacheMaskedImage(&source, refNum, maskRead.str, maskWidth, maskHeight,
                                               valuesMeanOpacity, maskBits, matte);
  if (k && renderer->drawCachedImage(imageCache, k, width, height, m, nullptr, false) == 0) return;
  const char* maskKey =
      imageCache->cacheMaskBitmap(maskRead.str, refNum, maskWidth, maskHeight, valuesMeanOpacity, maskBits);
  if (maskKey) {
    // cacheMaskedImage may have used up the samples, so they start again from the first row.
    read.startSource(&source, width, height, colorTable, true);
    renderer->drawMaskedImage(&source, width, height, m, imageCache, maskKey, matte);
  }
}
