#pragma once
// Helpers of the stream and filter tests: streams over byte vectors, sample data, and
// Ghostscript programs that make fixtures at test time.
#include <string>
#include <vector>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

class Stream;

typedef std::vector<unsigned char> Bytes;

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
