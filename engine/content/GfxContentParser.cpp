/*
 * Splits page content into operands and operators, handing out one operator per readOperator call.
 * Bytes are taken from the window between bufStart and bufEnd, which holds either the whole joined
 * content or one block that refill replaces. readToken looks at the first byte and passes on to a
 * reader for that kind of token, and readDict and readArray call it again with a greater depth.
 * tokenBuffer is shared: strings and names gather their bytes in it, and commands leave their text
 * there for readOperator to return. Counted errors add up over the parser's life until
 * readOperator gives up.
 */
#include "engine/content/GfxContentParser.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/content/InlineImageStream.h"
#include "engine/core/ByteString.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/Memory.h"
#include "engine/core/PdfArray.h"
#include "engine/core/PdfDict.h"
#include "engine/core/Stream.h"

namespace {

// The lexer's character classes: 0 regular, 1 white space, 2 delimiter.
struct CharClasses {
  unsigned char table[256];
  CharClasses() {
    for (int i = 0; i < 256; ++i) table[i] = 0;
    for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) table[c] = 1;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) table[(unsigned char)c] = 2;
  }
};
const CharClasses classes;

// End of input is negative and belongs to no class, so it also ends a name or command.
inline bool isSpace(int c) { return c >= 0 && classes.table[c] == 1; }
inline bool isRegular(int c) { return c >= 0 && classes.table[c] == 0; }
inline int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Gathers bytes in chunks of the token buffer and appends each full chunk to a string, so
// that short tokens cost one allocation.
class ChunkText {
public:
  // The buffer is only borrowed. Callers pass tokenBuffer, so gathering a string or name
  // overwrites the last command's text.
  ChunkText(char* buffer, int size) : buf(buffer), cap(size), n(0), text(new ByteString()) {}
  ~ChunkText() { delete text; }
  void add(char c) {
    if (n == cap) flush();
    buf[n++] = c;
  }
  // Hands the string to the caller. The pointer is cleared so that the destructor doesn't delete
  // it, and nothing may be added afterwards.
  ByteString* take() {
    flush();
    ByteString* s = text;
    text = nullptr;
    return s;
  }

private:
  char* buf;
  int cap;
  int n;
  ByteString* text;
  void flush() {
    text->append(buf, n);
    n = 0;
  }
};

}  // namespace

// The content may be a reference, so it is resolved first. Only one of wholeContent and streams is
// then created, and refill tells the two modes apart by streams.
GfxContentParser::GfxContentParser(CrossRefTable* xrefIn, PdfObject* content, bool whole)
    : xref(xrefIn), bufStart(nullptr), readPos(nullptr), bufEnd(nullptr), wholeContent(nullptr),
      consumed(0), streams(nullptr), streamIndex(0), streamBuffer(nullptr), errorCount(0),
      ok(true) {
  tokenBuffer[0] = 0;
  PdfObject resolved;
  content->fetch(xref, &resolved);
  if (whole) readWhole(&resolved);
  else openStreams(&resolved);
  resolved.release();
}

GfxContentParser::~GfxContentParser() {
  delete wholeContent;
  free(streamBuffer);
  // Still a stream only if parsing stopped before the end, since refill closes and releases those
  // it finishes.
  if (currentStream.isStream()) currentStream.getStream()->close();
  currentStream.release();
  if (streams) streams->decRef();
}

// Needs wholeContent to exist. Returns false when the size limit is hit, and what was appended
// before that stays.
bool GfxContentParser::appendStream(Stream* stream) {
  stream->reset();
  char* block = (char*)memAlloc(blockSize);
  bool complete = true;
  for (;;) {
    int n = stream->readBlock(block, blockSize);
    if (n <= 0) break;
    // Subtracting n from the limit, rather than adding it to the length, avoids integer overflow.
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
      if (!item.isStream()) {
        reportError(errSyntaxError, -1, "Invalid object type for content stream");
        ok = false;
        item.release();
        // A wrong element ends the joining and clears ok, but the streams already appended are
        // still parsed.
        break;
      }
      bool complete = appendStream(item.getStream());
      item.release();
      if (!complete) break;
      // Keeps tokens from running together across streams: one ending in 12 and the next starting
      // with 34 give two numbers, not 1234.
      wholeContent->append('\n');
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid object type for content stream");
    ok = false;
  }
  // Taken only after the last append, because growing the string may move its data.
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
      if (item.isStream()) streams->add(&item);
      else item.release();
    }
  } else {
    reportError(errSyntaxError, -1, "Invalid object type for content stream");
    ok = false;
  }
  streamIndex = 0;
  if (streams->getLength() > 0) {
    streams->get(0, &currentStream);
    currentStream.getStream()->reset();
  }
  streamBuffer = (unsigned char*)memAlloc(blockSize + 1);
  // Starts with an empty window, so the first stream is not read until refill is called.
  bufStart = readPos = bufEnd = streamBuffer;
}

