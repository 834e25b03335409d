/*
 * Turns a media clip dictionary into a MultimediaFile and two optional strings, which the object
 * owns and frees. Only a clip whose S is MCD and whose D is a dictionary gets a file. Without a
 * usable file isOk is false, whatever else was read.
 */
#include "engine/document/links/MediaClipData.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/MultimediaFile.h"

MediaClipData::MediaClipData(PdfObject* dict, const PdfObject* ref)
    : refNum(0), refGen(0), file(nullptr), name(nullptr), tempFilePolicy(nullptr) {
  PdfRef source;
  if (ref && ref->getSourceRef(&source)) {
    refNum = source.num;
    refGen = source.gen;
  }
  if (!dict->isDict()) return;
  PdfDict* d = dict->getDict();
  PdfObject obj;
  d->lookup("N", &obj);
  if (obj.isString()) name = obj.getString()->copy();
  obj.release();
  PdfObject s, data;
  d->lookup("S", &s);
  d->lookup("D", &data);
  if (s.isName("MCD") && data.isDict()) {
    PdfObject ct, raw;
    d->lookup("CT", &ct);
    // The unresolved entry lets MultimediaFile record which object D refers to.
    d->lookupRaw("D", &raw);
    file = new MultimediaFile(&data, ct.isString() ? ct.getString()->copy() : nullptr, &raw);
    ct.release();
    raw.release();
  }
  s.release();
  data.release();
  d->lookup("P", &obj);
  if (obj.isDict()) {
    PdfObject tf;
    obj.getDict()->lookup("TF", &tf);
    if (tf.isString()) tempFilePolicy = tf.getString()->copy();
    tf.release();
  }
  obj.release();
}

MediaClipData::~MediaClipData() {
  delete file;
  delete name;
  delete tempFilePolicy;
}

bool MediaClipData::isOk() const { return file && file->isOk(); }
