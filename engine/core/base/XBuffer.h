#pragma once
#include <cstdio>

class PdfObject;
class Stream;
class XBuffer;
class XPDObj;

// The record behind a buffer that hands its bytes to a caller: write answers how many of the
// bytes it took; reset starts the output again (may be null).
struct XBufferSink {
  int (*write)(void* user, const void* bytes, int length);
  void (*reset)(void* user);
  void* user;
};

// The byte sink every writer prints into: growable memory, a file, or a caller's sink. It
// keeps a sticky error once a write falls short, and carries the hooks through which the
// writers encrypt strings and streams on their way out. Memory buffers are also the growable
// blocks that the page devices fill (encoded streams, decoded images); callers read data and
// length directly.
class XBuffer {
public:
  enum Kind { kindMemory = 0, kindFile = 1, kindSink = 2 };

  // Memory: initialSize bytes of room, growing in whole steps of growStep bytes (a step below
  // 1 counts as 1). A hostile initial size is not reserved up front.
  XBuffer(unsigned initialSize, int growStep);
  // A file opened "w+b" at a UTF-8 path; file stays null when it cannot be created.
  explicit XBuffer(const char* path);
  // A file the caller opened; the buffer closes it.
  explicit XBuffer(FILE* openFile);
  // A caller's sink; the buffer takes the record over.
  explicit XBuffer(XBufferSink* sink);
  ~XBuffer();
  XBuffer(const XBuffer&) = delete;
  XBuffer& operator=(const XBuffer&) = delete;

  // Writes count bytes at the position and answers how many were taken. Fewer than count
  // (also a negative count, or memory that would pass the int range) sets error 10 and
  // reports it; the position moves past what was taken.
  int putData(const void* bytes, int count);
  int putString(const char* text);
  // printf-style formatting of any length.
  int printf(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Raises length to position + n; memory grows to hold it. False when that passes the int
  // range.
  bool reserve(int n);
  // Moves the write position (memory, file); -1 for a sink or a position outside 0..INT_MAX.
  int seek(int pos);
  // Memory only: cuts the data back to n bytes when n does not exceed length; -1 otherwise.
  int truncate(int n);
  void reset();
  // Pushes buffered file bytes to the system; false (and error 10) when that fails.
  bool flush();
  // Closes a file buffer, flushing it first; false (and error 10) when the close or the
  // flush failed. Nothing for the other kinds.
  bool closeFile();

  int getLength() const { return length; }
  int getError() const { return error; }
  bool isOpen() const { return kind != kindFile || file != nullptr; }

  int kind;
  unsigned char* data;  // memory: the block; null while nothing has been reserved
  FILE* file;           // file kind
  XBufferSink* sink;    // sink kind
  int capacity;
  int length;    // the largest position ever written to
  int position;  // where the next bytes go
  int step;
  int error;  // 0, or 10 after a short write; sticky

  // Hooks. The writers install the encryption hooks while they save an encrypted document.
  //   progress: called after each object with its index and the count; 0 asks to cancel.
  //   perObject: a positive answer means the hook wrote the value itself.
  //   encryptString: encrypts the bytes held in the given buffer in place (it may reset and
  //     refill it) and answers their new length.
  //   encryptStream: a new temporary stream holding the encrypted bytes of source, or null.
  int (*progress)(XBuffer* buffer, void* user, int index, int count);
  void* progressUser;
  int (*perObject)(XPDObj* object, void* user, XBuffer* buffer, const PdfObject* value);
  void* perObjectUser;
  int (*encryptString)(void* user, XBuffer* bytes, int num, int gen);
  void* encryptStringUser;
  Stream* (*encryptStream)(void* user, Stream* source, int num, int gen);
  void* encryptStreamUser;

private:
  void init(int kindA);
  void fail();
};
