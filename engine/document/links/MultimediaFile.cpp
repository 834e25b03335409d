/*
 * Gathers what a stream, a file specification dictionary or a plain string says about a media
 * file. The constructor takes the embedded stream where there is one, then the names; the content
 * type falls back to the stream's Subtype, and readParams adds dates and size. The strings are
 * owned copies, freed by the destructor, and the setters replace what they hold.
 */
#include "engine/document/links/MultimediaFile.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

ByteString* stringEntry(PdfDict* dict, const char* key) {
  PdfObject obj;
  dict->lookup(key, &obj);
  ByteString* result = obj.isString() ? obj.getString()->copy() : nullptr;
  obj.release();
  return result;
}

// The old string is deleted first, so value must not be the pointer already in the slot.
void replace(ByteString** slot, ByteString* value) {
  delete *slot;
  *slot = value;
}

// The Subtype of a stream's dictionary, the file's content type when no other is given; null
// when it has none.
ByteString* streamSubtype(PdfObject* stream) {
  PdfDict* dict = stream->getStream()->getDictionary();
  PdfObject subtype;
  if (dict) dict->lookup("Subtype", &subtype);
  ByteString* result = subtype.isName() ? new ByteString(subtype.getName()) : nullptr;
  subtype.release();
  return result;
}

}  // namespace

MultimediaFile::MultimediaFile(PdfObject* fileSpec, ByteString* contentTypeA, const PdfObject* ref)
    : refNum(-1),
      refGen(-1),
      fileName(nullptr),
      contentType(contentTypeA),
      description(nullptr),
      creationDate(nullptr),
      modDate(nullptr),
      size(0) {
  PdfRef source;
  if (ref && ref->getSourceRef(&source)) {
    refNum = source.num;
    refGen = source.gen;
  }
  stream.makeNull();
  if (fileSpec->isStream()) {
    stream.release();
    fileSpec->copyTo(&stream);
    // A type given by the caller ends the work here, so dates and size stay unset for such a
    // stream.
    if (contentType) return;
    contentType = streamSubtype(&stream);
    readParams(&stream);
  } else if (fileSpec->isDict()) {
    PdfDict* spec = fileSpec->getDict();
    PdfObject ef;
    spec->lookup("EF", &ef);
    if (ef.isDict()) {
      PdfObject file;
      ef.getDict()->lookup("F", &file);
      if (file.isStream()) {
        stream.release();
        file.copyTo(&stream);
        if (!contentType) contentType = streamSubtype(&stream);
        readParams(&stream);
        // When ref gave no object number, the embedded stream's own reference is used, so refNum
        // then names the stream and not the file specification.
        if (refNum <= 0) {
          PdfObject raw;
          ef.getDict()->lookupRaw("F", &raw);
          if (raw.getSourceRef(&source)) {
            refNum = source.num;
            refGen = source.gen;
          }
          raw.release();
        }
      }
      file.release();
    }
    ef.release();
    // UF is preferred; F is read only when UF is not a string.
    fileName = stringEntry(spec, "UF");
    if (!fileName) fileName = stringEntry(spec, "F");
    description = stringEntry(spec, "Desc");
  } else if (fileSpec->isString()) {
    fileName = fileSpec->getString()->copy();
  }
  if (stream.isNull()) stream.release();
}

MultimediaFile::~MultimediaFile() {
  stream.release();
  delete fileName;
  delete contentType;
  delete description;
  delete creationDate;
  delete modDate;
}

void MultimediaFile::readParams(PdfObject* streamObj) {
  PdfDict* dict = streamObj->getStream()->getDictionary();
  if (!dict) return;
  PdfObject params;
  dict->lookup("Params", &params);
  if (params.isDict()) {
    replace(&modDate, stringEntry(params.getDict(), "ModDate"));
    replace(&creationDate, stringEntry(params.getDict(), "CreationDate"));
    PdfObject obj;
    params.getDict()->lookup("Size", &obj);
    if (obj.isInt()) size = obj.getInt();
    obj.release();
  }
  params.release();
}

void MultimediaFile::setContentType(ByteString* type) { replace(&contentType, type); }

// Moves the object in: the source is reset to an empty object so that the stream has a single
// holder.
void MultimediaFile::setStream(PdfObject* newStream) {
  stream.release();
  stream = *newStream;
  *newStream = PdfObject();
}
