#pragma once
#include <vector>

#include "engine/core/base/SharedObject.h"

class ByteString;
class CrossRefTable;
class MediaClipData;
class MediaSubtitleInfo;
class PdfDict;
class PdfObject;

// A parsed rendition (the R of a rendition action): the media clip with its section, the
// screen and play parameters, and the program's subtitle list and animation references.
// Shared between the actions that name it and the document's rendition cache.
class Rendition : public SharedObject {
public:
  Rendition(int refNum, int refGen);
  ~Rendition() override;

  // Usable: the clip data exists and is usable.
  virtual bool isOk() const;
  // Frees what the rendition holds, sets the initial values and, given a dictionary, parses
  // it and answers that result; without one answers 1.
  int reset(PdfDict* dict);
  // Fills the rendition from a rendition dictionary; nonzero when it ends with a usable clip.
  int parse(PdfDict* dict);

  // Selectors nest at most this deep (a deeper one is not followed), and one rendition reads
  // at most this many rendition dictionaries (selectors naming each other could otherwise
  // make an exponential number of them).
  static const int maxSelectorDepth = 16;
  static const int maxRenditionDicts = 256;
  // Subtitle entries and their points kept at most.
  static const int maxSubtitles = 10000;

  // The cache of parsed renditions of a table (made on first use).
  static void* cacheOf(CrossRefTable* xref);

  int refNum, refGen;
  int windowType;  // 0 floating, 1 full screen, 2 hidden, 3 in the annotation
  MediaClipData* clip;
  double clipBegin, clipEnd;
  ByteString* name;
  int bgRed, bgGreen, bgBlue;
  int floatPosition, floatWidth, floatHeight, titleBar, relativeTo, resize;
  ByteString* title;
  int userClose;
  int volume, showControls;
  double duration;
  int autoPlay;
  double repeatCount;
  std::vector<MediaSubtitleInfo*>* subtitles;  // owned, null until the first entry
  int animationNum, animationGen, animationDuration;
  int completeAnimationNum, completeAnimationGen, completeAnimationDuration;
  int mouseOverAnimationNum, mouseOverAnimationGen, mouseOverAnimationDuration;

private:
  void clear();
  int parseLevel(PdfDict* dict, int depth, int* budget);
  void readMediaRendition(PdfDict* dict);
  void readClip(PdfDict* dict);
  void readScreenParams(PdfDict* dict);
  void readFloatingWindow(PdfDict* window);
  void readPlayParams(PdfDict* dict);
  void readProgramKeys(PdfDict* dict);
  void readSubtitles(PdfObject* list);
};

// Chooses a floating-window title from a TT array's (language, text) pairs for the viewer's
// language: an exact match, then a match of the parts before the first '-', then the first
// pair with an empty language, then the first pair. Null when there is no pair.
ByteString* chooseWindowTitle(PdfObject* tt, const ByteString* language);