// Loads the next window and returns false at the end, or at once in whole mode. consumed grows by
// the size of the window being dropped, so positions keep counting across blocks. After the last
// stream is released the loop has nothing to read, and further calls also return false.
bool GfxContentParser::refill() {
  if (!streams) return false;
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
    if (++streamIndex < streams->getLength()) {
      streams->get(streamIndex, &currentStream);
      currentStream.getStream()->reset();
      // The seam between two streams is one LF.
      streamBuffer[0] = '\n';
      // The seam is a window of its own. The new stream's first bytes come with the following
      // refill.
      bufEnd = streamBuffer + 1;
      return true;
    }
  }
  return false;
}

// Reports like reportError but also raises errorCount, which readOperator checks against
// maxErrors. Problems reported directly don't count towards that limit.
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
    if (isSpace(c)) {
      nextChar();
    } else if (c == '%') {
      do {
        nextChar();
        c = peekChar();
      } while (c >= 0 && c != '\n' && c != '\r');
    } else {
      return;
    }
  }
}

// Consumes the first byte and chooses a reader by it. Numbers and commands get that byte passed
// in, while the other readers start after their opening character. depth is the nesting level, 0
// for a direct operand.
PdfObject* GfxContentParser::readToken(PdfObject* out, int depth) {
  skipSpaceAndComments();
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
        // A stray closer is a command too, so readOperator may return tokenBuffer for it. The text
        // must therefore match.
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
  ChunkText text(tokenBuffer, (int)sizeof(tokenBuffer));
  int depth = 1;
  for (;;) {
    int c = nextChar();
    if (c < 0) {
      countedError("Unterminated string");
      break;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '\\') {
      c = nextChar();
      if (c < 0) {
        countedError("Unterminated string");
        break;
      }
      switch (c) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case '\n':
          // A backslash before a line end joins the lines: continue goes back to the outer loop,
          // so nothing is added.
          continue;
        case '\r':
          if (peekChar() == '\n') nextChar();
          continue;
        default:
          if (c >= '0' && c <= '7') {
            // Takes one to three octal digits: \053 gives 43, the plus sign. A larger value such
            // as \400 is cut to its low byte, here 0.
            int v = c - '0';
            for (int i = 0; i < 2; ++i) {
              int d = peekChar();
              if (d < '0' || d > '7') break;
              nextChar();
              v = v * 8 + (d - '0');
            }
            c = v & 0xFF;
          }
          break;
      }
    }
    text.add((char)c);
  }
  out->makeString(text.take());
}

// Pairs digits, skipping white space and, with a counted error, illegal characters.
void GfxContentParser::readHexString(PdfObject* out) {
  ChunkText text(tokenBuffer, (int)sizeof(tokenBuffer));
  int high = -1;
  for (;;) {
    int c = nextChar();
    if (c == '>') break;
    if (c < 0) {
      countedError("Unterminated hex string");
      break;
    }
    if (isSpace(c)) continue;
    int v = hexValue(c);
    if (v < 0) {
      countedError("Illegal character <{0:02x}> in hex string", c);
      continue;
    }
    if (high < 0) {
      high = v;
    } else {
      text.add((char)((high << 4) | v));
      high = -1;
    }
  }
  // An odd last digit is completed with 0: <901FA> gives the bytes 90, 1F and A0.
  if (high >= 0) text.add((char)(high << 4));
  out->makeString(text.take());
}

void GfxContentParser::readName(PdfObject* out) {
  ChunkText text(tokenBuffer, (int)sizeof(tokenBuffer));
  for (;;) {
    int c = peekChar();
    // Peeks before consuming, so the delimiter that ends the name is left for the next token. In
    // /A/B the second slash starts a new name.
    if (!isRegular(c)) break;
    nextChar();
    if (c == '#') {
      int first = hexValue(peekChar());
      if (first >= 0) {
        nextChar();
        // As in the file lexer: the byte after the first digit is consumed whatever it is;
        // when it is not a digit it is dropped and the first digit alone (times 16) is used.
        int secondByte = peekChar();
        if (secondByte >= 0) nextChar();
        int second = hexValue(secondByte);
        if (second < 0) {
          countedError("Illegal digit in hex char in name");
          second = 0;
        }
        c = (first << 4) | second;
      }
      // Otherwise the '#' stands for itself and the next byte is read as usual.
    }
    text.add((char)c);
  }
  ByteString* s = text.take();
  out->makeName(s->data);
  delete s;
}

