/*
 * Holds what decoding streams have in common: ownership of the source, forwarding of close and of
 * position, dictionary and base stream queries to it, and the error state. Since getPos is
 * forwarded, it tells the source's position, not the number of decoded bytes. Errors come from the
 * source first and only then from this filter.
 */
#include "engine/core/stream/FilterStream.h"

#include "engine/core/base/ErrorReport.h"

FilterStream::FilterStream(Stream* source) : source(source) {}

FilterStream::~FilterStream() {
  // Unlink each filter below from its source before deleting it, so that a chain of any
  // length is deleted in a loop, not by one nested destructor per filter.
  Stream* next = source;
  source = nullptr;
  while (next) {
    FilterStream* filter = dynamic_cast<FilterStream*>(next);
    if (!filter) {
      // The first stream that is not a filter ends the chain; anything below it is left to its own
      // destructor.
      delete next;
      break;
    }
    next = filter->source;
    filter->source = nullptr;
    delete filter;
  }
}

void FilterStream::close() { source->close(); }

int FilterStream::getPos() { return source->getPos(); }

void FilterStream::setPos(int position, int direction) {
  reportError(errInternalError, -1, "Called setPos() on FilterStream");
}

BaseStream* FilterStream::getBaseStream() { return source->getBaseStream(); }

Stream* FilterStream::getRawSource() { return source->getRawSource(); }

PdfDict* FilterStream::getDictionary() { return source->getDictionary(); }

Stream* FilterStream::getSource() { return source; }

int FilterStream::getErrorCode() {
  int code = source ? source->getErrorCode() : 0;
  return code ? code : decodeError;
}

const char* FilterStream::getErrorMessage() {
  // Makes the same choice as getErrorCode, so that the text belongs to the code.
  if (source && source->getErrorCode()) return source->getErrorMessage();
  return decodeError ? decodeMessage : "";
}

void FilterStream::setDecodeError(int code, const char* message) {
  if (decodeError) return;
  decodeError = code;
  // A null message is stored as an empty string, so getErrorMessage need not check for it.
  decodeMessage = message ? message : "";
}

void FilterStream::clearDecodeError() {
  decodeError = streamErrNone;
  decodeMessage = "";
}
