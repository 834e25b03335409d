#include "engine/core/stream/FilterStream.h"

#include "engine/core/base/ErrorReport.h"

FilterStream::FilterStream(Stream* source) : source(source) {}

FilterStream::~FilterStream() { delete source; }

void FilterStream::close() { source->close(); }

int FilterStream::getPos() { return source->getPos(); }

void FilterStream::setPos(int position, int direction) {
  reportError(errInternalError, -1, "Called setPos() on FilterStream");
}

BaseStream* FilterStream::getBaseStream() { return source->getBaseStream(); }

Stream* FilterStream::getRawSource() { return source->getRawSource(); }

PdfDict* FilterStream::getDictionary() { return source->getDictionary(); }

Stream* FilterStream::getSource() { return source; }
