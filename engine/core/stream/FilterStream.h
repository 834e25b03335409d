#pragma once
#include "engine/core/stream/Stream.h"

// A stream that decodes the bytes of another stream. The filter owns its source: deleting the
// outermost filter of a chain deletes the whole chain down to the base stream.
class FilterStream : public Stream {
public:
  explicit FilterStream(Stream* source);
  ~FilterStream() override;

  void close() override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  BaseStream* getBaseStream() override;
  Stream* getRawSource() override;
  PdfDict* getDictionary() override;
  Stream* getSource() override;
  // The source's error when it has one (a fetch that failed, a filter below that failed), else
  // this filter's own decoding error; 0 when the data decoded whole so far.
  int getErrorCode() override;
  const char* getErrorMessage() override;

protected:
  // Records a decoding failure (streamErrDamaged, streamErrNoDecoder) with its text, which must
  // outlive the stream (a literal). The first failure since reset is kept.
  void setDecodeError(int code, const char* message);
  // Forgets the decoding failure: a reset decodes from the start again.
  void clearDecodeError();

  Stream* source;

private:
  int decodeError = streamErrNone;
  const char* decodeMessage = "";
};
