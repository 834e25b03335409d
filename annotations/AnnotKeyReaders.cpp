/*
 * Turns entries of annotation dictionaries into plain records and numbers. The Key functions at
 * the base look an entry up, check its type and fall back to a default, also for a null
 * dictionary; the record readers are built on them. Where an object's number is wanted instead of
 * its content, the entry is looked up raw so that the reference survives. ReadDragDropKind
 * supplies the kind by which ReadDragDropInfo picks its keys. The small accessors give names to
 * general fields of MediaPlaySettings, and must agree with what ReadMediaPlayKeys stores there.
 */
#include "annotations/AnnotKeyReaders.h"

#include <cstring>

#include "annotations/AnnotTexts.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/Utf8.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/MediaPlayParams.h"

namespace kv::annot {

namespace {

std::wstring widen(const std::string& bytes) {
  std::wstring out;
  // The unsigned type matters: byte 0xE9 becomes 0x00E9, where a signed char would be
  // sign-extended. Nothing is decoded, so a multi-byte character becomes several wide ones.
  for (unsigned char c : bytes) out += (wchar_t)c;
  return out;
}

// The index of the name in the table, or fallback.
int nameIndex(PdfDict* dict, const char* key, const char* const* names, int count, int fallback) {
  // The position in the table is the result, so reordering a table changes the stored values.
  // Names match exactly, case included.
  std::string name;
  if (!KeyName(dict, key, &name)) return fallback;
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return fallback;
}

}  // namespace

int KeyInt(PdfDict* dict, const char* key, int defaultValue) {
  if (!dict) return defaultValue;
  ScopedObject v;
  dict->lookup(key, &v);
  return v.isInt() ? v.getInt() : defaultValue;
}

bool KeyBool(PdfDict* dict, const char* key) {
  if (!dict) return false;
  ScopedObject v;
  dict->lookup(key, &v);
  return v.isBool() && v.getBool();
}

bool KeyName(PdfDict* dict, const char* key, std::string* out) {
  if (!dict) return false;
  ScopedObject v;
  dict->lookup(key, &v);
  // Leaving out untouched means a caller that reuses one string must test the result before
  // reading it, as ReadToggleLayerInfo does with &&.
  if (!v.isName()) return false;
  *out = v.getName();
  return true;
}

std::wstring KeyNameWide(PdfDict* dict, const char* key) {
  std::string name;
  return KeyName(dict, key, &name) ? widen(name) : std::wstring();
}

int KeyRefNum(PdfDict* dict, const char* key) {
  if (!dict) return 0;
  ScopedObject raw;
  dict->lookupRaw(key, &raw);
  PdfRef ref;
  // A direct value has no object number of its own and gives 0, the same answer as a missing
  // entry.
  if (!(raw.isRef() || raw.isXPDObj()) || !raw.getSourceRef(&ref)) return 0;
  return ref.num > 0 ? ref.num : 0;
}

// The settings block has general field names: position holds the fading duration, speed the lock
// duration and level the play speed. A change of field here needs the same change in
// ReadMediaPlayKeys and CopyMediaPlayKeys.
double FadingDuration(const MediaPlaySettings& s) { return s.position; }
double LockDuration(const MediaPlaySettings& s) { return s.speed; }
int PlaySpeed(const MediaPlaySettings& s) { return s.level; }
// The enumerator is the index into options, so its number fixes the meaning of that element.
bool PlayFlag(const MediaPlaySettings& s, MediaPlayFlag flag) { return s.options[flag] != 0; }
void SetPlayFlag(MediaPlaySettings* s, MediaPlayFlag flag, bool on) { s->options[flag] = on ? 1 : 0; }
int ControllerType(const MediaPlaySettings& s) { return s.extra[0]; }
int ControllerStyle(const MediaPlaySettings& s) { return s.extra[1]; }
int ControllerPage(const MediaPlaySettings& s) { return s.controllerPage; }
const std::string& ControllerName(const MediaPlaySettings& s) { return s.label; }

void ReadMediaPlayKeys(PdfDict* dict, bool hasPoster, bool withController, MediaPlaySettings* s) {
  // Milliseconds in the file, seconds in the block; a real number is no duration.
  s->position = KeyInt(dict, "TAVRO_FADING_DURATION", 0) / 1000.0;
  // Dividing by 1000.0 keeps the fraction: 1500 becomes 1.5, where integer division would give 1.
  s->speed = KeyInt(dict, "TAVRO_LOCK_DURATION", 0) / 1000.0;
  // Only a missing or non-integer entry becomes 100; a stored 0 stays 0.
  s->level = KeyInt(dict, "TAVRO_PLAY_SPEED", 100);
  SetPlayFlag(s, kPlayDisableAutoplay, KeyBool(dict, "TAVRO_DISABLE_AUTOPLAY"));
  SetPlayFlag(s, kPlayExclusively, KeyBool(dict, "TAVRO_PLAY_EXCLUSIVELY"));
  SetPlayFlag(s, kPlayOnlyOnce, KeyBool(dict, "TAVRO_PLAY_ONLYONCE"));
  SetPlayFlag(s, kPlayTogglePoster, KeyBool(dict, "TAVRO_SCREEN_TOGGLE_POSTER"));
  // kPlayHasMouseOverAnimation is not set in this function and keeps the value the block came
  // with.
  SetPlayFlag(s, kPlayHasPoster, hasPoster);
  SetPlayFlag(s, kPlayMouseOverHighlight, KeyBool(dict, "TAVRO_SCREEN_MOUSEOVER_HIGHLIGHT"));
  SetPlayFlag(s, kPlayBeyondSubtitle, KeyBool(dict, "TAVRO_SCREEN_PLAY_BEYOND_SUBTITLE"));
  // Returning here leaves the controller fields as they were, not reset to defaults.
  if (!withController) return;
  s->controllerPage = KeyInt(dict, "TAVRO_SCREEN_CONTROLLER_PAGE", 0);
  // The Key functions check for a null dictionary themselves; this direct lookup needs its own
  // test.
  if (dict) {
    ScopedObject name;
    dict->lookup("TAVRO_SCREEN_CONTROLLER_NAME", &name);
    // The label is replaced only by a string entry; otherwise the old one stays, unlike the
    // numbers below, which fall back to 0.
    if (name.isString()) s->label = utf8OfWide(PdfTextToWide(name.getString()));
  }
  s->extra[0] = KeyInt(dict, "TAVRO_SCREEN_CONTROLLER_TYPE", 0);
  s->extra[1] = KeyInt(dict, "TAVRO_SCREEN_CONTROLLER_STYLE", 0);
}

void CopyMediaPlayKeys(const MediaPlaySettings& from, MediaPlaySettings* to) {
  to->position = from.position;
  to->speed = from.speed;
  to->level = from.level;
  // Copies the whole array, so flags that ReadMediaPlayKeys does not set are carried over too.
  memcpy(to->options, from.options, sizeof to->options);
  to->label = from.label;
  to->extra[0] = from.extra[0];
  to->extra[1] = from.extra[1];
  to->controllerPage = from.controllerPage;
}

void ReadToggleLayerInfo(PdfDict* dict, int opacity, ToggleLayerInfo* info) {
  // One string serves several keys. It is read only after KeyName succeeded, so a value left from
  // an earlier key is not mistaken for the current one.
  std::string name;
  info->spokenText = KeyName(dict, "TAVRO_TOGGLELAYER.TTS", &name) && name == "Yes" ? 1 : 0;
  info->disabled = KeyBool(dict, "TAVRO_TOGGLELAYER.Disabled") ? 1 : 0;
  info->modal = KeyBool(dict, "TAVRO_TOGGLELAYER.MODAL") ? 1 : 0;
  info->action = KeyName(dict, "TAVRO_TOGGLELAYER.ACTION", &name) ? widen(name) : L"Toggle";
  info->initiallyHidden = KeyBool(dict, "TAVRO_TOGGLELAYER.INITIALHIDDEN") ? 1 : 0;
  info->initiallyOpen = KeyBool(dict, "TAVRO_TOGGLELAYER.INITIALOPEN") ? 1 : 0;
  info->group = KeyNameWide(dict, "TAVRO_TOGGLELAYER.GROUP");
  // Without a group these three fields keep what the record held before. In a group, a type other
  // than "InUnison", or none, counts as 1.
  if (!info->group.empty()) {
    info->groupType = KeyName(dict, "TAVRO_TOGGLELAYER.GROUPTYPE", &name) && name == "InUnison" ? 2 : 1;
    info->independent = KeyBool(dict, "TAVRO_TOGGLELAYER.INDEPENDENT") ? 1 : 0;
    info->resetGroup = KeyInt(dict, "TAVRO_TOGGLELAYER.RESETGROUP", 0);
  }
  // A layer that starts hidden but shows now, or starts shown but is hidden now.
  info->toggled = info->initiallyHidden ? (opacity > 0 ? 1 : 0) : (opacity <= 0 ? 1 : 0);
}

int ReadDragDropKind(PdfDict* dict) {
  // The order must follow DragDropKind, because the index is returned as the kind: "Drop" is 1,
  // kDragDropTarget.
  static const char* const kinds[] = {"Drag", "Drop", "Path"};
  return nameIndex(dict, "TAVRO_DRAGNDROP.TYPE", kinds, 3, kDragDropNone);
}

void ReadDragDropInfo(PdfDict* dict, int kind, DragDropInfo* info) {
  // A kind other than source, target or path stores this number and reads no keys.
  info->kind = kind;
  if (kind == kDragDropSource) {
    info->source = KeyNameWide(dict, "TAVRO_DRAGNDROP.SOURCE");
    info->target = KeyNameWide(dict, "TAVRO_DRAGNDROP.TARGET");
    info->path = KeyNameWide(dict, "TAVRO_DRAGNDROP.PATH");
    info->animation = KeyRefNum(dict, "TAVRO_DRAGNDROP.ANIMATION");
    info->failAnimation = KeyRefNum(dict, "TAVRO_DRAGNDROP.FAIL_ANIMATION");
    // The default -1 keeps a missing hotspot apart from a stored 0.
    info->hotspot = KeyInt(dict, "TAVRO_DRAGNDROP.HOTSPOT", -1);
  } else if (kind == kDragDropTarget) {
    // The stored value is the index: "Right" gives 2, and "Fit" in the next table gives 3. A
    // missing or unknown name gives 0, the same as "Center" here and "None" there.
    static const char* const aligns[] = {"Center", "Left",    "Right",  "Top",
                                         "Bottom", "Aligned", "Random", "None"};
    static const char* const fits[] = {"None", "FitH", "FitV", "Fit"};
    info->id = KeyNameWide(dict, "TAVRO_DRAGNDROP.ID");
    info->capacity = KeyInt(dict, "TAVRO_DRAGNDROP.CAPACITY", 0);
    info->animation = KeyRefNum(dict, "TAVRO_DRAGNDROP.ANIMATION");
    info->align = nameIndex(dict, "TAVRO_DRAGNDROP.ALIGN", aligns, 8, 0);
    info->fit = nameIndex(dict, "TAVRO_DRAGNDROP.FIT", fits, 4, 0);
    info->rotate = KeyInt(dict, "TAVRO_DRAGNDROP.ROTATE", 0);
  } else if (kind == kDragDropPath) {
    // A path item names itself by its id, which the sticker player looks up as a path.
    info->path = KeyNameWide(dict, "TAVRO_DRAGNDROP.ID");
  }
}

int ReadPosterScaleMode(PdfDict* dict) {
  if (!dict) return 0;
  ScopedObject mk, tp, fit, scale;
  dict->lookup("MK", &mk);
  if (!mk.isDict()) return 0;
  mk.getDict()->lookup("TP", &tp);
  if (!tp.isInt() || tp.getInt() != 1) return 0;
  mk.getDict()->lookup("IF", &fit);
  // Without an /IF dictionary scale is never filled, the name test below fails and the mode is 1.
  if (fit.isDict()) fit.getDict()->lookup("S", &scale);
  return scale.isName("A") ? 2 : 1;
}

int ReadIconImage(PdfDict* dict, const char* iconKey) {
  if (!dict) return 0;
  // Each lookup runs only if the one before gave the right type. A break anywhere in the chain
  // from /MK to the image leaves img unfilled, and the result is 0.
  ScopedObject mk, icon, res, xobjects, img;
  dict->lookup("MK", &mk);
  if (mk.isDict()) mk.getDict()->lookup(iconKey, &icon);
  if (icon.isStream() && icon.getStream()->getDictionary())
    icon.getStream()->getDictionary()->lookup("Resources", &res);
  if (res.isDict()) res.getDict()->lookup("XObject", &xobjects);
  // Raw, because the number of the image object is wanted and a resolved image would no longer
  // show the reference.
  if (xobjects.isDict()) xobjects.getDict()->lookupRaw("IMG", &img);
  PdfRef ref;
  if (!(img.isRef() || img.isXPDObj()) || !img.getSourceRef(&ref)) return 0;
  return ref.num > 0 ? ref.num : 0;
}

}  // namespace kv::annot
