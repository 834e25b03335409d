#pragma once
// The engine's byte stream: a base stream over raw bytes (file, memory, another stream's data)
// or a filter that decodes the bytes of the stream it owns. Every byte the engine reads from a
// document, a font file or a CMap file comes through one of these.

class BaseStream;
class ByteString;
class PdfDict;
class PdfObject;

// What Stream::getStreamKind answers.
enum StreamKind {
  streamKindFile = 0,
  streamKindASCIIHex = 1,
  streamKindASCII85 = 2,
  streamKindLZW = 3,
  streamKindRunLength = 4,
  streamKindCCITTFax = 5,
  streamKindDCT = 6,
  streamKindFlate = 7,
  streamKindJBIG2 = 8,
  streamKindJPX = 9,
  streamKindOther = 10,  // memory, EOF, buffer, decryption and inline-image streams
  streamKindCachedBlock = 11,
  streamKindHttp = 12
};

// The colour space an image filter can tell from its own data (Stream::queryImageInfo).
enum StreamColorMode {
  streamColorModeNone = 0,
  streamColorModeGray = 1,
  streamColorModeRGB = 2,
  streamColorModeCMYK = 3
};

// Codes of Stream::getErrorCode that decoding filters set. Streams that fetch bytes (block
// caches, downloads) have codes of their own; a filter answers its source's code before its own,
// so the first failure down a chain is the one reported.
enum StreamErrorCode {
  streamErrNone = 0,
  // libjpeg refused the data before its first line: the stream delivers nothing.
  streamErrJpegStart = 3,
  // The encoded data is damaged or cut short: the decoder delivered what it decoded up to the
  // fault and then ended the data.
  streamErrDamaged = 7,
  // No decoder could be built for the data (an unknown filter name, a malformed or too long
  // filter list, a predictor row too large to hold): the stream reads as empty.
  streamErrNoDecoder = 8
};

// The lexer's white-space class: NUL, HT, LF, FF, CR and space; false outside 0..255.
bool isPdfWhiteSpace(int c);

class Stream {
public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();

  // Most filters one stream may chain. Real files use a handful; reading, cloning and
  // resetting a chain go down it one call per filter, so the length must stay small.
  static constexpr int maxFilterChain = 32;

  // An independent reader of the same data, positioned at the start (an embedded stream
  // continues where its source stands).
  virtual Stream* clone() = 0;
  virtual int getStreamKind() = 0;
  virtual bool isEmbedded();
  virtual void reset() = 0;
  virtual void close();
  // The next byte 0..255, or -1 at the end.
  virtual int readChar() = 0;
  // The byte the next readChar returns, not consumed.
  virtual int peekChar() = 0;
  // Undecoded byte for a predictor; only filters that carry a predictor answer it.
  virtual int getRawChar();
  // Up to n undecoded bytes for a predictor's row; the count delivered (short only at the end).
  virtual int getRawBlock(unsigned char* buffer, int n);
  // Up to n bytes into buffer; the count delivered (short only at the end of the data).
  virtual int readBlock(char* buffer, int n);
  // The bytes the stream has read ahead and not yet handed out: points *at at them and answers
  // their count, filling its buffer first when it is empty. 0 when the stream keeps no such
  // buffer or is at its end (readChar then tells which). The bytes stay valid until the next
  // call on the stream; consumeBuffered(n) hands out the first n of them as n readChar calls
  // would. Lets a reader take many bytes for one virtual call.
  virtual int bufferedBytes(const unsigned char** at);
  virtual void consumeBuffered(int n);
  // A line without its end-of-line bytes, NUL-terminated, at most size - 1 bytes; null at the end.
  virtual char* readLine(char* buffer, int size);
  virtual int skipBytes(int n);
  virtual int getPos() = 0;
  // direction >= 0: position from the start; direction < 0: position back from the end.
  virtual void setPos(int position, int direction = 0) = 0;
  // The PostScript filter chain that re-decodes the raw data, or null when it cannot be
  // expressed at that language level. The caller deletes the string.
  virtual ByteString* getFilterText(int psLevel, const char* indent);
  virtual bool isBinaryData(bool last = true);
  virtual BaseStream* getBaseStream() = 0;
  virtual Stream* getRawSource();
  virtual PdfDict* getDictionary() = 0;
  virtual bool isEncoding();
  virtual void queryImageInfo(int* bitsPerComponent, StreamColorMode* colorMode);
  virtual Stream* getSource();
  virtual int getLength();
  virtual int getErrorCode();
  // The text stays valid as long as the stream lives, also after a later setError.
  virtual const char* getErrorMessage();
  virtual void setError(int code, const char* message);

  // Wraps this stream in the filters that its dictionary names (Filter/F with
  // DecodeParms/DP) and returns the outermost stream; this stream itself when it has none.
  Stream* applyFilters(PdfDict* dict, int recursion);
  // One filter by its name or abbreviation over source, with its parameters. An unknown
  // name is reported and gives a stream that reads as empty.
  Stream* createFilter(const char* name, Stream* source, PdfObject* params, int recursion);
};
