// Inline images: "BI" reads the dictionary and data, draws the image and steps past "EI".
#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpContentOps.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/stream/Stream.h"

// The data may end before "EI" or hold the bytes "EI" followed by something other than white
// space; only "EI" followed by white space (or the end of the data) ends the image.
static void skipToEndOfImage(Stream* stream) {
  Stream* source = stream->getBaseStream();
  int c1 = source->readChar();
  int c2 = source->readChar();
  for (;;) {
    int c3 = source->peekChar();
    if (c3 < 0) break;
    if (c1 == 'E' && c2 == 'I' && isPdfWhiteSpace(c3)) break;
    c1 = c2;
    c2 = source->readChar();
  }
}

static void recordInlineImage(GfxInterpreter* gi, Stream* stream);

void GfxInterpreter::opBeginImage(PdfObject*, int) {
  Stream* stream = parser ? parser->readInlineImage() : nullptr;
  if (!stream) return;
  if (opList)
    recordInlineImage(this, stream);
  else
    drawInlineImage(stream);
  skipToEndOfImage(stream);
  delete stream;
}

void GfxInterpreter::opImageData(PdfObject*, int) {
  reportError(errInternalError, streamPosition(), "Got 'ID' operator");
}

void GfxInterpreter::opEndImage(PdfObject*, int) {
  reportError(errInternalError, streamPosition(), "Got 'EI' operator");
}

// Bytes of decoded data in an inline image, bounded so a hostile size cannot overflow.
static long long inlineDataBytes(const GfxImageXObject* image) {
  if (image->width <= 0 || image->height <= 0) return 0;
  long long bitsPerRow = image->width;
  if (!image->imageMask && image->colorTable)
    bitsPerRow *= (long long)image->colorTable->getComponentCount() * image->colorTable->getBits();
  long long bytesPerRow = (bitsPerRow + 7) / 8;
  if (bytesPerRow > (1LL << 40)) return 1LL << 60;
  return image->height * bytesPerRow;
}

// Draws an inline image whose data is read from stream (held by a temporary stream object
// that does not own it).
static void drawInlineImageData(GfxInterpreter* gi, GfxImageXObject* image, Stream* stream) {
  PdfObject holder;
  holder.type = pdfStream;
  holder.stream = stream;
  GfxGraphicsState* state = gi->state;
  if (gi->contentVisible && gi->device->acceptImage(state, image)) {
    if (image->imageMask) {
      if (state->fillColorSpace && state->fillColorSpace->getKind() == gfxColorSpacePattern) {
        gi->fillImageMaskWithPattern(&holder, image->width, image->height, image->invert != 0, true);
      } else {
        gi->device->drawStencilMask(state, &holder, image->width, image->height, image->invert != 0, true);
      }
    } else {
      gi->device->drawImage(state, &holder, image->width, image->height, image->colorTable, nullptr, true);
    }
  } else {
    long long count = inlineDataBytes(image);
    stream->reset();
    for (long long i = 0; i < count; ++i) {
      if (stream->readChar() < 0) break;
    }
    stream->close();
  }
  // The stream belongs to the caller.
  holder.type = pdfNone;
  holder.stream = nullptr;
}

void GfxInterpreter::drawInlineImage(Stream* stream) {
  GfxResources* resources = resourceLevels->length > 0 ? (GfxResources*)resourceLevels->items[0] : nullptr;
  GfxImageXObject* image = GfxImageXObject::parseInline(stream, xref, resources);
  if (!image) return;
  drawInlineImageData(this, image, stream);
  delete image;
}

// Recorded inline data is kept in memory; beyond this a hostile image could claim gigabytes
// that its filters would really produce. Longer data is cut, and the device sees the image end
// early, as with data that runs out.
static const long long maxRecordedInlineBytes = 1LL << 28;

// Decodes the image's data once into memory for the op; the tokenizer then skips past "EI".
static void recordInlineImage(GfxInterpreter* gi, Stream* stream) {
  GfxResources* resources =
      gi->resourceLevels->length > 0 ? (GfxResources*)gi->resourceLevels->items[0] : nullptr;
  GfxImageXObject* image = GfxImageXObject::parseInline(stream, gi->xref, resources);
  if (!image) return;
  long long want = image->dataLength();
  if (want < 0 || want > maxRecordedInlineBytes) want = maxRecordedInlineBytes;
  // Grow with the data that really arrives instead of trusting the stated size up front.
  int capacity = 0;
  int length = 0;
  char* data = nullptr;
  stream->reset();
  while (length < want) {
    if (length == capacity) {
      long long next = capacity < 4096 ? 4096 : (long long)capacity * 2;
      if (next > want) next = want;
      data = (char*)memRealloc(data, (int)next);
      capacity = (int)next;
    }
    int n = stream->readBlock(data + length, capacity - length);
    if (n <= 0) break;
    length += n;
  }
  stream->close();
  gi->opList->append(new GfxOpBeginImage(image, data, length));
}

void GfxInterpreter::drawRecordedInlineImage(GfxImageXObject* image, Stream* data) {
  if (!image || !data || !contentVisible || !device->acceptImage(state, image)) return;
  // A private read position: replays of one list on several threads read the same bytes.
  Stream* own = data->clone();
  drawInlineImageData(this, image, own);
  delete own;
}
