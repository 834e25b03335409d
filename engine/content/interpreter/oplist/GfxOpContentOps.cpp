/*
 * Replays XObjects, inline images and marked content by handing the op's holdings to the
 * interpreter. They are lent, not given: the destructors release them, so an op can be replayed
 * again.
 */
#include "engine/content/interpreter/oplist/GfxOpContentOps.h"

#include <cstdlib>

#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/SharedObject.h"
#include "engine/content/graphics/OCMembership.h"

GfxOpXObject::~GfxOpXObject() { ReleaseSharedObject(xObject); }

void GfxOpXObject::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) { gi->doXObject(xObject); }

// A negative length counts as 0, which gives an empty stream. The data is not copied, so it must
// stay in place as long as the stream.
GfxOpBeginImage::GfxOpBeginImage(GfxImageXObject* imageA, char* dataA, int lengthA)
    : image(imageA), stream(nullptr), data(dataA), length(lengthA < 0 ? 0 : lengthA) {
  PdfObject none;
  stream = new MemStream(data, 0, length, &none, false);
}

GfxOpBeginImage::~GfxOpBeginImage() {
  // The stream reads from data and so goes first.
  delete stream;
  free(data);
  // The image was parsed for this op alone, never shared.
  delete image;
}

void GfxOpBeginImage::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->drawRecordedInlineImage(image, stream);
}

GfxOpBeginMarkedContent::~GfxOpBeginMarkedContent() {
  free(text);
  if (membership) membership->decRef();
}

// A null membership is passed on as it is.
void GfxOpBeginMarkedContent::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->pushMarkedContent(kind, membership, text, length);
}

void GfxOpEndMarkedContent::execute(GfxInterpreter* gi, GfxGraphicsState*, OutputDev*) {
  gi->popMarkedContent();
}
