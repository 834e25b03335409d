#pragma once
#include "engine/document/links/LinkAction.h"

class ByteString;
class CachedBlockStream;
class MediaPlayParams;
class MultimediaFile;
class PdfDict;

// The media actions (movie, sound, rendition): each owns a play record for the viewer's
// players and names the annotation it plays in.
class LinkMedia : public LinkAction {
public:
  ~LinkMedia() override;
  // The file played; null when there is none.
  virtual MultimediaFile* getMediaFile() = 0;
  // 0 floating window, 1 full screen, 2 hidden, 3 inside the annotation's rectangle.
  virtual int getWindowType() = 0;
  virtual bool hasAnnotRef() { return annotNum > 0; }
  virtual PdfRef getAnnotRef() { return PdfRef{annotNum, annotGen}; }

  MediaPlayParams* getPlayParams() const { return playParams; }

protected:
  LinkMedia();
  // Sets annotNum, annotGen and the play record's copy from annotRef (may be null).
  void setAnnotRef(const PdfRef* annotRef);

  MediaPlayParams* playParams;
  int annotNum, annotGen;
};

// A movie (or a Flash or video asset of a rich-media annotation).
class LinkMovie : public LinkMedia {
public:
  // Takes file and operation (may be null) over.
  LinkMovie(MultimediaFile* file, const PdfRef* annotRef, ByteString* operation);
  ~LinkMovie() override;
  bool isOk() override;
  LinkActionKind getKind() override { return actionMovie; }
  MultimediaFile* getMediaFile() override { return file; }
  int getWindowType() override { return windowType; }
  ByteString* getOperation() const { return operation; }
  int getWindowPosition() const { return windowPosition; }
  int getWindowWidth() const { return windowWidth; }
  int getWindowHeight() const { return windowHeight; }
  // A floating window of this size (rich-media presentation settings).
  void setFloatingWindow(int width, int height);

private:
  int windowType;
  MultimediaFile* file;
  ByteString* operation;
  int windowPosition, windowWidth, windowHeight;
};

// A sound: raw samples ("audio/pcm") until writeWave turns them into a WAVE file, or an audio
// asset of a rich-media annotation.
class LinkSound : public LinkMedia {
public:
  // Takes file over.
  LinkSound(MultimediaFile* file, const PdfRef* annotRef, int windowType);
  ~LinkSound() override;
  bool isOk() override;
  LinkActionKind getKind() override { return actionSound; }
  MultimediaFile* getMediaFile() override { return file; }
  int getWindowType() override { return windowType; }
  // Writes the samples as a WAVE file into output and makes output the file's stream (taken
  // over, content type "audio/wav"); 1 on success, 0 (output stays the caller's) when the
  // sound has no embedded stream.
  int writeWave(CachedBlockStream* output);

private:
  int windowType;
  MultimediaFile* file;
};

// A zip of slide images played inside the annotation.
class LinkSlideImages : public LinkAction {
public:
  // Takes file over.
  LinkSlideImages(MultimediaFile* file, const PdfRef* annotRef, int windowType);
  ~LinkSlideImages() override;
  bool isOk() override;
  LinkActionKind getKind() override { return actionSlideImages; }
  MultimediaFile* getMediaFile() const { return file; }
  int getWindowType() const { return windowType; }
  int getAnnotNum() const { return annotNum; }
  int getAnnotGen() const { return annotGen; }

private:
  int annotNum, annotGen;
  int windowType;
  MultimediaFile* file;
};

// A command for the media of another annotation (play, close, ...).
class LinkMediaExecute : public LinkAction {
public:
  explicit LinkMediaExecute(PdfDict* action);
  // Takes command (may be null) over.
  LinkMediaExecute(ByteString* command, int num, int gen);
  ~LinkMediaExecute() override;
  bool isOk() override { return command && targetNum > 0; }
  LinkActionKind getKind() override { return actionMediaExecute; }
  ByteString* getCommand() const { return command; }
  int getTargetNum() const { return targetNum; }
  int getTargetGen() const { return targetGen; }

private:
  ByteString* command;
  int targetNum, targetGen;
};

// The embedded file of a file-attachment annotation.
class LinkFileAttachment : public LinkAction {
public:
  // Takes file over.
  explicit LinkFileAttachment(MultimediaFile* file);
  ~LinkFileAttachment() override;
  bool isOk() override;
  LinkActionKind getKind() override { return actionFileAttachment; }
  MultimediaFile* getFile() const { return file; }

private:
  MultimediaFile* file;
};

// The builders of the media actions of Movie and Sound actions and annotations and of
// RichMedia annotations; null when nothing usable results.
LinkMovie* parseMovieAction(PdfObject* movie, const PdfRef* annotRef, ByteString* operation);
LinkSound* parseSoundAction(PdfObject* sound, const PdfObject* soundRef, const PdfRef* annotRef);
LinkAction* parseRichMediaAction(PdfDict* annotDict, const PdfRef* annotRef);
