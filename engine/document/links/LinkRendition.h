#pragma once
#include "engine/document/links/LinkMedia.h"

class ByteString;
class MediaSubtitleInfo;
class PdfDocument;
class Rendition;

// A rendition action: an operation (OP) or a script (JS) on a rendition, which is parsed once
// per document and shared through the table's rendition cache.
class LinkRendition : public LinkMedia {
public:
  // op values the action knows (others are kept as they are).
  enum { opPlay = 0, opStop = 1, opPause = 2, opResume = 3, opPlayOrResume = 4, opNone = -1 };

  LinkRendition(PdfDocument* doc, PdfDict* action);
  ~LinkRendition() override;
  bool isOk() override { return op != opNone || script; }
  LinkActionKind getKind() override { return actionRendition; }
  MultimediaFile* getMediaFile() override;
  int getWindowType() override;

  int getOp() const { return op; }
  ByteString* getScript() const { return script; }
  Rendition* getRendition() const { return rendition; }
  int getRenditionNum() const { return renditionNum; }
  int getRenditionGen() const { return renditionGen; }
  int getSubtitleCount() const;
  MediaSubtitleInfo* getSubtitle(int index) const;
  // Gives every subtitle whose page is below 1 the page (rendition subtitles name pages by
  // reference; links and annotations know their own page).
  void fillSubtitlePages(int page);

  // Written by the executor, read by the players.
  int currentSubtitlePos;
  int subtitleStartPos;
  // Replaces the screen area with a copy of count points (two doubles each); none clears it.
  void setQuadPoints(const double* points, int count);
  const double* getQuadPoints() const { return quadPoints; }
  int getPointCount() const { return pointCount; }

private:
  int renditionNum, renditionGen;
  int op;
  ByteString* script;
  Rendition* rendition;  // one reference, may be null
  double* quadPoints;    // owned, 2 per point
  int pointCount;
};

// Reads a JS entry (a string, or a stream read whole up to maxScriptBytes) into a new string;
// null otherwise.
ByteString* readScriptEntry(PdfDict* dict);
static const int maxScriptBytes = 16 << 20;
