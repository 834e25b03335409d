/*
 * Cuts page content into tokens and groups them into operators with their operands. Bytes come
 * from one buffer holding the whole content or from a block buffer that refill() loads stream by
 * stream; both modes use the same three buffer pointers, so the token code does not know which is
 * active. readOperator() drives readToken(), which picks a reader by the first byte and recurses
 * through readArray() and readDict(). The token buffer is shared by all readers, so an operator's
 * name lasts only until the next token is read. readInlineImage() goes on from the same read
 * position.
 */
#include "engine/content/interpreter/GfxContentParser.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/content/interpreter/InlineImageStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/PdfTokenReader.h"
#include "engine/core/stream/Stream.h"

// The tokenizer as the byte source of the shared token readers; its errors are counted.
struct GfxContentParser::TokenSource {
  GfxContentParser& parser;
  int nextChar() { return parser.nextChar(); }
  int peekChar() { return parser.peekChar(); }
  int getPos() { return parser.getPos(); }
  // Routed through countedError so that faults found by the shared readers also count towards
  // maxErrors.
  void tokenError(const char* format, int value) { parser.countedError(format, value); }
};

GfxContentParser::GfxContentParser(CrossRefTable* xrefIn, PdfObject* content, bool whole,
                                   RenderCancel* cancelA)
    : xref(xrefIn),
      cancel(cancelA),
      bufStart(nullptr),
      readPos(nullptr),
      bufEnd(nullptr),
      wholeContent(nullptr),
      consumed(0),
      streams(nullptr),
      streamIndex(0),
      streamBuffer(nullptr),
      errorCount(0),
      ok(true) {
  tokenBuffer[0] = 0;
  PdfObject resolved;
  content->fetch(xref, &resolved);
  if (whole)
    readWhole(&resolved);
  else
    openStreams(&resolved);
  resolved.release();
}

GfxContentParser::~GfxContentParser() {
  delete wholeContent;
  free(streamBuffer);
  // Content that was not read to its end leaves its current stream open, so it is closed before it
  // is released.
  if (currentStream.isStream()) currentStream.getStream()->close();
  currentStream.release();
  if (streams) streams->decRef();
}

// Returns false when the size limit or a cancel stopped the reading. What was appended before
// stays, and ok is left alone, so isOk() does not tell of the cut.
bool GfxContentParser::appendStream(Stream* stream) {
  stream->reset();
  char* block = (char*)memAlloc(blockSize);
  bool complete = true;
  // Polled every 64 blocks (640 KB): a page of ordinary size asks nothing here.
  for (int blocks = 1;; ++blocks) {
    int n = stream->readBlock(block, blockSize);
    if (n <= 0) break;
    if (blocks % 64 == 0 && renderAborted(cancel)) {
      complete = false;
      break;
    }
    // A block that does not fit is dropped whole, not trimmed: with n = 10240, a length above
    // 268425216 stops the reading.
    if (wholeContent->length > maxWholeLength - n) {
      reportError(errSyntaxError, -1, "Content stream is too large");
      complete = false;
      break;
    }
    wholeContent->append(block, n);
  }
  free(block);
  stream->close();
  return complete;
}

void GfxContentParser::readWhole(PdfObject* content) {
  wholeContent = new ByteString();
  if (content->isStream()) {
    appendStream(content->getStream());
  } else if (content->isArray()) {
    PdfArray* array = content->getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject item;
      array->get(i, &item);
      // Unlike openStreams(), which skips such elements, whole mode stops here and marks the
      // content unusable.
      if (!item.isStream()) {
        reportError(errSyntaxError, -1, "Invalid object type for content stream");
        ok = false;
        item.release();
        break;
      }
      bool complete = appendStream(item.getStream());
      item.release();
      if (!complete) break;
      // Without the LF, a stream ending in "1" followed by one starting with "0" would read as the
      // number 10.
      wholeContent->append('\n');
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid object type for content stream");
    ok = false;
  }
  // Set only after the last append, since growing the string may move its data. consumed stays 0
  // in this mode, so getPos() is the plain offset.
  bufStart = readPos = (const unsigned char*)wholeContent->data;
  bufEnd = bufStart + wholeContent->length;
}