// c is the first character, already consumed. Without a dot the result is an integer, otherwise a
// real. A lone minus sign reads as 0.
void GfxContentParser::readNumber(int c, PdfObject* out) {
  bool negative = false;
  unsigned intPart = 0;  // wraps like a signed 32-bit value
  if (c == '-') {
    negative = true;
  } else if (c != '.') {
    intPart = (unsigned)(c - '0');
  }
  bool fraction = c == '.';
  if (!fraction) {
    for (;;) {
      int d = peekChar();
      if (d >= '0' && d <= '9') {
        nextChar();
        // Unsigned arithmetic makes overflow wrap without undefined behaviour: 4294967297 becomes
        // 1.
        intPart = intPart * 10u + (unsigned)(d - '0');
      } else if (d == '.') {
        nextChar();
        fraction = true;
        break;
      } else {
        break;
      }
    }
  }
  if (!fraction) {
    out->makeInt(negative ? (int)(0u - intPart) : (int)intPart);
    return;
  }
  // Only the first nine fraction digits count.
  long long frac = 0;
  long long scale = 1;
  int digits = 0;
  for (;;) {
    int d = peekChar();
    // A minus sign among the fraction digits is skipped, so 1.2-3 reads as 1.23. Within an integer
    // it ends the number instead: 12-3 gives 12 and then -3.
    if (d == '-') {
      reportError(errSyntaxWarning, getPos(), "Badly formatted number");
      nextChar();
      continue;
    }
    if (d < '0' || d > '9') break;
    nextChar();
    if (digits < 9) {
      frac = frac * 10 + (d - '0');
      scale *= 10;
      ++digits;
    }
  }
  // For 1.25, frac is 25 and scale 100. The sign is applied to the sum, so that -0.5 doesn't lose
  // it with its zero integer part.
  double value = (double)(int)intPart + (double)frac / (double)scale;
  out->makeReal(negative ? -value : value);
}

void GfxContentParser::readCommand(int c, PdfObject* out) {
  int n = 0;
  tokenBuffer[n++] = (char)c;
  bool tooLong = false;
  for (;;) {
    int d = peekChar();
    if (!isRegular(d)) break;
    nextChar();
    // Leaves the last byte of the buffer for the terminating zero.
    if (n < (int)sizeof(tokenBuffer) - 1) {
      tokenBuffer[n++] = (char)d;
    } else if (!tooLong) {
      // The rest of an over-long token is read and dropped.
      countedError("Command token too long");
      tooLong = true;
    }
  }
  tokenBuffer[n] = 0;
  // These three words become values, so readOperator treats them as operands rather than
  // operators.
  if (!strcmp(tokenBuffer, "true")) out->makeBool(true);
  else if (!strcmp(tokenBuffer, "false")) out->makeBool(false);
  else if (!strcmp(tokenBuffer, "null")) out->makeNull();
  else out->makeCmd(tokenBuffer);
}

// Called after the opening << has been consumed. Whatever ends the loop, out stays a valid
// dictionary with the pairs read so far.
void GfxContentParser::readDict(PdfObject* out, int depth) {
  if (depth >= maxNesting) {
    // Too deep: the opener reads as null and what it held as the tokens that follow.
    out->makeNull();
    return;
  }
  out->makeDict(xref);
  PdfDict* dict = out->getDict();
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
    // Only the offending token is dropped, and the next one is tried as a key.
    if (!key.isName()) {
      countedError("Dictionary key must be a name object");
      key.release();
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
    // A command can't be a value, so it ends the dictionary and its key is discarded. This also
    // covers a closing >> after a key: << /A 1 /B >> keeps only A.
    if (value.isCmd()) {
      value.release();
      key.release();
      break;
    }
    // The value is handed to the dictionary, so only the key is released here.
    dict->set(key.getName(), &value);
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
  for (;;) {
    PdfObject item;
    readToken(&item, depth + 1);
    if (item.isCommand("]") || item.isEof() || item.isError()) {
      item.release();
      break;
    }
    // Another command inside an array becomes null, so later elements keep their index: [1 foo 2]
    // gives 1, null, 2.
    if (item.isCmd()) {
      item.release();
      item.makeNull();
    }
    array->add(&item);
  }
}

// Reads operands up to the next operator and returns its name, so 1 0 0 rg returns rg with a count
// of 3. The array must have operandSlots entries, and the caller then owns the first count of
// them. The name lives in tokenBuffer and lasts only until another token is read. On null the
// count is 0 and what was read has been released; that means end of content, too many operands or
// too many errors.
const char* GfxContentParser::readOperator(PdfObject* operands, int* count) {
  *count = 0;
  readToken(&operands[0], 0);
  while (!operands[*count].isCmd()) {
    if (operands[*count].isEof() || errorCount > maxErrors) break;
    ++*count;
    if (*count == operandSlots) {
      countedError("Too many args in content stream");
      break;
    }
    readToken(&operands[*count], 0);
  }
  // The token at index count has been read as well, unless all slots are full, when no further
  // token was fetched.
  int read = *count < operandSlots ? *count + 1 : operandSlots;
  // Checked before the operator is accepted, so one that was read while crossing the limit is
  // dropped too.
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

// Reads key and value pairs up to ID and returns a stream over the image data that follows, or
// null if no data is left. Errors reported here don't raise errorCount, though those inside
// readToken still can.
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
      // If a key has no value, ID itself arrives as the value. The data still starts there, so
      // only the key is lost.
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
    // readCommand only peeked at the byte after ID, so the separator is still unread. Skipping
    // more than this would eat image bytes that look like white space.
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
  // The stream is given this parser along with the dictionary, and the parser now stands at the
  // first data byte.
  InlineImageStream* stream = new InlineImageStream(this, &dict);
  return stream->applyFilters(stream->getDictionary(), 0);
}
