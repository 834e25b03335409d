/*
 * Inflates zlib data on demand and serves it byte by byte, in blocks, or as a pointer into the
 * window. Nothing can be decoded until reset has made the inflater and the window; close releases
 * both. fillBuffer refills the window from its start once remain is 0, so index and remain
 * describe one run of decoded bytes. Without a predictor the readers take from that run directly.
 * With one they go to pred, which comes back through getRawChar and getRawBlock for the encoded
 * rows.
 */
#include "engine/core/filters/FlateStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/FlateInflater.h"
#include "engine/core/base/Memory.h"
#include "engine/core/filters/StreamPredictor.h"

FlateStream::FlateStream(Stream* source, int predictor, int columns, int colors, int bits)
    : FilterStream(source),
      pred(nullptr),
      predParams{1, 0, 0, 0},
      failed(false),
      window(nullptr),
      index(0),
      remain(0),
      endOfBlock(true),
      eof(true),
      firstFill(false),
      inflater(nullptr) {
  if (predictor != 1) {
    pred = new StreamPredictor(this, predictor, columns, colors, bits);
    // A refused predictor reads without prediction, and so do clones; a row too large to
    // allocate fails the stream, and clones must fail the same way.
    if (pred->isOk() || pred->isTooLarge()) {
      predParams[0] = predictor;
      predParams[1] = columns;
      predParams[2] = colors;
      predParams[3] = bits;
    }
    if (!pred->isOk()) {
      failed = pred->isTooLarge();
      delete pred;
      pred = nullptr;
    }
  }
}

FlateStream::~FlateStream() {
  releaseInflater();
  delete pred;
}

Stream* FlateStream::clone() {
  return new FlateStream(source->clone(), predParams[0], predParams[1], predParams[2], predParams[3]);
}

int FlateStream::getStreamKind() { return streamKindFlate; }

void FlateStream::releaseInflater() {
  delete inflater;
  inflater = nullptr;
  memFreeLarge(window);
  window = nullptr;
  // With remain at 0 and both flags set, the raw readers report the end instead of touching the
  // freed window.
  index = remain = 0;
  endOfBlock = eof = true;
}

void FlateStream::reset() {
  // A reset may follow another without a close, so the old inflater and window go first; the
  // assignments below would otherwise leak them.
  releaseInflater();
  clearDecodeError();
  source->reset();
  if (pred) pred->reset();
  // This has to follow clearDecodeError, which would wipe the error set here. No inflater is made,
  // so eof stays true.
  if (failed) {
    setDecodeError(streamErrNoDecoder, "Flate predictor rows are too large");
    return;
  }
  inflater = new FlateInflater(source->isEmbedded());
  if (!inflater->isOk()) {
    reportError(errSyntaxError, getPos(), "Flate stream error: {0:s}", inflater->message());
    setDecodeError(streamErrDamaged, "Flate decoder could not be started");
    delete inflater;
    inflater = nullptr;
    return;
  }
  window = (unsigned char*)memAllocLarge(windowSize);
  endOfBlock = eof = false;
  firstFill = true;
}

void FlateStream::close() {
  releaseInflater();
  source->close();
}

void FlateStream::fillBuffer() {
  // Callers come here only with remain at 0, because new bytes overwrite the window from its
  // start.
  index = 0;
  remain = 0;
  if (eof || !inflater) {
    endOfBlock = eof = true;
    return;
  }
  bool ended = false;
  const int firstFillSize = 1024;
  remain = inflater->inflateInto(window, firstFill ? firstFillSize : windowSize, source, &ended);
  firstFill = false;
  if (inflater->failure()) setDecodeError(streamErrDamaged, inflater->failure());
  // After the zlib stream ended or failed nothing more is decoded; what came out is delivered.
  if (ended || remain == 0) eof = endOfBlock = true;
}

int FlateStream::getRawChar() {
  while (remain == 0) {
    if (endOfBlock && eof) return -1;
    fillBuffer();
  }
  int c = window[index];
  // The mask works because windowSize is a power of two: 32767 + 1 wraps to 0, and remain has then
  // reached 0 too.
  index = (index + 1) & (windowSize - 1);
  --remain;
  return c;
}

int FlateStream::readChar() {
  if (pred) return pred->readChar();
  return getRawChar();
}

int FlateStream::peekChar() {
  if (pred) return pred->peekChar();
  while (remain == 0) {
    if (endOfBlock && eof) return -1;
    fillBuffer();
  }
  return window[index];
}

int FlateStream::bufferedBytes(const unsigned char** at) {
  *at = nullptr;
  // Predicted rows are handed out by the predictor, one byte at a time.
  if (pred) return 0;
  while (remain == 0) {
    if (endOfBlock && eof) return 0;
    fillBuffer();
  }
  // The window is refilled from its start, so the decoded bytes never wrap around its end.
  *at = window + index;
  return remain < windowSize - index ? remain : windowSize - index;
}

// Commits bytes seen through bufferedBytes. n must not exceed the count returned there: nothing
// checks it, and remain would go negative.
void FlateStream::consumeBuffered(int n) {
  index = (index + n) & (windowSize - 1);
  remain -= n;
}

int FlateStream::readRawBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    // Bytes waiting in the window come earlier in the data, so the direct path needs remain at 0.
    // With n = 40000, a first call that yields 30000 leaves 10000, which is below windowSize and
    // goes through the window.
    if (remain == 0 && n - count >= windowSize && !eof && inflater) {
      // A request of a whole window or more is inflated straight into the caller's buffer.
      bool ended = false;
      int got = inflater->inflateInto((unsigned char*)buffer + count, n - count, source, &ended);
      count += got;
      if (inflater->failure()) setDecodeError(streamErrDamaged, inflater->failure());
      // With eof set the next pass skips this branch and returns count below.
      if (ended || got == 0) eof = endOfBlock = true;
      continue;
    }
    while (remain == 0) {
      if (endOfBlock && eof) return count;
      fillBuffer();
    }
    int take = remain < n - count ? remain : n - count;
    memcpy(buffer + count, window + index, take);
    index = (index + take) & (windowSize - 1);
    remain -= take;
    count += take;
  }
  return count;
}

// The predictor's way in. It must bypass pred, since readBlock would send the call straight back
// to the predictor.
int FlateStream::getRawBlock(unsigned char* buffer, int n) {
  return n > 0 ? readRawBlock((char*)buffer, n) : 0;
}

int FlateStream::readBlock(char* buffer, int n) {
  if (n <= 0) return 0;
  if (pred) return pred->readBlock(buffer, n);
  return readRawBlock(buffer, n);
}

ByteString* FlateStream::getFilterText(int psLevel, const char* indent) {
  // PostScript has FlateDecode from language level 3 on, and the text built here carries no
  // predictor parameters.
  if (psLevel < 3 || pred) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("<< >> /FlateDecode filter\n");
  return text;
}

bool FlateStream::isBinaryData(bool last) { return source->isBinaryData(true); }