void GfxContentParser::openStreams(PdfObject* content) {
  streams = new PdfArray(xref);
  if (content->isStream()) {
    streams->add(content);
  } else if (content->isArray()) {
    PdfArray* array = content->getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject item;
      array->get(i, &item);
      // Elements that are not streams contribute nothing.
      if (item.isStream())
        streams->add(&item);
      else
        item.release();
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid object type for content stream");
    ok = false;
  }
  streamIndex = 0;
  // refill() resets only the streams after the first, so the first is reset here. With an empty
  // list currentStream is no stream and refill() reports the end at once.
  if (streams->getLength() > 0) {
    streams->get(0, &currentStream);
    currentStream.getStream()->reset();
  }
  streamBuffer = (unsigned char*)memAlloc(blockSize + 1);
  // Three equal pointers mean an empty buffer: the first nextChar() or peekChar() calls refill().
  bufStart = readPos = bufEnd = streamBuffer;
}

// Returns true only with at least one byte in the buffer, because nextChar() and peekChar() then
// read from it unchecked. The old block is overwritten, so no pointer into it may be kept across a
// read.
bool GfxContentParser::refill() {
  if (!streams) return false;
  // Must come before the pointers are reset. At the end of the content the buffer is empty, so
  // repeated calls add 0 and getPos() stays put.
  consumed += bufEnd - bufStart;
  bufStart = readPos = bufEnd = streamBuffer;
  while (currentStream.isStream()) {
    int n = currentStream.getStream()->readBlock((char*)streamBuffer, blockSize);
    if (n > 0) {
      bufEnd = streamBuffer + n;
      return true;
    }
    currentStream.getStream()->close();
    currentStream.release();
    // The LF is a one-byte block of its own and counts in the position: after a first stream of 5
    // bytes it sits at 5 and the second stream starts at 6, the same as in whole mode.
    if (++streamIndex < streams->getLength()) {
      streams->get(streamIndex, &currentStream);
      currentStream.getStream()->reset();
      // The seam between two streams is one LF.
      streamBuffer[0] = '\n';
      bufEnd = streamBuffer + 1;
      return true;
    }
  }
  return false;
}

void GfxContentParser::countedError(const char* format, ...) {
  ++errorCount;
  va_list args;
  va_start(args, format);
  reportErrorV(errSyntaxError, getPos(), format, args);
  va_end(args);
}

void GfxContentParser::skipSpaceAndComments() {
  for (;;) {
    int c = peekChar();
    if (pdftoken::isSpace(c)) {
      nextChar();
    } else if (c == '%') {
      do {
        nextChar();
        // The line end is only peeked at; the outer loop then takes it as white space.
        c = peekChar();
      } while (c >= 0 && c != '\n' && c != '\r');
    } else {
      return;
    }
  }
}

PdfObject* GfxContentParser::readToken(PdfObject* out, int depth) {
  skipSpaceAndComments();
  // The byte is consumed before the switch, so even an illegal character moves the position on and
  // callers that loop over tokens come to an end.
  int c = nextChar();
  if (c < 0) return out->makeEof();
  switch (c) {
    case '(':
      readString(out);
      return out;
    case ')':
    case '{':
    case '}':
      countedError("Illegal character '{0:c}'", c);
      return out->makeError();
    case '/':
      readName(out);
      return out;
    case '<':
      if (peekChar() == '<') {
        nextChar();
        readDict(out, depth);
        return out;
      }
      readHexString(out);
      return out;
    case '>':
      if (peekChar() == '>') {
        nextChar();
        // readOperator() returns the token buffer for whatever command it meets, so a stray closer
        // must put its own text there or the previous token's would be returned.
        strcpy(tokenBuffer, ">>");
        return out->makeCmd(">>");
      }
      countedError("Illegal character '>'");
      return out->makeError();
    case '[':
      readArray(out, depth);
      return out;
    case ']':
      strcpy(tokenBuffer, "]");
      return out->makeCmd("]");
    default:
      break;
  }
  if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
    readNumber(c, out);
    return out;
  }
  readCommand(c, out);
  return out;
}

