#pragma once

// One link of an encoder chain: it transforms what it receives and passes the result to the
// next link; the last link (a sink) stores the bytes. The head owns the chain: deleting an
// encoder deletes the rest. Open once from the head, write, close; an encoder is not reopened.
class CEncoder {
public:
  explicit CEncoder(CEncoder* nextA = nullptr) : next(nextA) {}
  virtual ~CEncoder();
  CEncoder(const CEncoder&) = delete;
  CEncoder& operator=(const CEncoder&) = delete;

  // Prepares this encoder and opens the following one; 1 on success.
  virtual int open();
  // len when all bytes were taken; 0 when not open or in error.
  virtual int write(const char* data, int len);
  // Flushes, closes the following encoder; nonzero on success.
  virtual int close();

  CEncoder* next;
  bool isOpen = false;
  int total = 0;
  int error = 0;  // a code naming the step that failed; once set, write answers 0

protected:
  // Passes bytes to the next link; true when it took all of them.
  bool passOn(const char* data, int len);
  // Closes the next link; its answer, 1 without one.
  int closeNext();
};
