// The readers of the program's own keys in a textbook's annotation dictionaries: media play
// settings of a Screen's rendition, toggle layers, drag-and-drop items and poster icons. Every
// key is optional and strictly typed: a value of another type than the key's (a real where an
// integer is expected, a text string where a name is) is ignored and the field keeps its
// default. Portable: the loader of a page's annotations calls them under the document lock.
#pragma once

#include <string>

#include "annotations/AnnotKeyRecords.h"

class PdfDict;
struct MediaPlaySettings;

namespace kv::annot {

// Typed entries. An integer is the PDF integer type only, a boolean the boolean type only.
int KeyInt(PdfDict* dict, const char* key, int defaultValue);
bool KeyBool(PdfDict* dict, const char* key);
// A name's bytes; false (out untouched) when the entry is no name.
bool KeyName(PdfDict* dict, const char* key, std::string* out);
// A name widened byte for byte, as the records keep names; "" when the entry is no name.
std::wstring KeyNameWide(PdfDict* dict, const char* key);
// The object number a reference entry stands for (a writer-held object's too), unresolved; 0
// for anything else.
int KeyRefNum(PdfDict* dict, const char* key);

// The eight flags of the play settings block, in the block's byte order.
enum MediaPlayFlag {
  kPlayDisableAutoplay = 0,
  kPlayExclusively = 1,
  kPlayOnlyOnce = 2,
  kPlayTogglePoster = 3,
  kPlayHasPoster = 4,
  kPlayMouseOverHighlight = 5,
  kPlayBeyondSubtitle = 6,
  kPlayHasMouseOverAnimation = 7
};

// The fields of the settings block under the names the media keys give them.
double FadingDuration(const MediaPlaySettings& s);  // seconds
double LockDuration(const MediaPlaySettings& s);    // seconds
int PlaySpeed(const MediaPlaySettings& s);          // percent
bool PlayFlag(const MediaPlaySettings& s, MediaPlayFlag flag);
void SetPlayFlag(MediaPlaySettings* s, MediaPlayFlag flag, bool on);
int ControllerType(const MediaPlaySettings& s);
int ControllerStyle(const MediaPlaySettings& s);
int ControllerPage(const MediaPlaySettings& s);
const std::string& ControllerName(const MediaPlaySettings& s);  // UTF-8

// The media keys of a Screen's dictionary into the settings block, in the keys' order;
// hasPoster is the poster image's verdict. The controller keys only withController (a hidden
// window whose play parameters ask for controls).
void ReadMediaPlayKeys(PdfDict* dict, bool hasPoster, bool withController, MediaPlaySettings* s);
// Copies the settings the media keys fill from another rendition's block.
void CopyMediaPlayKeys(const MediaPlaySettings& from, MediaPlaySettings* to);

// A toggle layer's keys; opacity (0 to 100) decides whether it starts toggled.
void ReadToggleLayerInfo(PdfDict* dict, int opacity, ToggleLayerInfo* info);
// "TAVRO_DRAGNDROP.TYPE": /Drag 0, /Drop 1, /Path 2, anything else kDragDropNone.
int ReadDragDropKind(PdfDict* dict);
// The keys of that kind's role (the kind is stored as given).
void ReadDragDropInfo(PdfDict* dict, int kind, DragDropInfo* info);
// The poster icons' scale mode from /MK (1, or 2 for /IF /S /A); 0 when /MK is no dictionary
// or its /TP is not the integer 1 (no icon-only poster).
int ReadPosterScaleMode(PdfDict* dict);
// The object number of the image named "IMG" among the resources of the /MK entry's form
// (key "I" normal, "I1" rollover); 0 when none.
int ReadIconImage(PdfDict* dict, const char* iconKey);

}  // namespace kv::annot
