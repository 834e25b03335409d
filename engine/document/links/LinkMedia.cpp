/*
 * Holds the media actions built from already parsed files, along with the command action that
 * reads its own dictionary. Each action owns its file and deletes it, and is ok only when the file
 * is present and itself ok. Movies and sounds also share the base class's play record and
 * annotation reference.
 */
#include "engine/document/links/LinkMedia.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MultimediaFile.h"

// The play record receives this action while it is still being constructed, so it must not call
// the pure virtual methods yet.
LinkMedia::LinkMedia() : playParams(new MediaPlayParams(this)), annotNum(0), annotGen(0) {}

LinkMedia::~LinkMedia() { delete playParams; }

// The one place that keeps the action's numbers and the play record's copy equal. Null gives 0 and
// 0, which hasAnnotRef takes as no annotation.
void LinkMedia::setAnnotRef(const PdfRef* annotRef) {
  annotNum = annotRef ? annotRef->num : 0;
  annotGen = annotRef ? annotRef->gen : 0;
  playParams->annotNum = annotNum;
  playParams->annotGen = annotGen;
}

// Starts inside the annotation's rectangle (window type 3); the window size counts once
// setFloatingWindow switches the type to 0.
LinkMovie::LinkMovie(MultimediaFile* fileA, const PdfRef* annotRef, ByteString* operationA)
    : windowType(3),
      file(fileA),
      operation(operationA),
      windowPosition(4),
      windowWidth(100),
      windowHeight(100) {
  setAnnotRef(annotRef);
}

LinkMovie::~LinkMovie() {
  delete file;
  delete operation;
}

bool LinkMovie::isOk() { return file && file->isOk(); }

void LinkMovie::setFloatingWindow(int width, int height) {
  windowWidth = width;
  windowHeight = height;
  windowType = 0;
}

LinkSound::LinkSound(MultimediaFile* fileA, const PdfRef* annotRef, int windowTypeA)
    : windowType(windowTypeA), file(fileA) {
  setAnnotRef(annotRef);
}

LinkSound::~LinkSound() { delete file; }

bool LinkSound::isOk() { return file && file->isOk(); }

// Not a LinkMedia, so it has no play record and stores the annotation numbers itself.
LinkSlideImages::LinkSlideImages(MultimediaFile* fileA, const PdfRef* annotRef, int windowTypeA)
    : annotNum(annotRef ? annotRef->num : 0),
      annotGen(annotRef ? annotRef->gen : 0),
      windowType(windowTypeA),
      file(fileA) {}

LinkSlideImages::~LinkSlideImages() { delete file; }

bool LinkSlideImages::isOk() { return file && file->isOk(); }

LinkMediaExecute::LinkMediaExecute(PdfDict* action) : command(nullptr), targetNum(0), targetGen(0) {
  PdfObject cmd;
  action->lookup("CMD", &cmd);
  if (cmd.isDict()) {
    PdfObject c;
    cmd.getDict()->lookupRaw("C", &c);
    if (c.isString()) command = c.getString()->copy();
    c.release();
  }
  cmd.release();
  PdfObject ta;
  // Raw, since the target is wanted as an object number, not as the annotation's dictionary.
  // Without a number above 0 the action is not ok.
  action->lookupRaw("TA", &ta);
  entrySourceRef(&ta, &targetNum, &targetGen);
  ta.release();
}

LinkMediaExecute::LinkMediaExecute(ByteString* commandA, int num, int gen)
    : command(commandA), targetNum(num), targetGen(gen) {}

LinkMediaExecute::~LinkMediaExecute() { delete command; }

LinkFileAttachment::LinkFileAttachment(MultimediaFile* fileA) : file(fileA) {}

LinkFileAttachment::~LinkFileAttachment() { delete file; }

bool LinkFileAttachment::isOk() { return file && file->isOk(); }
