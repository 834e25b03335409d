/*
 * Passes reads straight to the content tokenizer, so image bytes and operators come from one
 * shared position. It can only move forward: calls that would reposition or cut the stream report
 * an internal error and do nothing else.
 */
#include "engine/content/interpreter/InlineImageStream.h"

#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/core/base/ErrorReport.h"

InlineImageStream::InlineImageStream(GfxContentParser* parserIn, PdfObject* dict)
    : BaseStream(dict), parser(parserIn) {}

InlineImageStream::~InlineImageStream() {}

// The dictionary is copied but the tokenizer is shared, so a byte read through the clone is gone
// for the original too.
Stream* InlineImageStream::clone() {
  PdfObject copy;
  dict.copyTo(&copy);
  return new InlineImageStream(parser, &copy);
}

int InlineImageStream::getStreamKind() { return streamKindOther; }

bool InlineImageStream::isEmbedded() { return true; }

void InlineImageStream::reset() {}

void InlineImageStream::close() {}

int InlineImageStream::readChar() { return parser->nextChar(); }

int InlineImageStream::peekChar() { return parser->peekChar(); }

// Counts in the tokenizer's terms, not from the start of the image data.
int InlineImageStream::getPos() { return parser->getPos(); }

void InlineImageStream::setPos(int, int) {
  reportError(errInternalError, -1, "Called setPos() on InlineImageStream");
}

BaseStream* InlineImageStream::makeSubStream(int, bool, int, PdfObject*) {
  reportError(errInternalError, -1, "Called makeSubStream() on InlineImageStream");
  return nullptr;
}

int InlineImageStream::getStart() {
  reportError(errInternalError, -1, "Called getStart() on InlineImageStream");
  return 0;
}

void InlineImageStream::moveStart(int) {
  reportError(errInternalError, -1, "Called moveStart() on InlineImageStream");
}
