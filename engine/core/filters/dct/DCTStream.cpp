/*
 * Turns JPEG data from a source stream into a plain run of sample bytes. reset must come first: it
 * makes the decoder and a buffer for one scanline, and without a decoder the reads report the end.
 * Single bytes are served from that buffer, which nextLine refills, while readBlock drains it and
 * then decodes whole scanlines past it. When the data ends or fails the decoder is released, and
 * any damage it saw becomes the stream's error code.
 */
#include "engine/core/filters/dct/DCTStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/filters/dct/DctDecoder.h"
#include "engine/core/base/Memory.h"

DCTStream::DCTStream(Stream* source, int colorTransform)
    : FilterStream(source),
      decoder(nullptr),
      colorTransform(colorTransform),
      line(nullptr),
      current(nullptr),
      end(nullptr) {}

DCTStream::~DCTStream() { releaseDecoder(); }

Stream* DCTStream::clone() { return new DCTStream(source->clone(), colorTransform); }

int DCTStream::getStreamKind() { return streamKindDCT; }

void DCTStream::releaseDecoder() {
  // The damage flag lives in the decoder, so it has to be noted before the delete.
  if (decoder && decoder->isDamaged()) setDecodeError(streamErrDamaged, "JPEG data is damaged or cut short");
  delete decoder;
  decoder = nullptr;
  free(line);
  line = current = end = nullptr;
}

void DCTStream::reset() {
  releaseDecoder();
  // Must follow releaseDecoder, which may just have noted damage from the previous run.
  clearDecodeError();
  source->reset();
  decoder = new DctDecoder(source);
  if (!decoder->start(colorTransform)) {
    releaseDecoder();
    // Data that runs out within the header makes releaseDecoder note damage; clearing it leaves
    // the start error as the one reported.
    clearDecodeError();
    setDecodeError(streamErrJpegStart, "JPEG data could not be decoded from its start");
    return;
  }
  line = (unsigned char*)memAlloc(decoder->getLineSize());
  // Equal pointers mean an empty buffer, so the first read decodes a line.
  current = end = line;
}

void DCTStream::close() {
  releaseDecoder();
  source->close();
}

bool DCTStream::nextLine() {
  if (!decoder) return false;
  if (!decoder->readScanline(line)) {
    // The end of the image, or a failure that libjpeg reported: either way the data ends.
    releaseDecoder();
    return false;
  }
  current = line;
  end = line + decoder->getLineSize();
  return true;
}

int DCTStream::readChar() {
  if (current >= end && !nextLine()) return -1;
  return *current++;
}

int DCTStream::peekChar() {
  if (current >= end && !nextLine()) return -1;
  return *current;
}

int DCTStream::readBlock(char* buffer, int n) {
  int count = 0;
  if (n <= 0) return 0;
  while (count < n) {
    if (current < end) {
      int take = (int)(end - current);
      if (take > n - count) take = n - count;
      memcpy(buffer + count, current, take);
      current += take;
      count += take;
      continue;
    }
    if (!decoder) break;
    int lineSize = decoder->getLineSize();
    // With 183-byte lines and n = 4096, 22 lines are asked for; the decoder gives at most 16 a
    // call, so the loop comes back for 6 more and takes the last 70 bytes through nextLine.
    if (n - count >= lineSize) {
      // Whole scanlines go straight into the caller's buffer.
      int lines = decoder->readScanlines((unsigned char*)buffer + count, (n - count) / lineSize);
      if (lines <= 0) {
        releaseDecoder();
        break;
      }
      count += lines * lineSize;
    } else if (!nextLine()) {
      break;
    }
  }
  return count;
}

ByteString* DCTStream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("<< >> /DCTDecode filter\n");
  return text;
}

bool DCTStream::isBinaryData(bool last) { return source->isBinaryData(true); }

int DCTStream::getErrorCode() {
  if (decoder && decoder->isDamaged()) setDecodeError(streamErrDamaged, "JPEG data is damaged or cut short");
  return FilterStream::getErrorCode();
}
