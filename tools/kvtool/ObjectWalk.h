#pragma once
#include <functional>

class CrossRefTable;
class PdfObject;
class Stream;

// Fetches every object that the table lists and reads every stream to its end.
struct ObjectWalkStats {
  int objects = 0;            // entries in use (uncompressed or compressed)
  int nullObjects = 0;        // of those, the ones whose fetch answered null
  int streams = 0;            // stream objects
  long long streamBytes = 0;  // decoded bytes read from them
};

struct ObjectWalkOptions {
  // Decoding stops after this many bytes of one stream (0: no limit).
  long long maxStreamBytes = 0;
  // Called for every fetched object (num, gen, object) before its stream is read.
  std::function<void(int, int, PdfObject*)> onObject;
  // Called with each stream's decoded bytes; the stream is read only once.
  std::function<void(int, const char*, int)> onStreamData;
};

ObjectWalkStats walkObjects(CrossRefTable* xref, const ObjectWalkOptions& options);

// Reads a stream from its start to its end (or the limit); answers the byte count.
long long readWholeStream(Stream* stream, long long limit, const std::function<void(const char*, int)>& sink);
