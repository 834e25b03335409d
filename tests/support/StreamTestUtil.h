#pragma once
// Helpers of the stream and filter tests: captured error reports, temporary files, outside
// tools that make fixtures at test time, and streams over byte vectors.
#include <string>
#include <vector>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

class Stream;

typedef std::vector<unsigned char> Bytes;

struct CapturedError {
  int category;
  int position;
  std::string text;
};

// Collects every report made while it lives.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  const std::vector<CapturedError>& all() const { return errors; }
  int count(const std::string& textPrefix) const;
  bool empty() const { return errors.empty(); }
  void clear() { errors.clear(); }

 private:
  static void callback(void* context, int category, int position, const char* text);
  std::vector<CapturedError> errors;
  void* oldContext;
  void* oldCallback;
};

// A fresh temporary folder, removed with its content at the end of the test program.
std::string testTempDir();
std::string tempFile(const std::string& name);
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& data);

// True when the tool can be run here (never under Wine: the fixtures' tools are Linux ones).
bool haveTool(const char* name);
// Runs a shell command; true when it exits with 0.
bool runCommand(const std::string& command);
// Runs a PostScript program with Ghostscript; true on success.
bool runGhostscript(const std::string& program);

// Reads everything a stream delivers: by readBlock in pieces of chunk bytes, or by readChar
// when chunk is 0. The stream is reset first.
Bytes readAll(Stream* stream, int chunk = 4096);

// A memory stream over a copy of the bytes (the copy lives as long as the stream), with an
// optional dictionary that it takes over.
Stream* makeMemStream(const Bytes& data, PdfObject* dict = nullptr);

Bytes toBytes(const std::string& text);
// Deterministic test data: a mix of text, runs and noise.
Bytes sampleData(int size, unsigned seed);
