#pragma once
#include <zlib.h>

class Stream;

// The zlib state of one decoding run of a FlateStream: made by every reset, freed by close.
class FlateInflater {
public:
  // byteWise feeds zlib one byte at a time, so that it never takes bytes that follow the
  // compressed data of an inline image.
  explicit FlateInflater(bool byteWise);
  ~FlateInflater();
  FlateInflater(const FlateInflater&) = delete;
  FlateInflater& operator=(const FlateInflater&) = delete;

  // False when zlib could not be initialised (message() tells why).
  bool isOk() const { return ok; }
  const char* message() const;

  // Inflates into out (room bytes), refilling the input from source. Sets ended when the zlib
  // stream ended or the data failed; reports what went wrong. Returns the bytes produced.
  int inflateInto(unsigned char* out, int room, Stream* source, bool* ended);
  // Why the data ended when it did not end with the zlib stream's own end: null while it has
  // not ended or ended whole, else a text that lives as long as the program.
  const char* failure() const { return failedWith; }

private:
  z_stream zs;
  unsigned char* input;
  int inputSize;
  bool ok;
  int initResult;
  const char* failedWith = nullptr;
};
