// The filter factory of Stream: builds the chain of decoding filters that a stream dictionary
// names, and single filters by name with their parameters.
#include <cstring>

#include "engine/core/filters/ASCII85Stream.h"
#include "engine/core/filters/ASCIIHexStream.h"
#include "engine/core/filters/ccitt/CCITTFaxStream.h"
#include "engine/core/filters/dct/DCTStream.h"
#include "engine/core/filters/jpx/JPXStream.h"
#include "engine/core/stream/EOFStream.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/FlateStream.h"
#include "engine/core/filters/LZWStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/filters/RunLengthStream.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "engine/core/stream/Stream.h"

namespace {
// One parameter of the DecodeParms dictionary, taken only when it has the expected type.
int intParam(PdfObject* params, const char* key, int fallback, int recursion) {
  // Without a dictionary the fallback stands, so callers can pass null or whatever object they
  // found under the parameter key.
  if (!params || !params->isDict()) return fallback;
  PdfObject value;
  params->lookupInDict(key, &value, recursion);
  // The number is copied out first, because value is released before the return.
  int result = value.isInt() ? value.getInt() : fallback;
  value.release();
  return result;
}

bool boolParam(PdfObject* params, const char* key, bool fallback, int recursion) {
  if (!params || !params->isDict()) return fallback;
  PdfObject value;
  params->lookupInDict(key, &value, recursion);
  // A value that is not a boolean counts as absent, just as intParam treats one that is not an
  // integer.
  bool result = value.isBool() ? value.getBool() : fallback;
  value.release();
  return result;
}

bool isFilter(const char* name, const char* full, const char* abbreviation) {
  // Filters without a short name pass null, which must not reach strcmp.
  return !strcmp(name, full) || (abbreviation && !strcmp(name, abbreviation));
}
}  // namespace

Stream* Stream::applyFilters(PdfDict* dict, int recursion) {
  PdfObject filter, params;
  dict->lookup("Filter", &filter, 0);
  // Inline images use the short keys F and DP. Each is tried only when the full key gives null,
  // and the object is released before it is filled again.
  if (filter.isNull()) {
    filter.release();
    dict->lookup("F", &filter, 0);
  }
  dict->lookup("DecodeParms", &params, 0);
  if (params.isNull()) {
    params.release();
    dict->lookup("DP", &params, 0);
  }

  Stream* result = this;
  if (filter.isName()) {
    // A single name takes params as it stands. If that is an array, the parameter helpers find no
    // dictionary and use their fallbacks.
    result = createFilter(filter.getName(), this, &params, recursion);
  } else if (filter.isArray() && filter.getArray()->getLength() > maxFilterChain) {
    reportError(errSyntaxError, getPos(), "Too many filters ({0:d}) in stream",
                filter.getArray()->getLength());
    // A chain over the limit is refused whole, before any of its filters is built.
    result = new EOFStream(this);
  } else if (filter.isArray()) {
    PdfArray* filters = filter.getArray();
    // Each pass wraps the stream built so far, so the first filter reads this and the last one is
    // what the caller reads. [/ASCII85Decode /FlateDecode] gives a FlateStream over an
    // ASCII85Stream over this; an empty array gives this itself.
    for (int i = 0; i < filters->getLength(); ++i) {
      PdfObject name, itemParams;
      filters->get(i, &name);
      // Parameters pair with filters by position. A lone dictionary beside a filter array has no
      // position, so each filter then gets null and runs on its defaults.
      if (params.isArray())
        params.getArray()->get(i, &itemParams);
      else
        itemParams.makeNull();
      if (name.isName()) {
        result = createFilter(name.getName(), result, &itemParams, recursion);
      } else {
        reportError(errSyntaxError, getPos(), "Bad filter name");
        // The loop goes on, so later filters are built over the EOFStream and not over data that
        // was left undecoded.
        result = new EOFStream(result);
      }
      name.release();
      itemParams.release();
    }
  } else if (!filter.isNull()) {
    // result is still this, so the caller gets the stream without any decoding.
    reportError(errSyntaxError, getPos(), "Bad 'Filter' attribute in stream");
  }
  filter.release();
  params.release();
  return result;
}

Stream* Stream::createFilter(const char* name, Stream* source, PdfObject* params, int recursion) {
  // Names are compared exactly, including case, and a name that matches none of the tests ends at
  // the error below.
  if (isFilter(name, "ASCIIHexDecode", "AHx")) return new ASCIIHexStream(source);
  if (isFilter(name, "ASCII85Decode", "A85")) return new ASCII85Stream(source);
  if (isFilter(name, "LZWDecode", "LZW")) {
    // Predictor 1 means no prediction, and the columns, colors and bits are then not used. An
    // EarlyChange of 1 makes the code width grow one code early.
    return new LZWStream(source, intParam(params, "Predictor", 1, recursion),
                         intParam(params, "Columns", 1, recursion), intParam(params, "Colors", 1, recursion),
                         intParam(params, "BitsPerComponent", 8, recursion),
                         intParam(params, "EarlyChange", 1, recursion));
  }
  if (isFilter(name, "RunLengthDecode", "RL")) return new RunLengthStream(source);
  if (isFilter(name, "DCTDecode", "DCT")) {
    // The fallback of -1 lets DCTStream tell a missing ColorTransform from an explicit 0 or 1.
    return new DCTStream(source, intParam(params, "ColorTransform", -1, recursion));
  }
  if (isFilter(name, "FlateDecode", "Fl")) {
    return new FlateStream(
        source, intParam(params, "Predictor", 1, recursion), intParam(params, "Columns", 1, recursion),
        intParam(params, "Colors", 1, recursion), intParam(params, "BitsPerComponent", 8, recursion));
  }
  // Decryption happens below the decoding filters (or the data is stored in the clear), so
  // a crypt filter in the chain has nothing left to do.
  if (isFilter(name, "Crypt", nullptr)) return source;
  if (isFilter(name, "CCITTFaxDecode", "CCF")) {
    // The fallbacks describe plain one-dimensional fax data: K is 0, lines are 1728 pixels wide,
    // and Rows 0 gives no height.
    return new CCITTFaxStream(
        source, intParam(params, "K", 0, recursion), boolParam(params, "EndOfLine", false, recursion),
        boolParam(params, "EncodedByteAlign", false, recursion), intParam(params, "Columns", 1728, recursion),
        intParam(params, "Rows", 0, recursion), boolParam(params, "EndOfBlock", true, recursion),
        boolParam(params, "BlackIs1", false, recursion));
  }
  if (isFilter(name, "JPXDecode", nullptr)) return new JPXStream(source);
  if (isFilter(name, "JBIG2Decode", nullptr)) {
    PdfObject globals;
    if (params && params->isDict())
      params->lookupInDict("JBIG2Globals", &globals, recursion);
    else
      globals.makeNull();
    // globals lives only in this block and is released right after the constructor, so JBIG2Stream
    // cannot keep the pointer for later reads.
    Stream* stream = new JBIG2Stream(source, &globals);
    globals.release();
    return stream;
  }
  reportError(errSyntaxError, getPos(), "Unknown filter '{0:s}'", name);
  // A stream comes back here too, never null, so applyFilters can go on wrapping the result.
  return new EOFStream(source);
}