void GfxContentParser::readString(PdfObject* out) {
  TokenSource src{*this};
  PdfTokenReader<TokenSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readLiteralString(out);
}

void GfxContentParser::readHexString(PdfObject* out) {
  TokenSource src{*this};
  PdfTokenReader<TokenSource>(src, tokenBuffer, (int)sizeof(tokenBuffer))
      .readHexString(pdftoken::BadHexDigit::skipped, out);
}

void GfxContentParser::readName(PdfObject* out) {
  TokenSource src{*this};
  PdfTokenReader<TokenSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readName(out);
}

void GfxContentParser::readNumber(int c, PdfObject* out) {
  TokenSource src{*this};
  PdfTokenReader<TokenSource>(src, tokenBuffer, (int)sizeof(tokenBuffer)).readNumber(c, out);
}

// The first byte c is already consumed; the byte that ends the token stays unread for the next
// one.
void GfxContentParser::readCommand(int c, PdfObject* out) {
  int n = 0;
  tokenBuffer[n++] = (char)c;
  bool tooLong = false;
  for (;;) {
    int d = peekChar();
    if (!pdftoken::isRegular(d)) break;
    nextChar();
    // Keeps 127 characters and the closing zero: a token of 200 bytes is cut to its first 127 and
    // costs one counted error.
    if (n < (int)sizeof(tokenBuffer) - 1) {
      tokenBuffer[n++] = (char)d;
    } else if (!tooLong) {
      // The rest of an over-long token is read and dropped.
      countedError("Command token too long");
      tooLong = true;
    }
  }
  tokenBuffer[n] = 0;
  // These words become values, so readOperator() takes them as operands and does not stop at them.
  if (!strcmp(tokenBuffer, "true"))
    out->makeBool(true);
  else if (!strcmp(tokenBuffer, "false"))
    out->makeBool(false);
  else if (!strcmp(tokenBuffer, "null"))
    out->makeNull();
  else
    out->makeCmd(tokenBuffer);
}

namespace {
// Dictionaries in content (inline images, marked-content properties) hold a few entries; each
// new key is searched for among the others, so the bound also keeps the time in check.
const int maxContentDictLength = 4096;
}  // namespace

// Elements are read at depth + 1, so with readOperator() starting at 0, 500 nested openers are
// built and the 501st reads as null. This bounds the recursion through readToken().
void GfxContentParser::readDict(PdfObject* out, int depth) {
  if (depth >= maxNesting) {
    // Too deep: the opener reads as null and what it held as the tokens that follow.
    out->makeNull();
    return;
  }
  out->makeDict(xref);
  PdfDict* dict = out->getDict();
  bool overflowReported = false;
  for (;;) {
    PdfObject key;
    readToken(&key, depth + 1);
    if (key.isCommand(">>")) {
      key.release();
      break;
    }
    if (key.isEof() || key.isError()) {
      countedError("End of file inside dictionary");
      key.release();
      break;
    }
    if (!key.isName()) {
      countedError("Dictionary key must be a name object");
      key.release();
      // Only the bad token is skipped: in "<< 5 /W 10 >>" the 5 is dropped and /W still gets 10.
      continue;
    }
    PdfObject value;
    readToken(&value, depth + 1);
    if (value.isEof() || value.isError()) {
      countedError("End of file inside dictionary");
      value.release();
      key.release();
      break;
    }
    // A command in place of a value ends the dictionary and drops the key: "<< /W 10 /H >>" keeps
    // only /W.
    if (value.isCmd()) {
      value.release();
      key.release();
      break;
    }
    if (dict->getLength() < maxContentDictLength || dict->find(key.getName())) {
      dict->set(key.getName(), &value);
    } else {
      // Reported once, so that a single huge dictionary does not use up maxErrors by itself.
      if (!overflowReported) countedError("Too many entries in dictionary");
      overflowReported = true;
      value.release();
    }
    key.release();
  }
}

