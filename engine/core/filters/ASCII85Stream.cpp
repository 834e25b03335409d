/*
 * Decodes ASCII85 text pulled from a source stream, one group at a time. peekChar does the work:
 * it leaves up to four bytes in b, with n as their count and index as the next to deliver.
 * readChar takes a byte by advancing index, and readBlock repeats that until the buffer is full or
 * the data ends. A final short group sets eof at once, yet its bytes are still delivered because
 * index is tested first.
 */
#include "engine/core/filters/ASCII85Stream.h"

#include "engine/core/base/ByteString.h"

ASCII85Stream::ASCII85Stream(Stream* source) : FilterStream(source), index(0), n(0), eof(false) {
  for (int i = 0; i < 5; ++i) c[i] = 0;
  for (int i = 0; i < 4; ++i) b[i] = 0;
}

ASCII85Stream::~ASCII85Stream() = default;

// The copy decodes from its own clone of the source and starts with an empty group.
Stream* ASCII85Stream::clone() { return new ASCII85Stream(source->clone()); }

int ASCII85Stream::getStreamKind() { return streamKindASCII85; }

void ASCII85Stream::reset() {
  clearDecodeError();
  source->reset();
  index = n = 0;
  eof = false;
}

int ASCII85Stream::readChar() {
  int ch = peekChar();
  if (ch >= 0) ++index;
  return ch;
}

int ASCII85Stream::peekChar() {
  if (index < n) return b[index];
  if (eof) return -1;
  index = 0;
  do {
    c[0] = source->readChar();
  } while (isPdfWhiteSpace(c[0]));
  if (c[0] == '~' || c[0] < 0) {
    eof = true;
    n = 0;
    return -1;
  }
  if (c[0] == 'z') {
    b[0] = b[1] = b[2] = b[3] = 0;
    n = 4;
    return b[0];
  }
  int k;
  for (k = 1; k < 5; ++k) {
    do {
      c[k] = source->readChar();
    } while (isPdfWhiteSpace(c[k]));
    if (c[k] == '~' || c[k] < 0) break;
  }
  // k characters carry k - 1 bytes: two give one byte, and a lone character gives none, so the
  // return below yields -1.
  n = k - 1;
  if (k < 5) {
    // A final partial group counts as if completed with 'u' characters.
    eof = true;
    // Filling with the highest digit makes up for the digits cut off. "Ac" has digits 32 and 66
    // and gives 'f' this way; filled with '!' (zero) it would give 'e'.
    for (; k < 5; ++k) c[k] = 'u';
  }
  unsigned t = 0;
  for (k = 0; k < 5; ++k) {
    // Outside '!'..'u' (a 'z' inside a group too) the group decodes to bytes that were not
    // encoded: they are delivered as before, and the data is reported damaged.
    if (c[k] < '!' || c[k] > 'u')
      setDecodeError(streamErrDamaged, "ASCII85 data holds a character outside its alphabet");
    t = t * 85u + (unsigned)(c[k] - 33);
  }
  // The lowest byte comes off first, so filling from the end puts the most significant byte in
  // b[0].
  for (k = 3; k >= 0; --k) {
    b[k] = (int)(t & 0xff);
    t >>= 8;
  }
  return index < n ? b[index] : -1;
}

int ASCII85Stream::readBlock(char* buffer, int count) {
  int done = 0;
  while (done < count) {
    int ch = readChar();
    if (ch < 0) break;
    buffer[done++] = (char)ch;
  }
  return done;
}

ByteString* ASCII85Stream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  // The source's text comes first because its filters must run before this one. A null from it
  // means the whole chain has no text.
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("/ASCII85Decode filter\n");
  return text;
}

bool ASCII85Stream::isBinaryData(bool last) { return source->isBinaryData(false); }
