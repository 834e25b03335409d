// Inline images: "BI" reads the dictionary and data, draws the image and steps past "EI".
#include "engine/content/GfxContentParser.h"
#include "engine/content/GfxGraphicsState.h"
#include "engine/content/GfxImageColorTable.h"
#include "engine/content/GfxImageXObject.h"
#include "engine/content/GfxInterpreter.h"
#include "engine/core/BaseStream.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/PtrList.h"
#include "engine/core/Stream.h"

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

void GfxInterpreter::opBeginImage(PdfObject*, int) {
  Stream* stream = parser ? parser->readInlineImage() : nullptr;
  if (!stream) return;
  // Operator lists are not recorded yet: inline images are drawn directly.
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
        gi->fillImageMaskWithPattern(&holder, image->width, image->height, image->invert != 0,
                                     true);
      } else {
        gi->device->drawStencilMask(state, &holder, image->width, image->height,
                                    image->invert != 0, true);
      }
    } else {
      gi->device->drawImage(state, &holder, image->width, image->height, image->colorTable,
                            nullptr, true);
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
  GfxResources* resources =
      resourceLevels->length > 0 ? (GfxResources*)resourceLevels->items[0] : nullptr;
  GfxImageXObject* image = GfxImageXObject::parseInline(stream, xref, resources);
  if (!image) return;
  drawInlineImageData(this, image, stream);
  delete image;
}

// Recorded inline images come with operator lists, which are not built yet.
void GfxInterpreter::drawRecordedInlineImage(SharedObject*) {}