void GfxContentParser::readArray(PdfObject* out, int depth) {
  if (depth >= maxNesting) {
    out->makeNull();
    return;
  }
  out->makeArray(xref);
  PdfArray* array = out->getArray();
  bool overflowReported = false;
  for (;;) {
    PdfObject item;
    readToken(&item, depth + 1);
    // The end of the content or an error object also closes the array, with the items read so far
    // kept.
    if (item.isCommand("]") || item.isEof() || item.isError()) {
      item.release();
      break;
    }
    // A command becomes null so that later items keep their index: "[1 foo 3]" has 3 at index 2.
    if (item.isCmd()) {
      item.release();
      item.makeNull();
    }
    if (array->getLength() < PdfArray::maxParsedLength) {
      array->add(&item);
    } else {
      // Read on to the array's end, keeping nothing more.
      if (!overflowReported) countedError("Too many items in array");
      overflowReported = true;
      item.release();
    }
  }
}

// For "1 0 0 rg" the numbers fill slots 0 to 2, the command lands in slot 3 and count is 3. On
// success the operands are left for the caller to release; the command object is released here.
const char* GfxContentParser::readOperator(PdfObject* operands, int* count) {
  *count = 0;
  readToken(&operands[0], 0);
  while (!operands[*count].isCmd()) {
    if (operands[*count].isEof() || errorCount > maxErrors) break;
    ++*count;
    // Stops before slot 33 would be written. An operator with 32 operands still fits, as its
    // command takes the last slot.
    if (*count == operandSlots) {
      countedError("Too many args in content stream");
      break;
    }
    readToken(&operands[*count], 0);
  }
  // Number of slots filled, the last token included: 4 for a count of 3, but 33 for a count of 33,
  // where no further token was read.
  int read = *count < operandSlots ? *count + 1 : operandSlots;
  // Tested even when an operator was completed, which is then dropped. The error count runs over
  // the whole content, so the 101st error ends it.
  if (errorCount > maxErrors) {
    reportError(errSyntaxError, -1, "Too many errors - giving up on this content stream");
    for (int i = 0; i < read; ++i) operands[i].release();
    *count = 0;
    return nullptr;
  }
  if (*count < operandSlots && operands[*count].isCmd()) {
    operands[*count].release();
    return tokenBuffer;
  }
  for (int i = 0; i < read; ++i) operands[i].release();
  *count = 0;
  return nullptr;
}

Stream* GfxContentParser::readInlineImage() {
  PdfObject dict;
  dict.makeDict(xref);
  bool atID = false;
  for (;;) {
    PdfObject key;
    readToken(&key, 1);
    if (key.isCommand("ID")) {
      atID = true;
      key.release();
      break;
    }
    if (key.isEof() || key.isError()) {
      key.release();
      break;
    }
    if (!key.isName()) {
      reportError(errSyntaxError, getPos(), "Inline image dictionary key must be a name object");
      key.release();
      continue;
    }
    PdfObject value;
    readToken(&value, 1);
    if (value.isCmd() || value.isEof() || value.isError()) {
      // An "ID" found where a value was due still starts the data; only the key without a value is
      // lost.
      atID = value.isCommand("ID");
      value.release();
      key.release();
      break;
    }
    dict.getDict()->set(key.getName(), &value);
    key.release();
  }
  if (atID) {
    // One white-space byte separates "ID" from the data (CR LF counts as one).
    int c = nextChar();
    if (c == '\r' && peekChar() == '\n') nextChar();
  }
  if (peekChar() < 0) {
    reportError(errSyntaxError, getPos(), "End of file in inline image");
    dict.release();
    return nullptr;
  }
  PdfObject inlineFlag;
  inlineFlag.makeBool(true);
  dict.getDict()->set("Inline", &inlineFlag);
  InlineImageStream* stream = new InlineImageStream(this, &dict);
  // The filters are looked up in the stream's own dictionary. The result may be a different object
  // from stream, so the caller must work with the returned one.
  return stream->applyFilters(stream->getDictionary(), 0);
}
